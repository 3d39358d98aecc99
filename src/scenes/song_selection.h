// The one place that says which scene song selection is, so the title, the decode failures and the
// pause menu all lead to the same list.
#pragma once

#include "engine/core/ref.h"
#include "engine/scene/scene.h"

namespace vexatune {

/// A new song-selection scene.
vexa::RefPtr<vexa::Scene> makeSongSelectionScene();

/// True for the scenes over which a song picked outside the game opens the mode selection: the
/// title and song selection.
bool acceptsPickedSong(const vexa::Scene* scene);

}  // namespace vexatune
