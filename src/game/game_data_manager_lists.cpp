// The two list layers GameDataManager keeps for the process. In a file of their own so that a
// program using the play state without any scene (the chart tool) links none of the scene graph.
#include "game/game_data_manager.h"

namespace vexatune {

SearchSongListLayer* GameDataManager::getSearchSongListLayer() {
    if (!searchSongListLayer_) searchSongListLayer_ = SearchSongListLayer::create();
    return searchSongListLayer_.get();
}

SearchArtistListLayer* GameDataManager::getSearchArtistListLayer() {
    if (!searchArtistListLayer_) searchArtistListLayer_ = SearchArtistListLayer::create();
    return searchArtistListLayer_.get();
}

}  // namespace vexatune
