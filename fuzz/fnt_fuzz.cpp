// Bitmap fonts in the text format: every line kind with any numbers.
#include "engine/render/bm_font.h"
#include "engine/render/texture_cache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    auto font = vexa::BMFont::parse(std::string(reinterpret_cast<const char*>(data), size), "/nonexistent/");
    if (font) {
        for (std::uint32_t cp : {0u, 32u, 65u, 0x4e00u})
            if (const auto* g = font->glyph(cp)) (void)font->page(g->page);
        (void)font->kerning(65, 66);
    }
    // The cache remembers every name it failed to load; forget them so memory stays flat.
    vexa::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
