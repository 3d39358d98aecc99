// A pressable picture: normal and pressed (and disabled) frames, an optional title, a touch area
// that may be larger than the picture, and callbacks when a touch begins, moves, ends or is cancelled.
#pragma once

#include <functional>
#include <string>

#include "engine/input/event_listener.h"
#include "engine/scene/focusable.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"

namespace vexa {

class Button : public Node, public Focusable {
public:
    enum class TextureResType { kLocal, kPlist };
    enum class TouchEventType { kBegan, kMoved, kEnded, kCanceled };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static RefPtr<Button> create() { return makeRef<Button>(); }
    /// Frames of loaded sprite sheets (kPlist) or picture files (kLocal); empty names show nothing.
    static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                 const std::string& disabled = "", TextureResType type = TextureResType::kPlist);
    bool init() override;
    const char* getTypeName() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::kPlist);
    /// Touches inside `size` (centred on the picture) press the button; the node takes this size.
    void setTouchAreaSize(const Size& size);
    const Size& getTouchAreaSize() const { return contentSize_; }
    /// The same as setTouchAreaSize: a button's size is the area it answers touches in.
    void setContentSize(const Size& size) override { setTouchAreaSize(size); }
    /// The normal picture's box in the button's own space (centred in the touch area); empty without one.
    Rect getPictureRect() const;

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& name);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    Label* getTitleLabel() const { return title_.get(); }

    /// Shows the pressed frame while true (a selected tab).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    /// Called when a touch that began on the button ends on it.
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    /// Touch point (design space) inside the touch area?
    bool hitTest(const Vec2& world) const;

    bool canTakeFocus() const override { return enabled_ && touchEnabled_ && isRunning() && isVisibleInTree(); }
    Rect getFocusRect() const override { return getWorldBoundingBox(); }
    /// Runs the click callback, as a tap that ends on the button does.
    void pressFromKeyboard() override;
    void onEnter() override;
    void onExit() override;
    std::string describeExtra() const override;

private:
    void layoutChildren();
    void updateState();
    RefPtr<Sprite> makeSprite(const std::string& name, TextureResType type);

    RefPtr<Sprite> normal_, pressed_, disabled_;
    RefPtr<Label> title_;
    std::string titleFont_ = "GillSans-SemiBold";
    float titleFontSize_ = 24;
    Color3B titleColor_ = Color3B::white();
    bool customArea_ = false;
    bool highlighted_ = false;
    bool pressedByTouch_ = false;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool swallow_ = true;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    RefPtr<EventListenerTouchOneByOne> listener_;
};

}  // namespace vexa
