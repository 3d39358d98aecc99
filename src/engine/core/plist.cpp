#include "engine/core/plist.h"

#include <cstdio>
#include <cstdlib>

namespace vexa {

namespace {

std::string unescapeXml(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') { out += s[i]; continue; }
        const std::size_t semi = s.find(';', i);
        if (semi == std::string::npos) { out += s[i]; continue; }
        const std::string ent = s.substr(i + 1, semi - i - 1);
        if (ent == "amp") out += '&';
        else if (ent == "lt") out += '<';
        else if (ent == "gt") out += '>';
        else if (ent == "quot") out += '"';
        else if (ent == "apos") out += '\'';
        else { out += s.substr(i, semi - i + 1); }
        i = semi;
    }
    return out;
}

std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            if (end == p) { ++p; continue; }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

}  // namespace

// A recursive-descent reader for the subset of XML that property lists use.
class PlistParser {
public:
    explicit PlistParser(const std::string& text) : s_(text) {}

    PlistValue parseDocument() {
        // Skip the prolog, doctype and the <plist> element itself.
        for (;;) {
            std::string tag;
            if (!nextTag(tag)) return {};
            if (tag.rfind("plist", 0) == 0 || tag[0] == '?' || tag[0] == '!') continue;
            return parseElement(tag);
        }
    }

private:
    // Finds the next tag; returns its inside ("dict", "/dict", "true/"), leaving pos_ after '>'.
    bool nextTag(std::string& tag) {
        for (;;) {
            const std::size_t lt = s_.find('<', pos_);
            if (lt == std::string::npos) return false;
            if (s_.compare(lt, 4, "<!--") == 0) {
                const std::size_t end = s_.find("-->", lt);
                if (end == std::string::npos) return false;
                pos_ = end + 3;
                continue;
            }
            const std::size_t gt = s_.find('>', lt);
            if (gt == std::string::npos) return false;
            tag = s_.substr(lt + 1, gt - lt - 1);
            while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\n')) tag.pop_back();
            pos_ = gt + 1;
            if (tag.empty()) continue;
            return true;
        }
    }

    std::string textUntilClose(const std::string& name) {
        const std::string close = "</" + name + ">";
        const std::size_t end = s_.find(close, pos_);
        if (end == std::string::npos) { failed_ = true; return {}; }
        std::string text = s_.substr(pos_, end - pos_);
        pos_ = end + close.size();
        return unescapeXml(text);
    }

    PlistValue parseElement(const std::string& tagIn) {
        std::string tag = tagIn;
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) { tag.pop_back(); while (!tag.empty() && tag.back() == ' ') tag.pop_back(); }
        const std::string name = tag.substr(0, tag.find(' '));
        PlistValue v;
        if (name == "true" || name == "false") {
            v.type_ = PlistValue::Type::kBool;
            v.bool_ = name == "true";
            if (!selfClosing) textUntilClose(name);
        } else if (name == "string" || name == "date" || name == "data") {
            v.type_ = PlistValue::Type::kString;
            if (!selfClosing) v.string_ = textUntilClose(name);
        } else if (name == "integer" || name == "real") {
            v.type_ = PlistValue::Type::kNumber;
            if (!selfClosing) v.number_ = std::strtod(textUntilClose(name).c_str(), nullptr);
        } else if (name == "dict") {
            v.type_ = PlistValue::Type::kDict;
            if (selfClosing) return v;
            std::string t;
            while (nextTag(t) && !failed_) {
                if (t == "/dict") return v;
                if (t != "key") { failed_ = true; break; }
                const std::string key = textUntilClose("key");
                if (!nextTag(t)) { failed_ = true; break; }
                v.dict_[key] = parseElement(t);
            }
            failed_ = true;
        } else if (name == "array") {
            v.type_ = PlistValue::Type::kArray;
            if (selfClosing) return v;
            std::string t;
            while (nextTag(t) && !failed_) {
                if (t == "/array") return v;
                v.array_.push_back(parseElement(t));
            }
            failed_ = true;
        } else {
            failed_ = true;
        }
        return v;
    }

public:
    bool failed_ = false;

private:
    const std::string& s_;
    std::size_t pos_ = 0;
};

double PlistValue::asNumber(double fallback) const {
    switch (type_) {
        case Type::kNumber: return number_;
        case Type::kBool: return bool_ ? 1 : 0;
        case Type::kString: {
            char* end = nullptr;
            const double v = std::strtod(string_.c_str(), &end);
            return end != string_.c_str() ? v : fallback;
        }
        default: return fallback;
    }
}

bool PlistValue::asBool(bool fallback) const {
    if (type_ == Type::kBool) return bool_;
    if (type_ == Type::kNumber) return number_ != 0;
    if (type_ == Type::kString) return string_ == "true" || string_ == "1";
    return fallback;
}

std::string PlistValue::asString() const {
    if (type_ == Type::kString) return string_;
    if (type_ == Type::kNumber) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", number_);
        return buf;
    }
    if (type_ == Type::kBool) return bool_ ? "true" : "false";
    return {};
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    static const PlistValue kEmpty;
    if (type_ != Type::kDict) return kEmpty;
    auto it = dict_.find(key);
    return it == dict_.end() ? kEmpty : it->second;
}

bool PlistValue::has(const std::string& key) const { return type_ == Type::kDict && dict_.count(key) > 0; }

PlistValue PlistValue::parse(const std::string& xml) {
    PlistParser parser(xml);
    PlistValue v = parser.parseDocument();
    if (parser.failed_) return {};
    return v;
}

Vec2 PlistValue::parsePoint(const std::string& text) {
    const auto n = numbersIn(text);
    return n.size() >= 2 ? Vec2{n[0], n[1]} : Vec2{};
}

Size PlistValue::parseSize(const std::string& text) {
    const auto n = numbersIn(text);
    return n.size() >= 2 ? Size{n[0], n[1]} : Size{};
}

Rect PlistValue::parseRect(const std::string& text) {
    const auto n = numbersIn(text);
    return n.size() >= 4 ? Rect{n[0], n[1], n[2], n[3]} : Rect{};
}

}  // namespace vexa
