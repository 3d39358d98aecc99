// The decoding side of a song charted at several difficulties: a process that decodes the song
// once and streams it to the analysis worker of each difficulty (audio_stream.h).
#pragma once

namespace vexatune {

/// First descriptor of the analysis workers' pipes; the decoder of N workers writes to N of them.
constexpr int kFirstStreamFd = 3;

/// `vexatune-chart --decode FILE OUTPUTS TITLE_GIVEN TITLE ARTIST_GIVEN ARTIST`: decodes FILE into
/// descriptors kFirstStreamFd.. and reports on stdout: "progress P" as the song goes, and "waiting
/// I" about once a second while the worker of stream I keeps the others waiting.
int runSongDecoder(int argc, char** argv);

}  // namespace vexatune
