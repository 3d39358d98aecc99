#include "engine/http/web_address.h"

#include <curl/curl.h>
#include <strings.h>

#include <memory>

namespace vexa {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct PartDeleter {
    void operator()(char* part) const { curl_free(part); }
};
using Part = std::unique_ptr<char, PartDeleter>;

Part partOf(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK) return nullptr;
    return Part(text);
}

bool isLoopbackHost(const char* host) {
    return strcasecmp(host, "127.0.0.1") == 0 || strcasecmp(host, "localhost") == 0 || strcasecmp(host, "[::1]") == 0;
}

}  // namespace

bool WebAddress::isAllowed(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // No scheme guessing: "example.org/x" is not an address of ours.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    const Part scheme = partOf(parsed.get(), CURLUPART_SCHEME);
    const Part host = partOf(parsed.get(), CURLUPART_HOST);
    if (!scheme || !host || host.get()[0] == '\0') return false;
    if (strcasecmp(scheme.get(), "https") == 0) return true;
    return strcasecmp(scheme.get(), "http") == 0 && isLoopbackHost(host.get());
}

}  // namespace vexa
