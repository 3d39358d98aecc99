// A PCM song streamed in one pass to a sink that takes its true length at the end; a Vorbis song
// is decoded once (in order or in segments), its floats kept in a scratch file while its peak is found.
#pragma once

#include <atomic>
#include <string>

#include "platform/desktop_host.h"
#include "platform/entry_points.h"

namespace vexatune {

// For a sink that takes the song's true length at the end: the start gives the header's claim
// (the progress needs nothing better) and the end gives what really read, so a header that lies
// changes nothing the chart keeps, and the song is decoded once instead of once to count and once
// to stream. False when the file is not a PCM song (nothing has been sent then). Sets
// `*vorbisSegments` to the segments a Vorbis song was decoded in, 0 when it was read another way.
// Once `stop` is set the decode ends at its next piece, on every thread, and sends no end call.
bool streamPcmInOnePass(const std::string& path, EntryPoints& sink, DesktopHost::VorbisThreads split,
                        const std::atomic<bool>& stop, int* vorbisSegments);

}  // namespace vexatune
