// A full-screen grouping node; the base of the game's layers.
#pragma once

#include "engine/scene/node.h"

namespace vexa {

class Layer : public Node {
public:
    static RefPtr<Layer> create() { return makeRef<Layer>(); }
    bool init() override;
    const char* getTypeName() const override { return "Layer"; }
    /// Layers hear no touches unless they register a listener; this flag only records the wish.
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }

private:
    bool touchEnabled_ = false;
};

}  // namespace vexa
