// What receives typed text while the keyboard is attached (a text field).
#pragma once

#include <string>

namespace vexa {

class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    /// UTF-8 text the user typed (one or more characters).
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    /// The keyboard was closed from outside (another field attached, Enter pressed).
    virtual void didDetachWithIME() = 0;
};

}  // namespace vexa
