#include "engine/audio/music_progress.h"

namespace vexa {

void MusicProgress::publish(const Snapshot& s) {
    const std::uint64_t seq = sequence_.load();
    sequence_.store(seq + 1);
    play_.store(s.play);
    frames_.store(s.frames);
    handedAtNs_.store(s.handedAtNs);
    bufferFrames_.store(s.bufferFrames);
    sequence_.store(seq + 2);
}

MusicProgress::Snapshot MusicProgress::read() const {
    for (;;) {
        const std::uint64_t before = sequence_.load();
        Snapshot s{play_.load(), frames_.load(), handedAtNs_.load(), bufferFrames_.load()};
        if (before % 2 == 0 && sequence_.load() == before) return s;
    }
}

}  // namespace vexa
