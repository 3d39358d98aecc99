// Asynchronous HTTP GET: transfers run one at a time on a worker thread (`HttpTransfer`, with its
// limits on size, redirects and addresses); each completion is handed to the main thread through
// the scheduler, so callbacks may touch the scene graph.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/http/http_response.h"

namespace vexa {

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient* getInstance();
    /// Stops the worker (the transfer in progress finishes first); queued requests are dropped.
    static void purgeSharedInstance();

    /// Queues a GET of `url`; `callback` runs on the main thread at the start of a later frame.
    /// An address that is not https or the loopback, a body over `HttpResponse::kMaxBodyBytes`
    /// or more than `HttpResponse::kMaxRedirects` redirects come back as a failure (status 0).
    void get(const std::string& url, Callback callback);
    /// Seconds before a transfer gives up (connection, and the whole request with its redirects).
    void setTimeouts(long connectSec, long totalSec);

    ~HttpClient();

private:
    HttpClient();
    void run();

    struct Request {
        std::string url;
        Callback callback;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool stopping_ = false;
    long connectTimeoutSec_ = 10;
    long totalTimeoutSec_ = 30;
    std::thread worker_;
};

}  // namespace vexa
