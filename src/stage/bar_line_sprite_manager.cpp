#include "stage/bar_line_sprite_manager.h"

namespace vexatune {

namespace {
vexa::RefPtr<BarLineSpriteManager>& instance() {
    static vexa::RefPtr<BarLineSpriteManager> shared;
    return shared;
}
}  // namespace

BarLineSpriteManager* BarLineSpriteManager::sharedInstance() {
    if (!instance()) instance() = vexa::makeRef<BarLineSpriteManager>();
    return instance().get();
}

void BarLineSpriteManager::purgeSharedInstance() { instance().reset(); }

bool BarLineSpriteManager::init() {
    pool_ = vexa::RefArray<BarLineSprite>::create();
    usingList_ = vexa::RefArray<BarLineSprite>::create();
    for (std::int32_t i = 0; i < kPoolSize; ++i) pool_->append(BarLineSprite::create());
    return true;
}

BarLineSprite* BarLineSpriteManager::getAvailableBarLine() {
    if (nextIndex_ >= static_cast<std::int32_t>(pool_->count())) nextIndex_ = 0;
    BarLineSprite* sprite = pool_->at(static_cast<std::size_t>(nextIndex_));
    if (sprite->getNoteModel() != nullptr) {
        auto fresh = BarLineSprite::create();
        pool_->append(fresh);
        sprite = fresh.get();
    } else {
        ++nextIndex_;
    }
    usingList_->append(sprite);
    return sprite;
}

void BarLineSpriteManager::removeFromUsingBarLineList(BarLineSprite* sprite) {
    usingList_->removeObject(sprite);
}

void BarLineSpriteManager::reset() {
    // Parked off screen, out of the stage that is left and letting go of their notes, so the next
    // play starts with every sprite free.
    for (const auto& sprite : *pool_) {
        sprite->removeFromParentAndCleanup(true);
        sprite->setPosition(2000, 2000);
        sprite->setNoteModel(nullptr);
    }
    usingList_->removeAll();
    nextIndex_ = 0;
}

}  // namespace vexatune
