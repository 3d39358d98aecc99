#include "scenes/song_selection.h"

#include <cstring>

#include "scenes/song_list_stand_in_scene.h"

namespace vexatune {

vexa::RefPtr<vexa::Scene> makeSongSelectionScene() { return SongListStandInScene::create(); }

bool acceptsPickedSong(const vexa::Scene* scene) {
    if (!scene) return false;
    // By name, so whichever scene makeSongSelectionScene() makes is covered.
    for (const char* name : {"WelcomeScene", "SelectMusicScene", "SongListStandInScene"})
        if (std::strcmp(scene->getTypeName(), name) == 0) return true;
    return false;
}

}  // namespace vexatune
