// The built-in piano songs of config/rmc.json, as the command line names them: by index, title or
// id, with the difficulties each offers.
#pragma once

#include <string>

#include "engine/core/ref_array.h"
#include "library/song_model.h"

namespace vexatune {

/// The built-in piano songs in their list order, the endless entry left out (it has an option of
/// its own); `endless` receives that entry when it is there.
vexa::RefPtr<vexa::RefArray<SongModel>> builtInSongs(vexa::RefPtr<SongModel>* endless);
/// A built-in song by its index in --list-songs, its title or its id, compared as the song search
/// compares names (case, accents and composition do not matter: "fur elise" is "Für Elise").
SongModel* findBuiltInSong(vexa::RefArray<SongModel>* songs, const std::string& nameOrIndex);
/// The difficulties `song` offers, as "easy,normal,...".
std::string offeredDifficulties(SongModel* song);
/// Whether `song` offers `difficulty` (0 easy to 3 crazy).
bool offers(SongModel* song, int difficulty);

}  // namespace vexatune
