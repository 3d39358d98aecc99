// A group of menu items that takes the touches on them (swallowing) and activates the item a touch
// ends on. It starts full-screen, at the centre of the visible area.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/input/event_listener.h"
#include "engine/scene/menu_item.h"

namespace vexa {

class Menu : public Node {
public:
    static RefPtr<Menu> create() { return createWithArray({}); }
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items) {
        return createWithArray(std::vector<RefPtr<MenuItem>>(items));
    }
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);
    bool initWithArray(const std::vector<RefPtr<MenuItem>>& items);
    const char* getTypeName() const override { return "Menu"; }

    /// Stacks the items top to bottom around the menu's origin, `padding` apart.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;

private:
    MenuItem* itemForTouch(const Touch* touch) const;
    RefPtr<EventListenerTouchOneByOne> listener_;
    RefPtr<MenuItem> selected_;
    bool enabled_ = true;
    bool tracking_ = false;
};

}  // namespace vexa
