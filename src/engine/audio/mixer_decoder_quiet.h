// SDL2_mixer decodes MP3 music on libmpg123 handles of its own, which print every damaged frame
// of a song to stderr. This makes every handle made in the program quiet, those included.
#pragma once

namespace vexa {

/// True when the quiet handles are in place (libmpg123 was found behind them). The mixer backend
/// calls it when it opens, which also keeps this file's handle maker linked into the program.
bool mixerDecodersAreQuiet();

}  // namespace vexa
