#include "platform/audio_tags.h"

#include <sys/stat.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>

#include "platform/bounded_tag_stream.h"
#include "platform/tag_text.h"

namespace vexatune {

AudioTags readAudioTags(const std::string& path) {
    AudioTags tags;
    // Only a regular file has tags to read: opening a FIFO blocks until something writes to it, and
    // a device may never end. The decode refuses those too.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return tags;
    // The player's songs are only ever read: open them read-only, so tag reading can never write.
    BoundedTagStream stream(path);
    if (!stream.isOpen()) return tags;
    TagLib::FileRef file(&stream, /*readAudioProperties*/ false);
    if (file.isNull() || !file.tag()) return tags;
    return boundedTags(*file.tag());
}

}  // namespace vexatune
