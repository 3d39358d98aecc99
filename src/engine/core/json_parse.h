// Parsing JSON that comes from outside the program (resource files, scripts, cache files, answers
// of a service): strict, without recursion, and with a bound on nesting, so no text can run the
// stack out however deep it nests.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

namespace vexa {

/// Deeper than any text of ours nests (a chart file nests 3 levels, a song list 4).
inline constexpr int kMaxJsonDepth = 64;

/// True when no array or object in `text` opens more than `maxDepth` levels deep. Brackets inside
/// strings do not count; the text need not be valid JSON.
bool jsonNestingWithin(std::string_view text, int maxDepth);

/// Parses `text` into `doc` with the default strict flags, iteratively. A text nested deeper than
/// `maxDepth` is refused as one that does not parse: the result is false and `doc.HasParseError()`
/// is true, just as for a syntax error.
template <class Document>
bool parseJson(Document& doc, std::string_view text, int maxDepth = kMaxJsonDepth) {
    if (!jsonNestingWithin(text, maxDepth)) {
        doc.Parse("", 0);  // leaves the document empty and marked as failed
        return false;
    }
    doc.template Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !doc.HasParseError();
}

}  // namespace vexa
