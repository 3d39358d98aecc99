// The lines of a --script file.
#include "engine/backend/input_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    // A fresh script per input carries nothing over, and the parse result is dropped because a
    // refused text is no finding.
    vexa::InputScript script;
    std::string error;
    (void)script.parse(std::string(reinterpret_cast<const char*>(data), size), error);
    (void)script.finished();
    return 0;
}
