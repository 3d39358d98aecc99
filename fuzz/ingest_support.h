// The analysis fed as a host feeds it: one analysis per input, started as the mode layer starts
// one, then the stream entry points with the format and the pieces the input gives, then the end.
#pragma once

#include <functional>

#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "engine/scene/director.h"
#include "fuzz_support.h"
#include "game/game_data_manager.h"
#include "library/song_model.h"
#include "persistence/user_data_manager.h"
#include "platform/entry_points.h"
#include "platform/host_activity.h"
#include "platform/silent_host.h"

namespace vexa::fuzz {

/// Input: difficulty, channel count, sample rate (one of a table, odd ones included), then what
/// `feed` makes of the rest.
inline void analyseInput(const std::uint8_t* data, std::size_t size,
                         const std::function<void(Cursor&, vexatune::EntryPoints&)>& feed) {
    setUpOnce();
    static vexatune::SilentHost host;
    static const bool ready = [] {
        vexatune::HostActivity::setCurrent(&host);
        vexatune::UserDataManager::sharedInstance()->getGameSpeed();
        return true;
    }();
    (void)ready;
    static const int kRates[] = {0, 8000, 11025, 22050, 44100, 48000, 96000, 192000};

    Cursor in(data, size);
    auto song = vexatune::SongModel::create();
    song->setTitle("Fuzz");
    song->setArtistName("Stream");
    song->setAudioPath("/nonexistent/stream");
    auto* game = vexatune::GameDataManager::sharedInstance();
    game->setSelectedSongModel(song.get());
    game->setGameDifficulty(static_cast<vexatune::GameDifficulty>(in.byte() % 4));
    const int channels = in.byte() % 12;  // 0 and more than 8 too: the Android host passes what it has
    const int rate = kRates[in.byte() % 8];

    vexatune::NoteListModel::purgeSharedInstance();
    auto* manager = vexatune::MusicLibManager::sharedInstance();
    manager->setIsAnalyzing(true);
    manager->analyze();
    vexatune::EntryPoints& sink = vexatune::gameEntryPoints();
    sink.onDecodeStarted(channels, rate, static_cast<float>(in.byte()));
    feed(in, sink);
    sink.onDecodeFinished();
    // What the decoding thread handed to the main thread runs here, as the next frame would.
    vexa::Director::getInstance()->getScheduler()->update(0);
}

}  // namespace vexa::fuzz
