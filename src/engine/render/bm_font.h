// A bitmap font in the AngelCode BMFont text format: glyph rectangles on one or more page pictures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/render/texture.h"

namespace vexa {

class BMFont : public Ref {
public:
    struct Glyph {
        Rect rect;  // pixels on its page
        float xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;  // -1 when the file names no valid page
    };

    /// Cached per file; null (logged) when the file or its pages cannot be read.
    static BMFont* get(const std::string& fntFile);
    /// Parses `text`; pages are looked up beside `directory`. Exposed for tests.
    static RefPtr<BMFont> parse(const std::string& text, const std::string& directory);
    bool init() { return true; }

    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    const Glyph* glyph(std::uint32_t codepoint) const;
    float kerning(std::uint32_t first, std::uint32_t second) const;
    Texture* page(int index) const;
    std::size_t glyphCount() const { return glyphs_.size(); }
    std::size_t pageCount() const { return pages_.size(); }

private:
    float lineHeight_ = 0;
    float base_ = 0;
    std::map<std::uint32_t, Glyph> glyphs_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> kernings_;
    std::vector<RefPtr<Texture>> pages_;
};

}  // namespace vexa
