// The root of what is on screen: covers the visible size, its corner at the origin.
#pragma once

#include "engine/scene/node.h"

namespace vexa {

class Scene : public Node {
public:
    static RefPtr<Scene> create() { return makeRef<Scene>(); }
    bool init() override;
    const char* getTypeName() const override { return "Scene"; }
};

}  // namespace vexa
