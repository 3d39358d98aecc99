// The built-in song list (config/rmc.json) and song objects (the recent list, the host's lists).
#include "engine/core/ref_array.h"
#include "fuzz_support.h"
#include "library/rmc_list_model.h"
#include "library/song_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto list = vexatune::RMCListModel::create();
    list->setDataFromArchivedJSONString(text);
    auto song = vexatune::SongModel::create();
    song->setDataFromArchivedJSONString(text);
    (void)song->getArchivedJSONString();
    return 0;
}
