// Which addresses the HTTP client may fetch: https on any host, plain http only on the loopback
// host, so nothing leaves the machine unencrypted. The first address of a request and every
// redirect it follows are held to the same rule.
#pragma once

#include <string>

namespace vexa {

class WebAddress {
public:
    /// True for "https://host..." and for "http://" on 127.0.0.1, localhost or [::1]. The address is
    /// read with the same parser the transfer uses, so the host checked is the host connected to.
    static bool isAllowed(const std::string& url);
};

}  // namespace vexa
