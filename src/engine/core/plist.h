// Reads XML property lists (sprite sheets, particle definitions) into a small value tree; the XML
// itself is parsed by pugixml.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace vexa {

class PlistValue {
public:
    enum class Type { kNone, kString, kNumber, kBool, kDict, kArray };

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::kDict; }

    /// Numbers, booleans and numeric strings as a number; `fallback` for anything else. Always finite
    /// and within +-1e30, so it converts to float (and, once clamped further, to int) safely.
    double asNumber(double fallback = 0) const;
    bool asBool(bool fallback = false) const;
    /// Strings as they are; numbers in their shortest form.
    std::string asString() const;

    /// The member `key` of a dictionary; a shared empty value when absent or not a dictionary.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    const std::map<std::string, PlistValue>& dict() const { return dict_; }
    const std::vector<PlistValue>& array() const { return array_; }

    /// Parses a whole plist document; a value of type kNone when the text is not one or nests more
    /// than 64 levels deep.
    static PlistValue parse(const std::string& xml);

    /// "{1,2}" as a point; "{{x,y},{w,h}}" as a rectangle. Each number is held within +-65536.
    static Vec2 parsePoint(const std::string& text);
    static Size parseSize(const std::string& text);
    static Rect parseRect(const std::string& text);

private:
    friend class PlistParser;
    Type type_ = Type::kNone;
    std::string string_;
    double number_ = 0;
    bool bool_ = false;
    std::map<std::string, PlistValue> dict_;
    std::vector<PlistValue> array_;
};

}  // namespace vexa
