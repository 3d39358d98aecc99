// fonts/fonts.json: names to font files and the fallbacks.
#include "engine/render/font_registry.h"
#include "fuzz_support.h"

// The registry is one instance for the whole process, so it is reset before and after each input
// to keep runs independent of one another.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    vexa::FontRegistry* fonts = vexa::FontRegistry::getInstance();
    fonts->reset();
    fonts->addMap(std::string(reinterpret_cast<const char*>(data), size));
    (void)fonts->resolve("GillSans-SemiBold");
    (void)fonts->getFallbackFiles();
    fonts->reset();
    return 0;
}
