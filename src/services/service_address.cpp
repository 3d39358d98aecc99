#include "services/service_address.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/http/web_address.h"

namespace vexatune {

bool ServiceAddress::isUsable(const std::string& url) {
    // Spaces, control characters, user info, queries and fragments have no place in a base address.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f || c == '@' || c == '?' || c == '#' || c == '\\') return false;
    // The scheme and host rule is the HTTP client's own, which every redirect is held to as well.
    return vexa::WebAddress::isAllowed(url);
}

std::string ServiceAddress::baseURL() {
    std::string url;
    if (const char* env = std::getenv(kSettingName)) url = env;
    if (url.empty()) url = vexa::SettingsStore::getInstance()->getStringForKey(kSettingName, "");
    if (url.empty()) return {};
    if (!isUsable(url)) {
        static bool warned = false;
        if (!warned) vexa::logWarning("%s is not an https address; no web-service requests are sent", kSettingName);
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
