#include "services/service_address.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"

namespace vexatune {

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string hostOf(const std::string& url, std::size_t schemeLength) {
    const std::size_t end = url.find('/', schemeLength);
    std::string authority = url.substr(schemeLength, end == std::string::npos ? std::string::npos : end - schemeLength);
    if (startsWith(authority, "[")) return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}
}  // namespace

bool ServiceAddress::isUsable(const std::string& url) {
    // Spaces, control characters, user info, queries and fragments have no place in a base address.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f || c == '@' || c == '?' || c == '#' || c == '\\') return false;
    if (startsWith(url, "https://")) return !hostOf(url, 8).empty();
    if (startsWith(url, "http://")) {
        const std::string host = hostOf(url, 7);
        return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
    }
    return false;
}

std::string ServiceAddress::baseURL() {
    std::string url;
    if (const char* env = std::getenv(kSettingName)) url = env;
    if (url.empty()) url = vexa::SettingsStore::getInstance()->getStringForKey(kSettingName, "");
    if (url.empty()) return {};
    if (!isUsable(url)) {
        static bool warned = false;
        if (!warned) vexa::log("%s is not an https address; no web-service requests are sent", kSettingName);
        warned = true;
        return {};
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string ServiceAddress::urlFor(const std::string& path) {
    const std::string base = baseURL();
    return base.empty() ? std::string() : base + path;
}

}  // namespace vexatune
