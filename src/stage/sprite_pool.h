// A pool of sprites made at once and handed out in turn, with the list of those in use: the note and
// bar-line pools are both this, so a play never creates a node while pool sprites are free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"

namespace vexatune {

/// `Sprite` needs create() and getNoteModel(): a sprite still holding a note is in use.
template <class Sprite>
class SpritePool {
public:
    /// `size` fresh sprites, nothing in use, next index 0.
    void fill(std::int32_t size) {
        pool_ = vexa::RefArray<Sprite>::create();
        usingList_ = vexa::RefArray<Sprite>::create();
        nextIndex_ = 0;
        for (std::int32_t i = 0; i < size; ++i) pool_->append(Sprite::create());
    }

    /// The next pooled sprite in turn, appended to the in-use list. Should the sprite in turn still
    /// hold a note, a new sprite joins the pool instead (the index stays), so a sprite on screen is
    /// never handed out twice.
    Sprite* take() {
        if (nextIndex_ >= static_cast<std::int32_t>(pool_->count())) nextIndex_ = 0;
        Sprite* sprite = pool_->at(static_cast<std::size_t>(nextIndex_));
        if (sprite->getNoteModel() != nullptr) {
            auto fresh = Sprite::create();
            pool_->append(fresh);
            sprite = fresh.get();
        } else {
            ++nextIndex_;
        }
        usingList_->append(sprite);
        return sprite;
    }

    void release(Sprite* sprite) { usingList_->removeObject(sprite); }

    /// Calls `park` on every pooled sprite, then empties the in-use list and starts again at index 0.
    template <class Park>
    void parkAll(Park park) {
        for (const auto& sprite : *pool_) park(sprite.get());
        usingList_->removeAll();
        nextIndex_ = 0;
    }

    vexa::RefArray<Sprite>* inUse() const { return usingList_.get(); }
    std::int32_t nextIndex() const { return nextIndex_; }
    std::size_t size() const { return pool_->count(); }

private:
    vexa::RefPtr<vexa::RefArray<Sprite>> pool_;
    vexa::RefPtr<vexa::RefArray<Sprite>> usingList_;
    std::int32_t nextIndex_ = 0;
};

}  // namespace vexatune
