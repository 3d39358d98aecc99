// Something a menu can activate: an invisible area of a given size, or a text item.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/focusable.h"
#include "engine/scene/node.h"

namespace vexa {

class Label;

class MenuItem : public Node, public Focusable {
public:
    using Callback = std::function<void(Ref* sender)>;

    /// An invisible item; give it a size with setContentSize and children to show.
    static RefPtr<MenuItem> create(Callback callback = nullptr);
    bool init() override;
    const char* getTypeName() const override { return "MenuItem"; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    /// Runs the callback (if the item is enabled).
    virtual void activate();
    /// The touch is on the item (it may still slide off).
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

    bool canTakeFocus() const override { return enabled_ && isRunning() && isVisibleInTree(); }
    Rect getFocusRect() const override;
    void pressFromKeyboard() override { activate(); }

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

/// A label that acts as an item: it grows while pressed and greys out when disabled.
class MenuItemLabel : public MenuItem {
public:
    static RefPtr<MenuItemLabel> create(Label* label, Callback callback = nullptr);
    template <class T>
    static RefPtr<MenuItemLabel> create(const RefPtr<T>& label, Callback callback = nullptr) {
        return create(static_cast<Label*>(label.get()), std::move(callback));
    }
    /// A text item in the system font.
    static RefPtr<MenuItemLabel> createWithText(const std::string& text, const std::string& fontName, float fontSize,
                                                Callback callback = nullptr);
    bool initWithLabel(Label* label, Callback callback);
    const char* getTypeName() const override { return "MenuItemLabel"; }

    Label* getLabel() const { return label_; }
    void setString(const std::string& text);
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }

private:
    Label* label_ = nullptr;  // a child
    float originalScale_ = 1;
    Color3B colorBackup_ = Color3B::white();
    Color3B disabledColor_{126, 126, 126};
};

}  // namespace vexa
