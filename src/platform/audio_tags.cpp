#include "platform/audio_tags.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace vexatune {

AudioTags readAudioTags(const std::string& path) {
    AudioTags tags;
    TagLib::FileRef file(path.c_str(), /*readAudioProperties*/ false);
    if (file.isNull() || !file.tag()) return tags;
    const TagLib::Tag* tag = file.tag();
    tags.title = tag->title().to8Bit(true);
    tags.artist = tag->artist().to8Bit(true);
    tags.album = tag->album().to8Bit(true);
    return tags;
}

}  // namespace vexatune
