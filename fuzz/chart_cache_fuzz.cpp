// The chart cache file: whatever lies in the file of the selected song is read back as a chart.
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
    vexa::FileUtils::getInstance()->writeStringToFile(in.rest(), path);
    vexatune::NoteListModel::sharedInstance()->useCache();
    vexatune::NoteListModel::purgeSharedInstance();
    return 0;
}
