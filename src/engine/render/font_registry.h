// Font names to font files: "fonts/fonts.json" in the resources maps each name the game uses to a
// file, and names a fallback font for glyphs (and names) the others lack.
#pragma once

#include <map>
#include <set>
#include <string>

namespace vexa {

class FontRegistry {
public:
    static FontRegistry* getInstance();

    /// The file for `fontName`: a font file name as it is, a mapped name, else the fallback.
    std::string resolve(const std::string& fontName);
    /// The fallback font's file ("" when none is known).
    std::string getFallbackFile();
    void registerFont(const std::string& name, const std::string& file);
    void setFallbackFile(const std::string& file);
    /// Forgets the map, so it is read again from the resources on next use.
    void reset();

private:
    void loadIfNeeded();
    std::map<std::string, std::string> files_;
    std::string fallback_;
    bool loaded_ = false;
    std::set<std::string> warned_;
};

}  // namespace vexa
