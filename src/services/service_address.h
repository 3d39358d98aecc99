// The address of the game's web service: the setting "VEXATUNE_SERVICE_URL", from the environment
// or else from the settings store. Without a usable address the game sends no request at all.
//
// Usable: "https://host[:port][/base]"; plain "http://" only for the loopback host (127.0.0.1,
// localhost, [::1]), so a local test server works while nothing leaves the machine unencrypted.
// That rule is `vexa::WebAddress`'s, which the HTTP client also applies to every redirect.
#pragma once

#include <string>

namespace vexatune {

class ServiceAddress {
public:
    static constexpr const char* kSettingName = "VEXATUNE_SERVICE_URL";

    /// The base address without a trailing '/'; empty when none is set or it is not usable.
    static std::string baseURL();
    /// The base address followed by `path` ("/api/strings"); empty when there is no base address.
    static std::string urlFor(const std::string& path);
    /// Whether `url` is a base address the game may send requests to.
    static bool isUsable(const std::string& url);
};

}  // namespace vexatune
