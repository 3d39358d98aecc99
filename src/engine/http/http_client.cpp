#include "engine/http/http_client.h"

#include <curl/curl.h>

#include "engine/http/http_transfer.h"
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
        HttpResponse response = HttpTransfer(connectTimeout, totalTimeout).get(request.url);
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [cb = std::move(request.callback), response = std::move(response)] {
                if (cb) cb(response);
            });
    }
}

}  // namespace vexa
