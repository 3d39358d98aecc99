#include "stage/focus_sprite.h"

#include "engine/actions/actions.h"
#include "engine/scene/sprite_frame_cache.h"

namespace vexatune {

bool FocusSprite::init() {
    if (!vexa::Sprite::init()) return false;
    vexa::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/common.plist");
    setAnchorPoint({0.5f, 0.5f});
    blue_ = vexa::Sprite::createWithSpriteFrameName("icon-focus.png");
    pink_ = vexa::Sprite::createWithSpriteFrameName("icon-focus-pink.png");
    for (vexa::Sprite* child : {blue_.get(), pink_.get()}) {
        child->setAnchorPoint({0.5f, 0.5f});
        // The marker has no size of its own, so the centre of its size is its origin.
        child->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(child);
    }
    pink_->setVisible(false);
    return true;
}

void FocusSprite::toPink() {
    blue_->setVisible(false);
    pink_->setVisible(true);
}

void FocusSprite::toBlue() {
    blue_->setVisible(true);
    pink_->setVisible(false);
}

void FocusSprite::hide() { removeFromParentAndCleanup(true); }

void FocusSprite::onEnter() {
    vexa::Sprite::onEnter();
    runAction(vexa::RepeatForever::create(
        vexa::Sequence::create({vexa::ScaleTo::create(0.1f, 1.1f), vexa::ScaleTo::create(0.1f, 0.9f)})));
}

void FocusSprite::onExit() {
    stopAllActions();
    vexa::Sprite::onExit();
}

}  // namespace vexatune
