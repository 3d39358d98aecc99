// How desktop input becomes touches: the mouse is touch 0, each lane key presses a touch of its own
// (D F J K: 1 to 4) at a point the game can set, and touch-screen fingers take the lowest free ids
// after those.
#pragma once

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

    static DesktopTouchMap* getInstance();

    /// D F J K at the centres of four equal lanes across `visibleSize`, at height `y`.
    void resetToLanes(const Size& visibleSize, float y);
    /// Binds `key` to press touch `touchId` at `point` (design space).
    void setKeyTouch(KeyCode key, int touchId, const Vec2& point);
    void setKeyPoint(KeyCode key, const Vec2& point);
    void removeKeyTouch(KeyCode key);
    struct KeyTouch {
        int touchId;
        Vec2 point;
    };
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
