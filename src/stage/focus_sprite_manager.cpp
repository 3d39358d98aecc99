#include "stage/focus_sprite_manager.h"

#include <string>

#include "stage/shared_manager.h"

namespace vexatune {

FocusSpriteManager* FocusSpriteManager::sharedInstance() { return SharedManager<FocusSpriteManager>::get(); }

void FocusSpriteManager::purgeSharedInstance() { SharedManager<FocusSpriteManager>::purge(); }

bool FocusSpriteManager::init() {
    sprites_ = vexa::StringDictionary<FocusSprite>::create();
    for (int id = 0; id < kTrackedIds; ++id) getSpriteByTouchId(id);
    return true;
}

FocusSprite* FocusSpriteManager::getSpriteByTouchId(int id) {
    const std::string key = std::to_string(id);
    if (FocusSprite* found = sprites_->objectForKey(key)) return found;
    auto made = FocusSprite::create();
    made->setTouchId(id);
    sprites_->setObject(key, made.get());
    return made.get();
}

void FocusSpriteManager::toPink() {
    if (!isBlue_) return;
    for (int id = 0; id < kTrackedIds; ++id) getSpriteByTouchId(id)->toPink();
    isBlue_ = false;
}

void FocusSpriteManager::toBlue() {
    if (isBlue_) return;
    for (int id = 0; id < kTrackedIds; ++id) getSpriteByTouchId(id)->toBlue();
    isBlue_ = true;
}

void FocusSpriteManager::hideAll() {
    for (int id = 0; id < kTrackedIds; ++id) getSpriteByTouchId(id)->hide();
}

bool FocusSpriteManager::isNoTouchEvent() {
    for (int id = 0; id < kTrackedIds; ++id)
        if (getSpriteByTouchId(id)->getParent() != nullptr) return false;
    return true;
}

}  // namespace vexatune
