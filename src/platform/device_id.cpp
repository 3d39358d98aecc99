/*
 * Returns the stored text when it parses as a UUID, otherwise writes a new one over it.
 */
#include "platform/device_id.h"

#include <uuid/uuid.h>

#include "engine/core/file_utils.h"

namespace vexatune {

std::string readOrMakeDeviceId(const std::string& path) {
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    std::string id = files->getStringFromFile(path);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    uuid_t uuid;
    if (id.size() == 36 && uuid_parse(id.c_str(), uuid) == 0) return id;
    uuid_generate_random(uuid);
    char text[37];
    uuid_unparse_lower(uuid, text);
    id = text;
    // The newline added here is trimmed again on reading, before the check for 36 characters.
    files->writeStringToFile(id + "\n", path);
    return id;
}

}  // namespace vexatune
