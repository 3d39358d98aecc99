// The music behind the menus: the selected song, looping, or the menu music for a piano song or
// when nothing is selected. MusicLibManager::playSelectedSong() is this.
#pragma once

namespace vexatune {

inline constexpr const char* kMenuMusicPath = "sounds/cadence-of-life.mp3";

void playSelectedSong();

}  // namespace vexatune
