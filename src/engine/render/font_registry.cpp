#include "engine/render/font_registry.h"

#include <rapidjson/document.h>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"

namespace vexa {

namespace {
// Used only when the resources name no font at all, so text still shows.
const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};
}  // namespace

FontRegistry* FontRegistry::getInstance() {
    static FontRegistry* instance = new FontRegistry();
    return instance;
}

void FontRegistry::loadIfNeeded() {
    if (loaded_) return;
    loaded_ = true;
    FileUtils* fu = FileUtils::getInstance();
    const std::string text = fu->getStringFromFile("fonts/fonts.json");
    if (text.empty()) return;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        log("fonts: cannot read fonts/fonts.json");
        return;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!it->value.IsString()) continue;
        const std::string path = fu->fullPathForFilename(it->value.GetString());
        if (path.empty()) continue;
        const std::string name = it->name.GetString();
        if (name == "fallback") {
            if (fallback_.empty()) fallback_ = path;
        } else if (!files_.count(name)) {
            files_[name] = path;
        }
    }
}

std::string FontRegistry::resolve(const std::string& fontName) {
    loadIfNeeded();
    auto it = files_.find(fontName);
    if (it != files_.end()) return it->second;
    const std::string direct = FileUtils::getInstance()->fullPathForFilename(fontName);
    if (!direct.empty() && (fontName.find(".ttf") != std::string::npos || fontName.find(".otf") != std::string::npos ||
                            fontName.find(".ttc") != std::string::npos))
        return direct;
    const std::string fb = getFallbackFile();
    if (warned_.insert(fontName).second) log("font \"%s\" not mapped; using \"%s\"", fontName.c_str(), fb.c_str());
    return fb;
}

std::string FontRegistry::getFallbackFile() {
    loadIfNeeded();
    if (!fallback_.empty()) return fallback_;
    for (const char* f : kSystemFonts)
        if (FileUtils::getInstance()->isFileExist(f)) return f;
    return {};
}

void FontRegistry::registerFont(const std::string& name, const std::string& file) {
    loadIfNeeded();
    files_[name] = file;
}

void FontRegistry::setFallbackFile(const std::string& file) {
    loadIfNeeded();
    fallback_ = file;
}

void FontRegistry::reset() {
    files_.clear();
    fallback_.clear();
    loaded_ = false;
    warned_.clear();
}

}  // namespace vexa
