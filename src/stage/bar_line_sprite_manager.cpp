#include "stage/bar_line_sprite_manager.h"

#include "stage/shared_manager.h"

namespace vexatune {

BarLineSpriteManager* BarLineSpriteManager::sharedInstance() { return SharedManager<BarLineSpriteManager>::get(); }

void BarLineSpriteManager::purgeSharedInstance() { SharedManager<BarLineSpriteManager>::purge(); }

bool BarLineSpriteManager::init() {
    pool_.fill(kPoolSize);
    return true;
}

BarLineSprite* BarLineSpriteManager::getAvailableBarLine() { return pool_.take(); }

void BarLineSpriteManager::removeFromUsingBarLineList(BarLineSprite* sprite) { pool_.release(sprite); }

void BarLineSpriteManager::reset() {
    // Parked off screen, out of the stage that is left and letting go of their notes, so the next
    // play starts with every sprite free.
    pool_.parkAll([](BarLineSprite* sprite) {
        sprite->removeFromParentAndCleanup(true);
        sprite->setPosition(2000, 2000);
        sprite->setNoteModel(nullptr);
    });
}

}  // namespace vexatune
