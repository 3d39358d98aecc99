// The song's album picture for the stage. A file of its own: programs that never draw (the chart
// tool) then link no image or drawing code through MusicLibManager.
#include "analysis/music_lib_manager.h"

#include "engine/core/file_utils.h"
#include "engine/scene/sprite.h"
#include "library/song_model.h"

namespace vexatune {

vexa::RefPtr<vexa::Sprite> MusicLibManager::getAlbumImageSpriteBySongModel(SongModel* song) {
    if (song == nullptr) return nullptr;
    const std::string path = song->getImagePath();
    if (path.empty() || !vexa::FileUtils::getInstance()->isFileExist(path)) return nullptr;
    auto sprite = vexa::Sprite::create(path);
    // An unreadable picture gives an empty sprite, which is no picture to show.
    if (!sprite || sprite->getTexture() == nullptr) return nullptr;
    return sprite;
}

}  // namespace vexatune
