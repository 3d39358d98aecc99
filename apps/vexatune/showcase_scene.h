// The first scene until the title scene exists: a tour of what the engine draws and animates,
// built from the game's resources.
#pragma once

#include "engine/scene/scene.h"

namespace vexatune {

class ShowcaseScene : public vexa::Scene {
public:
    static vexa::RefPtr<ShowcaseScene> create() { return vexa::makeRef<ShowcaseScene>(); }
    bool init() override;
    const char* getTypeName() const override { return "ShowcaseScene"; }
    void onEnter() override;
};

}  // namespace vexatune
