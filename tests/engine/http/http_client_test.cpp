// The HTTP client against a tiny server on the loopback interface that the test itself runs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/http/http_client.h"
#include "engine/support/engine_fixture.h"

namespace vexa {
namespace {

using testing::EngineTest;

/// Answers each connection with one canned response, on 127.0.0.1 at a port the system picks.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string lastRequestLine() {
        std::lock_guard lock(mutex_);
        return requestLine_;
    }

private:
    void serve() {
        while (!stopping_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                requestLine_ = request.substr(0, request.find("\r\n"));
            }
            ::send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::string requestLine_;
    std::thread thread_;
};

class HttpClientTest : public EngineTest {
protected:
    void TearDown() override {
        HttpClient::purgeSharedInstance();
        EngineTest::TearDown();
    }
    /// Steps frames until `done` or a generous wall-clock limit (a hung transfer fails, not hangs).
    void pumpUntil(const bool& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < limit) {
            step(0);
            std::this_thread::yield();
        }
    }
};

TEST_F(HttpClientTest, DeliversStatusAndBodyOnTheMainThread) {
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"v\":\"1.2\"}");
    bool done = false;
    HttpResponse got;
    std::thread::id callbackThread;
    HttpClient::getInstance()->get(server.url("/api/home?x=1"), [&](const HttpResponse& r) {
        got = r;
        callbackThread = std::this_thread::get_id();
        done = true;
    });
    pumpUntil(done);
    ASSERT_TRUE(done);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "{\"v\":\"1.2\"}");
    EXPECT_TRUE(got.error.empty());
    EXPECT_EQ(callbackThread, std::this_thread::get_id()) << "callbacks run on the main thread";
    EXPECT_EQ(server.lastRequestLine(), "GET /api/home?x=1 HTTP/1.1");
}

TEST_F(HttpClientTest, AnErrorStatusComesWithItsBody) {
    LoopbackServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope");
    bool done = false;
    HttpResponse got;
    HttpClient::getInstance()->get(server.url("/api/strings"), [&](const HttpResponse& r) { got = r; done = true; });
    pumpUntil(done);
    ASSERT_TRUE(done);
    EXPECT_EQ(got.status, 404);
    EXPECT_EQ(got.body, "nope");
    EXPECT_FALSE(got.succeeded());
}

TEST_F(HttpClientTest, NoServerGivesStatusZeroAndAReason) {
    std::string url;
    {
        LoopbackServer closed("");
        url = closed.url("/");
    }  // the port is free again: nothing listens there
    bool done = false;
    HttpResponse got;
    HttpClient::getInstance()->get(url, [&](const HttpResponse& r) { got = r; done = true; });
    pumpUntil(done);
    ASSERT_TRUE(done);
    EXPECT_EQ(got.status, 0);
    EXPECT_FALSE(got.error.empty());
}

TEST_F(HttpClientTest, OnlyWebAddressesAreFetched) {
    bool done = false;
    HttpResponse got;
    HttpClient::getInstance()->get("file:///etc/hostname", [&](const HttpResponse& r) { got = r; done = true; });
    pumpUntil(done);
    ASSERT_TRUE(done);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.body.empty()) << "a file address must not be read";
}

}  // namespace
}  // namespace vexa
