#include "engine/scene/button.h"

#include "engine/scene/director.h"

namespace vexa {

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType type) {
    RefPtr<Button> b = create();
    b->loadTextures(normal, pressed, disabled, type);
    return b;
}

bool Button::init() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

RefPtr<Sprite> Button::makeSprite(const std::string& name, TextureResType type) {
    if (name.empty()) return nullptr;
    return type == TextureResType::kPlist ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    for (auto* s : {&normal_, &pressed_, &disabled_})
        if (*s) (*s)->removeFromParent();
    normal_ = makeSprite(normal, type);
    pressed_ = makeSprite(pressed, type);
    disabled_ = makeSprite(disabled, type);
    for (auto* s : {&normal_, &pressed_, &disabled_})
        if (*s) addChild(s->get(), -1);
    if (!customArea_ && normal_) Node::setContentSize(normal_->getContentSize());
    layoutChildren();
    updateState();
}

void Button::setTouchAreaSize(const Size& size) {
    customArea_ = true;
    Node::setContentSize(size);
    layoutChildren();
}

Rect Button::getPictureRect() const {
    if (!normal_) return {};
    const Size p = normal_->getContentSize();
    return {(contentSize_.width - p.width) / 2, (contentSize_.height - p.height) / 2, p.width, p.height};
}

void Button::layoutChildren() {
    const Vec2 centre{contentSize_.width / 2, contentSize_.height / 2};
    for (auto* s : {&normal_, &pressed_, &disabled_})
        if (*s) (*s)->setPosition(centre);
    if (title_) title_->setPosition(centre);
}

void Button::updateState() {
    const bool showPressed = (highlighted_ || pressedByTouch_) && pressed_;
    const bool showDisabled = !enabled_ && disabled_;
    if (normal_) normal_->setVisible(!showPressed && !showDisabled);
    if (pressed_) pressed_->setVisible(showPressed && !showDisabled);
    if (disabled_) disabled_->setVisible(showDisabled);
}

void Button::setTitleText(const std::string& text) {
    if (!title_) {
        title_ = Label::createWithSystemFont(text, titleFont_, titleFontSize_);
        title_->setColor(titleColor_);
        addChild(title_.get(), 1);
        layoutChildren();
    } else {
        title_->setString(text);
    }
}

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& name) {
    titleFont_ = name;
    if (title_) title_->setSystemFontName(name);
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (title_) title_->setSystemFontSize(size);
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (title_) title_->setColor(color);
}

void Button::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateState();
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    updateState();
}

void Button::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool Button::hitTest(const Vec2& world) const {
    const Vec2 local = convertToNodeSpace(world);
    return Rect{0, 0, contentSize_.width, contentSize_.height}.containsPoint(local);
}

void Button::pressFromKeyboard() {
    if (!enabled_ || !touchEnabled_) return;
    RefPtr<Button> keep(this);
    auto touch = touchCallback_;
    auto click = clickCallback_;
    if (touch) touch(this, TouchEventType::kBegan);
    if (touch) touch(this, TouchEventType::kEnded);
    if (click) click(this);
}

void Button::onEnter() {
    Node::onEnter();
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || !touchEnabled_ || !isVisibleInTree() || !hitTest(t->location)) return false;
        RefPtr<Button> keep(this);
        pressedByTouch_ = true;
        updateState();
        if (touchCallback_) touchCallback_(this, TouchEventType::kBegan);
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        RefPtr<Button> keep(this);
        pressedByTouch_ = hitTest(t->location);
        updateState();
        if (touchCallback_) touchCallback_(this, TouchEventType::kMoved);
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        RefPtr<Button> keep(this);
        const bool inside = hitTest(t->location);
        pressedByTouch_ = false;
        updateState();
        if (inside) {
            if (touchCallback_) touchCallback_(this, TouchEventType::kEnded);
            if (clickCallback_) clickCallback_(this);
        } else if (touchCallback_) {
            touchCallback_(this, TouchEventType::kCanceled);
        }
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        RefPtr<Button> keep(this);
        pressedByTouch_ = false;
        updateState();
        if (touchCallback_) touchCallback_(this, TouchEventType::kCanceled);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Button::onExit() {
    pressedByTouch_ = false;
    updateState();
    Node::onExit();
}

std::string Button::describeExtra() const {
    std::string s = ",\"highlighted\":";
    s += highlighted_ ? "true" : "false";
    if (normal_) s += ",\"frame\":\"" + normal_->getSpriteFrameName() + "\"";
    return s;
}

}  // namespace vexa
