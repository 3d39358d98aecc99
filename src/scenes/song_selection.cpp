#include "scenes/song_selection.h"

#include <cstring>

#include "scenes/select_music_scene.h"

namespace vexatune {

vexa::RefPtr<vexa::Scene> makeSongSelectionScene() { return SelectMusicScene::create(); }

bool acceptsPickedSong(const vexa::Scene* scene) {
    if (!scene) return false;
    for (const char* name : {"WelcomeScene", "SelectMusicScene"})
        if (std::strcmp(scene->getTypeName(), name) == 0) return true;
    return false;
}

}  // namespace vexatune
