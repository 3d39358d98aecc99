#include "scenes/song_list_stand_in_scene.h"

#include "analysis/music_lib_manager.h"
#include "engine/scene/director.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "scenes/color_manager.h"
#include "services/platform_manager.h"
#include "stage/star_layer.h"

namespace vexatune {

vexa::RefPtr<SongListStandInScene> SongListStandInScene::createBackdrop() {
    vexa::RefPtr<SongListStandInScene> scene = create();
    if (scene)
        if (vexa::Node* title = scene->getChildByName("title")) title->removeFromParentAndCleanup(true);
    return scene;
}

bool SongListStandInScene::init() {
    if (!vexa::Scene::init()) return false;
    const vexa::Size v = vexa::Director::getInstance()->getVisibleSize();
    ColorManager* colors = ColorManager::sharedInstance();
    auto background = vexa::Sprite::createWithRect(v, colors->getCurrentColorSet()->getBackgroundColor());
    background->setPosition(v.width / 2, v.height / 2);
    addChild(background.get());
    addChild(StarLayer::create().get());
    auto title = vexa::Label::createWithSystemFont("SELECT MUSIC", "GillSans-SemiBold", 60);
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition(v.width / 2, v.height / 2);
    title->setName("title");
    addChild(title.get());
    PlatformManager::sharedInstance()->logScreen("SelectMusicScene");
    MusicLibManager::sharedInstance()->playSelectedSong();
    return true;
}

}  // namespace vexatune
