// Timed steps that drive a program from a file of JSON lines: touches, keys, screenshots, scene
// dumps and quitting, each applied on the first frame whose time reaches its "t" (seconds).
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace vexa {

class Backend;

struct ScriptStep {
    enum class Kind { kTouch, kKey, kScreenshot, kDump, kQuit };
    int line = 0;
    double timeSec = 0;
    Kind kind = Kind::kQuit;
    TouchPhase phase = TouchPhase::kBegan;
    int touchId = 0;
    Vec2 location;
    KeyCode key = KeyCode::kNone;
    bool keyPress = true, keyRelease = true;
    std::string path;
    bool done = false;
};

class InputScript {
public:
    /// Parses the whole text; on the first bad line returns false with `error` as "line N: why".
    bool parse(const std::string& text, std::string& error);
    const std::vector<ScriptStep>& steps() const { return steps_; }

    /// Input steps due by `timeSec` go to the director's dispatcher (call before the frame's logic).
    void applyInput(double timeSec);
    /// Screenshot, dump and quit steps due by `timeSec` (call after the frame is drawn). Failures to
    /// write are logged; a quit ends the director's loop.
    void applyOutput(double timeSec, Backend& backend);
    bool finished() const;

    /// "back", "menu", "enter", "space", "backspace", a letter or a digit.
    static KeyCode keyCodeForName(const std::string& name);

private:
    std::vector<ScriptStep> steps_;
};

}  // namespace vexa
