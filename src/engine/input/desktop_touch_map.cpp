#include "engine/input/desktop_touch_map.h"

#include <set>

namespace vexa {

DesktopTouchMap* DesktopTouchMap::getInstance() {
    static DesktopTouchMap* instance = new DesktopTouchMap();
    return instance;
}

void DesktopTouchMap::resetToLanes(const Size& visibleSize, float y, const std::array<KeyCode, 4>& keys) {
    keys_.clear();
    const float laneWidth = visibleSize.width / 4;
    for (int i = 0; i < 4; ++i) keys_[keys[i]] = {kFirstKeyTouchId + i, {laneWidth * (float(i) + 0.5f), y}};
}

std::optional<DesktopTouchMap::KeyTouch> DesktopTouchMap::keyTouchForId(int touchId) const {
    for (const auto& [key, touch] : keys_)
        if (touch.touchId == touchId) return touch;
    return std::nullopt;
}

void DesktopTouchMap::setKeyTouch(KeyCode key, int touchId, const Vec2& point) { keys_[key] = {touchId, point}; }

void DesktopTouchMap::setKeyPoint(KeyCode key, const Vec2& point) {
    auto it = keys_.find(key);
    if (it != keys_.end()) it->second.point = point;
}

void DesktopTouchMap::removeKeyTouch(KeyCode key) { keys_.erase(key); }

std::optional<DesktopTouchMap::KeyTouch> DesktopTouchMap::keyTouch(KeyCode key) const {
    auto it = keys_.find(key);
    if (it == keys_.end()) return std::nullopt;
    return it->second;
}

int DesktopTouchMap::fingerDown(std::int64_t fingerId) {
    if (int existing = fingerTouchId(fingerId); existing >= 0) return existing;
    std::set<int> used;
    for (const auto& [f, id] : fingers_) used.insert(id);
    int id = kFirstFingerTouchId;
    while (used.count(id)) ++id;
    fingers_[fingerId] = id;
    return id;
}

int DesktopTouchMap::fingerTouchId(std::int64_t fingerId) const {
    auto it = fingers_.find(fingerId);
    return it == fingers_.end() ? -1 : it->second;
}

int DesktopTouchMap::fingerUp(std::int64_t fingerId) {
    auto it = fingers_.find(fingerId);
    if (it == fingers_.end()) return -1;
    const int id = it->second;
    fingers_.erase(it);
    return id;
}

}  // namespace vexa
