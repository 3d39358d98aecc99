// The backdrop the menu scenes share: a plain sprite in the background colour, the cover art over
// it in the cover colour, the colour theme's animations on both, and the drifting stars on top.
#pragma once

#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace vexatune {

/// Adds the backdrop to `parent`, filling the visible area, in the colours given (the scenes that
/// follow the theme pass its colours; the result scene has fixed ones).
void addThemedBackdrop(vexa::Node* parent, vexa::Color3B background, vexa::Color3B cover);

/// The same in the current colour set's colours.
void addThemedBackdrop(vexa::Node* parent);

}  // namespace vexatune
