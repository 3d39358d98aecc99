#include "platform/device_id.h"

#include <sys/random.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>

#include "engine/core/file_utils.h"

namespace vexatune {

namespace {

// The text form of a UUID: 36 characters, hyphens at 8, 13, 18 and 23, hex digits elsewhere.
bool isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string randomUuid() {
    std::uint8_t bytes[16];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(device());
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace

std::string readOrMakeDeviceId(const std::string& path) {
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    std::string id = files->getStringFromFile(path);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    if (isUuidText(id)) return id;
    id = randomUuid();
    files->writeStringToFile(id + "\n", path);
    return id;
}

}  // namespace vexatune
