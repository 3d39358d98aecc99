// How desktop input becomes touches: the mouse is touch 0, each lane key presses a touch of its own
// (1 to 4) at a point the game can set, and touch-screen fingers take the lowest free ids after
// those. No key is bound until the game binds some (on its play screen only): elsewhere every key
// reaches the keyboard listeners.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"

namespace vexa {

class DesktopTouchMap {
public:
    static constexpr int kMouseTouchId = 0;
    static constexpr int kFirstKeyTouchId = 1;
    static constexpr int kFirstFingerTouchId = 5;

    struct KeyTouch {
        int touchId;
        Vec2 point;
    };

    static DesktopTouchMap* getInstance();

    static constexpr std::array<KeyCode, 4> kDefaultLaneKeys{KeyCode::kD, KeyCode::kF, KeyCode::kJ, KeyCode::kK};

    /// `keys` (D F J K unless told) at the centres of four equal lanes across `visibleSize`, at
    /// height `y`, pressing touches 1 to 4; other bindings go.
    void resetToLanes(const Size& visibleSize, float y, const std::array<KeyCode, 4>& keys = kDefaultLaneKeys);
    /// Unbinds every key.
    void clearKeyTouches() { keys_.clear(); }
    /// The binding that presses touch `touchId`, if a key does.
    std::optional<KeyTouch> keyTouchForId(int touchId) const;
    /// Binds `key` to press touch `touchId` at `point` (design space).
    void setKeyTouch(KeyCode key, int touchId, const Vec2& point);
    void setKeyPoint(KeyCode key, const Vec2& point);
    void removeKeyTouch(KeyCode key);
    std::optional<KeyTouch> keyTouch(KeyCode key) const;

    /// The touch id of a new finger: the lowest free one from kFirstFingerTouchId.
    int fingerDown(std::int64_t fingerId);
    /// The id given at fingerDown, or -1.
    int fingerTouchId(std::int64_t fingerId) const;
    /// Frees the finger's id; returns it (or -1).
    int fingerUp(std::int64_t fingerId);

private:
    std::map<KeyCode, KeyTouch> keys_;
    std::map<std::int64_t, int> fingers_;
};

}  // namespace vexa
