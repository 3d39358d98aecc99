// The themed background and its stars, with the menu music: what lies behind the mode layer when a
// play is started without the song list (a song handed in on the command line).
#pragma once

#include "engine/scene/scene.h"

namespace vexatune {

class BackdropScene : public vexa::Scene {
public:
    static vexa::RefPtr<BackdropScene> create() { return vexa::makeRef<BackdropScene>(); }
    const char* getTypeName() const override { return "BackdropScene"; }
    bool init() override;
};

}  // namespace vexatune
