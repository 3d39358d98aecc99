// The tree under a node as JSON, so a test or a person can see what is on screen without pixels.
#pragma once

#include <string>

namespace vexa {

class Node;

/// For each node: type, tag, name, world position (of its position point), size, visibility, opacity
/// (own and displayed), colour, the extras of its class (label text, sprite frame) and children.
std::string dumpNodeTree(const Node* node);

}  // namespace vexa
