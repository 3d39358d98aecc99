// Whether a file is an MP3 song and what it holds: runs of Layer III frames of one format back to
// back, looked for at its start (cheaply) or through the whole file.
#pragma once

#include <atomic>
#include <string>

#include "platform/desktop_host.h"

namespace vexatune {

// Whether the first kMp3StartSearchBytes after the ID3v2 tag hold a run of kMinMp3Run Layer III
// frames of one format back to back. True, to leave it to the full parse, where that cannot be
// told (a tag that claims more than the file holds). `endedInWindow` (may be null) is set when the
// file ended inside the window: such a file is cheap to parse whole, and a short song may hold fewer
// frames than a run.
bool startHoldsMp3Run(const std::string& path, bool* endedInWindow = nullptr);

// The MP3 half of probeAudioFile, for a file that libsndfile does not read as PCM.
AudioProbe probeMp3File(const std::string& path, const std::atomic<bool>* stop);

}  // namespace vexatune
