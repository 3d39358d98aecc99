// An address from outside: a redirect's target as the HTTP client checks it, and the service's
// base address from the settings.
#include <string>

#include "engine/http/web_address.h"
#include "fuzz_support.h"
#include "services/service_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    const std::string url(reinterpret_cast<const char*>(data), size);
    (void)vexa::WebAddress::isAllowed(url);
    (void)vexatune::ServiceAddress::isUsable(url);
    return 0;
}
