#include "stage/note_sprite_manager.h"

#include "stage/shared_manager.h"

namespace vexatune {

NoteSpriteManager* NoteSpriteManager::sharedInstance() { return SharedManager<NoteSpriteManager>::get(); }

void NoteSpriteManager::purgeSharedInstance() { SharedManager<NoteSpriteManager>::purge(); }

bool NoteSpriteManager::init() {
    pool_.fill(kPoolSize);
    return true;
}

NoteSprite* NoteSpriteManager::getAvailableNote() { return pool_.take(); }

void NoteSpriteManager::removeFromUsingNoteList(NoteSprite* sprite) {
    sprite->reset();
    pool_.release(sprite);
}

void NoteSpriteManager::reset() {
    // Parked off screen, out of the stage that is left and letting go of their notes, so the next
    // play starts with every sprite free.
    pool_.parkAll([](NoteSprite* sprite) {
        sprite->removeFromParentAndCleanup(true);
        sprite->setPosition(2000, 2000);
        sprite->reset();
        sprite->setNoteModel(nullptr);
    });
}

}  // namespace vexatune
