// The keys that tap the four lanes: which keys may be bound, how a set of four is stored ("DFJK"),
// and how a key is shown to the player.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/input/key_code.h"

namespace vexatune {

class LaneKeyBinding {
public:
    using Keys = std::array<vexa::KeyCode, 4>;
    static constexpr Keys kDefaultKeys{vexa::KeyCode::kD, vexa::KeyCode::kF, vexa::KeyCode::kJ, vexa::KeyCode::kK};

    /// Letters and digits: the keys that play no other part on any screen.
    static bool isBindable(vexa::KeyCode key);
    /// "D", "7"; empty for a key that cannot be bound.
    static std::string nameOf(vexa::KeyCode key);
    /// Four different bindable keys from four characters, lane 0 first; anything else (a damaged or
    /// foreign value) gives the default keys.
    static Keys fromText(const std::string& text);
    static std::string toText(const Keys& keys);
    /// `keys` with `lane` bound to `key`, or nothing when `key` cannot be bound or another lane has
    /// it already. Binding a lane to its own key again is allowed.
    static std::optional<Keys> rebind(const Keys& keys, int lane, vexa::KeyCode key);
};

}  // namespace vexatune
