#include "engine/http/http_transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

#include "engine/http/web_address.h"

namespace vexa {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

/// Where the body goes while it arrives; refuses the byte that would pass the limit.
struct BodySink {
    std::string body;
    bool tooLarge = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (bytes > HttpResponse::kMaxBodyBytes - sink->body.size()) {
        sink->tooLarge = true;
        return 0;  // anything but `bytes` makes curl stop the transfer (CURLE_WRITE_ERROR)
    }
    sink->body.append(data, bytes);
    return bytes;
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string tooLargeMessage() {
    return "the answer is larger than " + std::to_string(HttpResponse::kMaxBodyBytes) + " bytes";
}

HttpResponse failure(std::string why) {
    HttpResponse response;
    response.error = std::move(why);
    return response;
}

}  // namespace

HttpTransfer::HttpTransfer(long connectTimeoutSec, long totalTimeoutSec)
    : connectTimeoutSec_(connectTimeoutSec), totalTimeoutSec_(totalTimeoutSec) {}

HttpResponse HttpTransfer::get(const std::string& firstUrl) const {
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return failure("cannot start a transfer");
    CURL* handle = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    BodySink sink;
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    // Redirects are followed below, where each hop's address is checked before it is fetched.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Only the web protocols: an address from outside never reads files.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // An announced length over the limit fails before any of the body is read.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpResponse::kMaxBodyBytes));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeoutSec_);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(totalTimeoutSec_);
    std::string url = firstUrl;
    for (int redirects = 0;; ++redirects) {
        if (!WebAddress::isAllowed(url))
            return failure(redirects == 0 ? "not an https or loopback address"
                                          : "redirected to an address that is not https or the loopback");
        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (leftMs <= 0) return failure("timed out");
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(leftMs));
        sink.body.clear();
        errorBuffer[0] = '\0';
        const CURLcode rc = curl_easy_perform(handle);
        if (rc == CURLE_FILESIZE_EXCEEDED || sink.tooLarge) return failure(tooLargeMessage());
        if (rc != CURLE_OK) return failure(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));

        HttpResponse response;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
        const char* next = nullptr;
        if (isRedirect(response.status) && curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &next) == CURLE_OK &&
            next) {
            if (redirects == HttpResponse::kMaxRedirects)
                return failure("more than " + std::to_string(HttpResponse::kMaxRedirects) + " redirects");
            url = next;
            continue;
        }
        response.body = std::move(sink.body);
        return response;
    }
}

}  // namespace vexa
