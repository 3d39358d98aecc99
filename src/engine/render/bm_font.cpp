#include "engine/render/bm_font.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"

namespace vexa {

namespace {

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fieldsOf(const std::string& line) {
    std::map<std::string, std::string> out;
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        std::size_t j = eq + 1;
        std::string value;
        if (j < line.size() && line[j] == '"') {
            const std::size_t close = line.find('"', j + 1);
            value = line.substr(j + 1, close == std::string::npos ? std::string::npos : close - j - 1);
            j = close == std::string::npos ? line.size() : close + 1;
        } else {
            const std::size_t sp = line.find(' ', j);
            value = line.substr(j, sp == std::string::npos ? std::string::npos : sp - j);
            j = sp == std::string::npos ? line.size() : sp;
        }
        out[key] = value;
        i = j;
    }
    return out;
}

float num(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    return it == f.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}

}  // namespace

BMFont* BMFont::get(const std::string& fntFile) {
    static std::map<std::string, RefPtr<BMFont>>* cache = new std::map<std::string, RefPtr<BMFont>>();
    auto it = cache->find(fntFile);
    if (it != cache->end()) return it->second.get();
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(fntFile);
    RefPtr<BMFont> font;
    if (!path.empty()) font = parse(fu->getStringFromFile(path), path.substr(0, path.rfind('/') + 1));
    if (!font) log("bitmap font: cannot read \"%s\"", fntFile.c_str());
    (*cache)[fntFile] = font;
    return font.get();
}

RefPtr<BMFont> BMFont::parse(const std::string& text, const std::string& directory) {
    RefPtr<BMFont> font = makeRef<BMFont>();
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string kind = line.substr(0, line.find(' '));
        const auto f = fieldsOf(line);
        if (kind == "common") {
            font->lineHeight_ = num(f, "lineHeight");
            font->base_ = num(f, "base");
            sawCommon = true;
        } else if (kind == "page") {
            const int id = static_cast<int>(num(f, "id"));
            auto it = f.find("file");
            if (it == f.end()) continue;
            Texture* t = TextureCache::getInstance()->addImage(directory + it->second);
            if (!t) t = TextureCache::getInstance()->addImage(it->second);
            if (static_cast<int>(font->pages_.size()) <= id) font->pages_.resize(id + 1);
            font->pages_[id] = t;
        } else if (kind == "char") {
            Glyph g;
            g.rect = {num(f, "x"), num(f, "y"), num(f, "width"), num(f, "height")};
            g.xOffset = num(f, "xoffset");
            g.yOffset = num(f, "yoffset");
            g.xAdvance = num(f, "xadvance");
            g.page = static_cast<int>(num(f, "page"));
            font->glyphs_[static_cast<std::uint32_t>(num(f, "id"))] = g;
        } else if (kind == "kerning") {
            font->kernings_[{static_cast<std::uint32_t>(num(f, "first")), static_cast<std::uint32_t>(num(f, "second"))}] =
                num(f, "amount");
        }
    }
    if (!sawCommon || font->glyphs_.empty()) return nullptr;
    return font;
}

const BMFont::Glyph* BMFont::glyph(std::uint32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFont::kerning(std::uint32_t a, std::uint32_t b) const {
    auto it = kernings_.find({a, b});
    return it == kernings_.end() ? 0.0f : it->second;
}

Texture* BMFont::page(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index].get() : nullptr;
}

}  // namespace vexa
