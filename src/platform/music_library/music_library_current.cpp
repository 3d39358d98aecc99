// The library the desktop program scans, kept apart from the index: the host and the game ask for
// it in every program, and a program that sets none links nothing else of MusicLibrary.
#include "platform/music_library/music_library.h"

namespace vexatune {

namespace {
std::atomic<MusicLibrary*> currentLibrary{nullptr};
}  // namespace

MusicLibrary* MusicLibrary::current() { return currentLibrary.load(); }
void MusicLibrary::setCurrent(MusicLibrary* library) { currentLibrary.store(library); }

}  // namespace vexatune
