// A layer filled with one colour; its alpha is the node's opacity.
#pragma once

#include "engine/scene/layer.h"

namespace vexa {

class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create() { return makeRef<LayerColor>(); }
    /// Full visible size.
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    const char* getTypeName() const override { return "LayerColor"; }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

}  // namespace vexa
