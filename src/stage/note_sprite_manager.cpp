#include "stage/note_sprite_manager.h"

namespace vexatune {

namespace {
vexa::RefPtr<NoteSpriteManager>& instance() {
    static vexa::RefPtr<NoteSpriteManager> shared;
    return shared;
}
}  // namespace

NoteSpriteManager* NoteSpriteManager::sharedInstance() {
    if (!instance()) instance() = vexa::makeRef<NoteSpriteManager>();
    return instance().get();
}

void NoteSpriteManager::purgeSharedInstance() { instance().reset(); }

bool NoteSpriteManager::init() {
    pool_ = vexa::RefArray<NoteSprite>::create();
    usingList_ = vexa::RefArray<NoteSprite>::create();
    for (std::int32_t i = 0; i < kPoolSize; ++i) pool_->append(NoteSprite::create());
    return true;
}

NoteSprite* NoteSpriteManager::getAvailableNote() {
    if (nextIndex_ >= static_cast<std::int32_t>(pool_->count())) nextIndex_ = 0;
    NoteSprite* sprite = pool_->at(static_cast<std::size_t>(nextIndex_));
    if (sprite->getNoteModel() != nullptr) {
        auto fresh = NoteSprite::create();
        pool_->append(fresh);
        sprite = fresh.get();
    } else {
        ++nextIndex_;
    }
    usingList_->append(sprite);
    return sprite;
}

void NoteSpriteManager::removeFromUsingNoteList(NoteSprite* sprite) {
    sprite->reset();
    usingList_->removeObject(sprite);
}

void NoteSpriteManager::reset() {
    // Parked off screen, out of the stage that is left and letting go of their notes, so the next
    // play starts with every sprite free.
    for (const auto& sprite : *pool_) {
        sprite->removeFromParentAndCleanup(true);
        sprite->setPosition(2000, 2000);
        sprite->reset();
        sprite->setNoteModel(nullptr);
    }
    usingList_->removeAll();
    nextIndex_ = 0;
}

}  // namespace vexatune
