// Timed steps that drive a program from a file of JSON lines: touches, keys, going to the
// background and back, a file handed in (as if dropped on the window), screenshots, scene dumps and
// quitting. A step is due on the first frame whose time reaches its "t" (seconds since the
// loop started) or, with "play_t", whose play time reaches it (the program says what play time is,
// so the engine needs no idea of a song). Touches and keys carry the moment their step was due
// (Event::getTimeMs), not the frame's, so a script times input finer than a frame.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace vexa {

class Backend;

struct ScriptStep {
    enum class Kind { kTouch, kKey, kText, kBackground, kForeground, kDrop, kScreenshot, kDump, kQuit };
    /// Which clock timeSec is on: the loop's, or the program's play time.
    enum class Clock { kLoop, kPlay };
    int line = 0;
    double timeSec = 0;
    Clock clock = Clock::kLoop;
    Kind kind = Kind::kQuit;
    TouchPhase phase = TouchPhase::kBegan;
    int touchId = 0;
    /// Where the touch is; unset for an "ended"/"cancelled" that lifts the finger where it is.
    std::optional<Vec2> location;
    /// A touch given by lane (0..3) instead of x/y: the lane key's point of DesktopTouchMap.
    int lane = -1;
    KeyCode key = KeyCode::kNone;
    bool keyPress = true, keyRelease = true;
    /// The file of a screenshot, dump or drop step.
    std::string path;
    /// What a text step types into the field that has the keyboard.
    std::string text;
    bool done = false;
};

class InputScript {
public:
    /// Seconds of play time now, or nothing while no play runs (then "play_t" steps wait).
    using PlayTimeSource = std::function<std::optional<double>()>;

    /// Parses the whole text; on the first bad line returns false with `error` as "line N: why".
    bool parse(const std::string& text, std::string& error);
    const std::vector<ScriptStep>& steps() const { return steps_; }
    /// Adds a step made by the program itself (a command-line screenshot, say), in time order.
    void addStep(const ScriptStep& step);

    void setPlayTimeSource(PlayTimeSource source) { playTime_ = std::move(source); }

    /// Input steps due by `timeSec` go to the director's dispatcher, and background, foreground and
    /// drop steps to the director's application calls (call before the frame's logic).
    /// A key that DesktopTouchMap binds to a lane touch presses and lifts that touch, as the
    /// window's keyboard does.
    void applyInput(double timeSec);
    /// True when a screenshot or dump step is due by `timeSec` (call after the frame's logic): the
    /// frame must then be drawn.
    bool outputDue(double timeSec) const;
    /// Screenshot, dump and quit steps due by `timeSec` (call after the frame is drawn). Failures to
    /// write are logged; a quit ends the director's loop.
    void applyOutput(double timeSec, Backend& backend);
    bool finished() const;

    /// "back", "menu", "enter", "space", "backspace", "tab", "up", "down", "left", "right", "alt",
    /// "f11", a letter or a digit.
    static KeyCode keyCodeForName(const std::string& name);
    /// The point a touch on `lane` (0..3) goes to: the point of the key bound to that lane.
    static Vec2 lanePoint(int lane);

private:
    bool isDue(const ScriptStep& step, double loopTimeSec, const std::optional<double>& playTimeSec) const;
    void applyTouch(const ScriptStep& step, double atMs);
    /// The engine-clock milliseconds at which `step` was due, from how far its clock has passed it.
    double dueTimeMs(const ScriptStep& step, double loopTimeSec, const std::optional<double>& playTimeSec) const;

    std::vector<ScriptStep> steps_;
    PlayTimeSource playTime_;
    /// Where each scripted touch id was last put, for a lift without a location.
    std::map<int, Vec2> touchLocations_;
};

}  // namespace vexa
