// Keyboard navigation of one screen or overlay: added to a node, it moves a drawn focus ring between
// the focusable items under that node with the arrows (to the nearest item that way), presses the
// focused one with Enter or Space, and hands Escape to a back action. It takes the keys it uses from
// the listeners below it; while an overlay with a navigator of its own is shown inside its node, it
// stands aside (and hides its ring), so the topmost overlay's navigator is the one that answers.
#pragma once

#include <functional>

#include "engine/input/event_listener.h"
#include "engine/scene/focusable.h"
#include "engine/scene/node.h"

namespace vexa {

class FocusNavigator : public Node {
public:
    static constexpr float kRingWidth = 4;
    static constexpr int kZOrder = 100000;

    /// Adds a navigator to `scope`, above its other children.
    static RefPtr<FocusNavigator> attachTo(Node* scope);
    bool init() override { return true; }
    const char* getTypeName() const override { return "FocusNavigator"; }

    /// What Escape does here; without one Escape goes on to the listeners below.
    void setBackAction(std::function<void()> action) { back_ = std::move(action); }
    /// Asked first with every key (pressed or released); true takes the key (a row waiting for a key).
    void setKeyFilter(std::function<bool(KeyCode, bool pressed)> filter) { filter_ = std::move(filter); }
    /// The item Enter presses while nothing has the focus, and the first to get it.
    void setDefaultFocus(Node* item) { default_ = item; }

    /// The item with the focus, or null (none yet, or it left the screen).
    Node* getFocusedNode() const;
    void setFocus(Node* item, FocusDirection from = FocusDirection::kDown);
    /// Moves the focus as an arrow key does.
    void move(FocusDirection direction);
    /// Presses the focused item as Enter does; false when nothing has the focus.
    bool pressFocused();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    std::string describeExtra() const override;

    /// Another navigator is shown inside this one's node: that one has the keys.
    bool isOutranked() const;

private:
    bool onKey(KeyCode key, bool pressed);
    /// Every item under the scope that can take the focus now, in tree order (nested navigators'
    /// scopes left out).
    std::vector<Node*> candidates() const;
    Node* firstCandidate() const;

    RefPtr<EventListenerKeyboard> listener_;
    RefPtr<Node> focused_;
    RefPtr<Node> default_;
    std::function<void()> back_;
    std::function<bool(KeyCode, bool)> filter_;
};

}  // namespace vexa
