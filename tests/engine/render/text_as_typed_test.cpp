// The interface font draws text letter for letter: "ae", "oe", "fi", "fl" and "ff" rendered through
// the text rasteriser look like their letters rendered one by one and set side by side, and the
// line "ae oe fi fl ff" matches its reference picture. A ligature ("æ" for "ae", one glyph for
// "fi") changes the ink of the pair. VEXATUNE_UPDATE_REFERENCES=1 writes the reference again; a
// failing run leaves "<reference>.actual.png" beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/text_rasterizer.h"
#include "engine/support/reference_image.h"

namespace vexa {
namespace {

const std::string kFontFile = std::string(VEXATUNE_SOURCE_DIR) + "/resources/fonts/GilliusADF-Bold.otf";
constexpr float kFontSize = 48;
/// Share of the pair's ink that may differ from the letters set side by side. Glyphs sit on whole
/// pixels, so letters drawn on their own match exactly; a ligature ("fi" joined, "æ") differs by 3 %
/// to 40 %.
constexpr double kMaxInkDifference = 0.02;

Image rasterize(const std::string& text) {
    TextStyle style;
    style.fontFile = kFontFile;
    style.fontSize = kFontSize;
    Image out;
    EXPECT_TRUE(rasterizeText(text, style, out)) << "cannot open " << kFontFile;
    return out;
}

int alphaAt(const Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    return img.at(x, y).a;
}

/// How much of `pair`'s ink differs from `first` set at x 0 and `second` set where it ends the pair
/// (its picture's width is its advance, so kerning between the two is kept).
double inkDifference(const Image& pair, const Image& first, const Image& second) {
    const int secondX = pair.width - second.width;
    long ink = 0, diff = 0;
    for (int y = 0; y < pair.height; ++y)
        for (int x = 0; x < pair.width; ++x) {
            const int alone = std::max(alphaAt(first, x, y), alphaAt(second, x - secondX, y));
            ink += std::max(alphaAt(pair, x, y), alone);
            diff += std::abs(alphaAt(pair, x, y) - alone);
        }
    return ink ? double(diff) / ink : 1.0;
}

TEST(TextAsTyped, EachLetterOfAPairIsDrawnOnItsOwn) {
    for (const std::string pair : {"ae", "oe", "fi", "fl", "ff", "AE", "Oe"}) {
        const Image whole = rasterize(pair);
        const Image first = rasterize(pair.substr(0, 1));
        const Image second = rasterize(pair.substr(1, 1));
        ASSERT_FALSE(whole.empty() || first.empty() || second.empty()) << pair;
        EXPECT_LE(inkDifference(whole, first, second), kMaxInkDifference)
            << "\"" << pair << "\" is not drawn as its two letters: a ligature replaced them";
    }
}

TEST(TextAsTyped, TheLineMatchesItsReference) {
    const Image line = rasterize("ae oe fi fl ff");
    ASSERT_FALSE(line.empty());
    testing::expectMatchesReference(line, "engine/render/reference/text-as-typed.png", testing::Compared::kAlpha);
}

}  // namespace
}  // namespace vexa
