// Asynchronous HTTP GET: transfers run one at a time on a worker thread (libcurl); each completion
// is handed to the main thread through the scheduler, so callbacks may touch the scene graph.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vexa {

struct HttpResponse {
    /// The HTTP status; 0 when no answer came (no connection, time-out, bad address).
    long status = 0;
    std::string body;
    /// Why there was no answer ("" when there was one).
    std::string error;
    bool succeeded() const { return status >= 200 && status < 300; }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient* getInstance();
    /// Stops the worker (the transfer in progress finishes first); queued requests are dropped.
    static void purgeSharedInstance();

    /// Queues a GET of `url`; `callback` runs on the main thread at the start of a later frame.
    void get(const std::string& url, Callback callback);
    /// Seconds before a transfer gives up (connection and whole transfer).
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
