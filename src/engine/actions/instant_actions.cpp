#include "engine/actions/instant_actions.h"

#include "engine/scene/node.h"

namespace vexa {

void RemoveSelf::execute() {
    RefPtr<Node> keep(target_);
    target_->removeFromParentAndCleanup(true);
}

void Show::execute() { target_->setVisible(true); }
void Hide::execute() { target_->setVisible(false); }

}  // namespace vexa
