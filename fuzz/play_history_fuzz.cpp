// The recent list (a text in the settings store) and the results file: whatever they hold is read
// back, added to and written again.
#include "engine/core/settings_store.h"
#include "fuzz_support.h"
#include "persistence/user_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    vexa::fuzz::Cursor in(data, size);
    const bool results = in.byte() & 1;
    const std::string text = in.rest();
    vexatune::UserDataManager::purgeManager();
    auto* user = vexatune::UserDataManager::sharedInstance();
    if (results) {
        vexa::fuzz::putFile(vexatune::UserDataManager::resultFilePath(), text);
        (void)user->getResult("piano-canon-in-d");
        user->saveResult("piano-fur-elise", vexatune::GameRankS);
    } else {
        vexa::SettingsStore::getInstance()->setStringForKey(vexatune::kKeyForRecentPlay2, text);
        (void)user->getRecentPlayList();
        auto song = vexatune::SongModel::create();
        song->setTitle("Fuzz");
        user->addSongModelToRecentPlayList(song.get());
    }
    return 0;
}
