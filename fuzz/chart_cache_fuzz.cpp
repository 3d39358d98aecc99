// The chart cache file: whatever lies in the file of the selected song is checked and read back as
// a chart, which must then hold only lanes of the track and times a play can reach the end of.
#include <cmath>
#include <cstdlib>

#include "chart/note_list_model.h"
#include "fuzz_support.h"
#include "game/game_data_manager.h"
#include "library/song_model.h"
#include "persistence/user_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    vexa::fuzz::Cursor in(data, size);
    static const bool selected = [] {
        auto song = vexatune::SongModel::create();
        song->setTitle("Fuzz");
        song->setArtistName("Input");
        vexatune::GameDataManager::sharedInstance()->setSelectedSongModel(song.get());
        vexatune::UserDataManager::sharedInstance()->getGameSpeed();
        return true;
    }();
    (void)selected;
    auto* game = vexatune::GameDataManager::sharedInstance();
    game->setGameDifficulty(static_cast<vexatune::GameDifficulty>(in.byte() % 4));
    const std::string path = game->getSelectedSongModel()->getMusicScorePath();
    vexa::fuzz::putFile(path, in.rest());
    // The check that decides whether the file stands for the chart reads it first.
    (void)vexatune::NoteListModel::hasCache();
    vexatune::NoteListModel* chart = vexatune::NoteListModel::sharedInstance();
    chart->useCache();
    constexpr double kMax = vexatune::NoteListModel::kMaxCacheTimeSec;
    auto reachable = [](double t) { return std::fabs(t) <= kMax; };
    for (vexatune::NoteArray* list : {chart->getEasyList(), chart->getNormalList(), chart->getHardList(),
                                      chart->getCrazyList(), chart->getBarLineList()}) {
        for (const auto& note : *list) {
            if (!reachable(note->getSyncTime()) || !reachable(note->getLongNoteDuration())) std::abort();
            if (note->getLaneIndex() < 0 || note->getLaneIndex() > 3) std::abort();
        }
    }
    if (!reachable(game->getSelectedSongModel()->getDuration())) std::abort();
    vexatune::NoteListModel::purgeSharedInstance();
    return 0;
}
