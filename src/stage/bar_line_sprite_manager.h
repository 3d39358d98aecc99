// The pool of bar-line sprites: all made at once on first use and handed out in turn, so a play never
// creates a node. The in-use list is what the stage moves and judges each frame.
#pragma once

#include <cstdint>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "stage/bar_line_sprite.h"
#include "stage/sprite_pool.h"

namespace vexatune {

class BarLineSpriteManager : public vexa::Ref {
public:
    static constexpr std::int32_t kPoolSize = 1000;

    /// Creates the pool on first use.
    static BarLineSpriteManager* sharedInstance();
    static void purgeSharedInstance();

    ~BarLineSpriteManager() override = default;
    bool init();
    /// The next pooled sprite in turn, appended to the in-use list. Should the sprite in turn still
    /// hold an entry (more than kPoolSize on screen), a new sprite joins the pool instead, so a sprite
    /// on screen is never handed out twice.
    BarLineSprite* getAvailableBarLine();
    /// Takes the sprite off the in-use list.
    void removeFromUsingBarLineList(BarLineSprite* sprite);
    vexa::RefArray<BarLineSprite>* getUsingBarLineList() { return pool_.inUse(); }
    std::int32_t getNextIndex() { return pool_.nextIndex(); }
    /// Every pooled sprite parked off screen at (2000, 2000), nothing in use, next index 0.
    void reset();
    std::size_t getPoolSize() const { return pool_.size(); }

private:
    SpritePool<BarLineSprite> pool_;
};

}  // namespace vexatune
