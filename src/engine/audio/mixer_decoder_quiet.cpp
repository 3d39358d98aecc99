// libmpg123 has no process-wide quiet switch, and SDL2_mixer gives no access to the handles it
// makes, so the program provides mpg123_new itself: the dynamic linker binds SDL2_mixer's calls
// (and ours) to it, and it makes the handle with libmpg123's own mpg123_new, then sets
// MPG123_QUIET on it. The decoding errors still reach SDL2_mixer as return codes.
#include "engine/audio/mixer_decoder_quiet.h"

#include <dlfcn.h>
#include <mpg123.h>

namespace {

using NewHandle = mpg123_handle* (*)(const char*, int*);

NewHandle libraryNewHandle() {
    static const NewHandle next = reinterpret_cast<NewHandle>(::dlsym(RTLD_NEXT, "mpg123_new"));
    return next;
}

}  // namespace

extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
    const NewHandle next = libraryNewHandle();
    if (!next) {
        if (error) *error = MPG123_ERR;
        return nullptr;
    }
    mpg123_handle* handle = next(decoder, error);
    if (handle) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return handle;
}

namespace vexa {

bool mixerDecodersAreQuiet() { return libraryNewHandle() != nullptr; }

}  // namespace vexa
