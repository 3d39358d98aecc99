// Font names to font files: "fonts/fonts.json" in the resources maps each name the game uses to a
// file, and names the fallback font (or a list of them) for glyphs and names the others lack.
// CJK fonts installed on the system are tried after those.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vexa {

class FontRegistry {
public:
    static FontRegistry* getInstance();

    /// The file for `fontName`: a font file name as it is, a mapped name, else the fallback.
    std::string resolve(const std::string& fontName);
    /// The first fallback font's file ("" when none is known).
    std::string getFallbackFile();
    /// Every fallback, in the order glyphs are looked up: the configured ones, then system CJK fonts.
    std::vector<std::string> getFallbackFiles();
    void registerFont(const std::string& name, const std::string& file);
    void setFallbackFile(const std::string& file);
    /// Adds the names and fallbacks of a fonts.json text; a text that does not parse is logged
    /// and adds nothing.
    void addMap(const std::string& jsonText);
    /// Forgets the map, so it is read again from the resources on next use.
    void reset();

private:
    void loadIfNeeded();
    std::map<std::string, std::string> files_;
    std::vector<std::string> fallbacks_;
    bool loaded_ = false;
    std::set<std::string> warned_;
};

}  // namespace vexa
