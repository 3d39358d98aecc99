// Drifting stars and triangles over a scene's tinted backdrop. Decoration only: it takes no touches.
#pragma once

#include "engine/scene/layer_color.h"

namespace vexatune {

class StarLayer : public vexa::LayerColor {
public:
    static vexa::RefPtr<StarLayer> create() { return vexa::makeRef<StarLayer>(); }

    ~StarLayer() override = default;
    const char* getTypeName() const override { return "StarLayer"; }
    bool init() override;
    void initResource();
    void initLayer();
};

}  // namespace vexatune
