// One HTTP GET on the calling thread (libcurl), with the client's limits: the body is bounded,
// redirects are followed by hand, each hop only after its address passed `WebAddress`, and the
// whole request, hops included, ends by one deadline.
#pragma once

#include <string>

#include "engine/http/http_response.h"

namespace vexa {

class HttpTransfer {
public:
    HttpTransfer(long connectTimeoutSec, long totalTimeoutSec);
    /// Blocks until the answer, an error or the deadline.
    HttpResponse get(const std::string& url) const;

private:
    long connectTimeoutSec_;
    long totalTimeoutSec_;
};

}  // namespace vexa
