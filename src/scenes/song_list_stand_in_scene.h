// Where "back to song selection" leads until the song lists are in the game: the themed background
// and a title, so the way out of a result is visible and the flow of scenes can be followed.
#pragma once

#include "engine/scene/scene.h"

namespace vexatune {

class SongListStandInScene : public vexa::Scene {
public:
    static vexa::RefPtr<SongListStandInScene> create() { return vexa::makeRef<SongListStandInScene>(); }
    /// The background alone, for a screen that opens the mode layer over it at once.
    static vexa::RefPtr<SongListStandInScene> createBackdrop();
    const char* getTypeName() const override { return "SongListStandInScene"; }
    bool init() override;
};

}  // namespace vexatune
