#include "engine/http/http_client.h"

#include <curl/curl.h>

#include "engine/scene/director.h"

namespace vexa {

namespace {

HttpClient*& instanceSlot() {
    static HttpClient* instance = nullptr;
    return instance;
}

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    std::lock_guard lock(instanceMutex());
    if (!instanceSlot()) instanceSlot() = new HttpClient();
    return instanceSlot();
}

void HttpClient::purgeSharedInstance() {
    HttpClient* old;
    {
        std::lock_guard lock(instanceMutex());
        old = instanceSlot();
        instanceSlot() = nullptr;
    }
    delete old;
}

HttpClient::HttpClient() {
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void HttpClient::get(const std::string& url, Callback callback) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({url, std::move(callback)});
    }
    wake_.notify_one();
}

void HttpClient::setTimeouts(long connectSec, long totalSec) {
    std::lock_guard lock(mutex_);
    connectTimeoutSec_ = connectSec;
    totalTimeoutSec_ = totalSec;
}

void HttpClient::run() {
    for (;;) {
        Request request;
        long connectTimeout, totalTimeout;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            request = std::move(queue_.front());
            queue_.pop_front();
            connectTimeout = connectTimeoutSec_;
            totalTimeout = totalTimeoutSec_;
        }
        HttpResponse response;
        CURL* curl = curl_easy_init();
        if (!curl) {
            response.error = "cannot start a transfer";
        } else {
            char errorBuffer[CURL_ERROR_SIZE] = {0};
            curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
            // Only the web protocols, also after redirects: an address from outside never reads files.
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, totalTimeout);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
            const CURLcode rc = curl_easy_perform(curl);
            if (rc == CURLE_OK) {
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
            } else {
                response.status = 0;
                response.body.clear();
                response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
            }
            curl_easy_cleanup(curl);
        }
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [cb = std::move(request.callback), response = std::move(response)] {
                if (cb) cb(response);
            });
    }
}

}  // namespace vexa
