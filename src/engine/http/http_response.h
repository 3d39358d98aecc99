// What one HTTP GET brought back: the status and body of the final answer, or why there was none.
#pragma once

#include <cstddef>
#include <string>

namespace vexa {

struct HttpResponse {
    /// The largest body the client accepts: an answer announcing or sending more is an error, and
    /// the transfer stops as soon as the limit is passed, so no more than this is ever held.
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
    /// Redirects followed at most; one more is an error.
    static constexpr int kMaxRedirects = 3;

    /// The HTTP status; 0 when no answer came (no connection, time-out, bad address, an answer
    /// too large, a redirect refused).
    long status = 0;
    std::string body;
    /// Why there was no answer ("" when there was one).
    std::string error;
    bool succeeded() const { return status >= 200 && status < 300; }
};

}  // namespace vexa
