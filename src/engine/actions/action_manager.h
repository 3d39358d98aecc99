// Steps every running action once per frame; owned by the director.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/action.h"
#include "engine/scene/node.h"

namespace vexa {

class ActionManager {
public:
    /// The target is retained while it has actions; removing it with clean-up stops them.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    /// Every action still running, of all targets.
    std::size_t getNumberOfRunningActions() const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dtSec);

private:
    struct Entry {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // null slots are removed after the frame
        bool paused = false;
    };
    Entry* find(const Node* target);
    const Entry* find(const Node* target) const;
    void compact();

    std::vector<Entry> entries_;
    int updating_ = 0;
};

}  // namespace vexa
