#include "scenes/result_scene.h"

#include <string>

#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"
#include "game/game_data_manager.h"
#include "scenes/color_manager.h"
#include "stage/star_layer.h"

namespace vexatune {

namespace {
constexpr char kFont[] = "GillSans-SemiBold";
}

bool ResultScene::init() {
    if (!vexa::Scene::init()) return false;
    vexa::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/common.plist");
    const vexa::Size v = vexa::Director::getInstance()->getVisibleSize();
    const vexa::Vec2 centre{v.width / 2, v.height / 2};
    ColorManager* colors = ColorManager::sharedInstance();

    auto background = vexa::Sprite::createWithRect(v, colors->getCurrentColorSet()->getBackgroundColor());
    background->setPosition(centre);
    addChild(background.get());
    background->runAction(colors->getAnimationSet()->getBackgroundAnimation());
    auto cover = vexa::Sprite::createWithSpriteFrameName("layer-cover2.png");
    cover->setPosition(centre);
    cover->setContentSize(v);
    cover->setColor(colors->getCurrentColorSet()->getCoverColor());
    addChild(cover.get());
    cover->runAction(colors->getAnimationSet()->getCoverAnimation());
    addChild(StarLayer::create().get());

    GameDataManager* game = GameDataManager::sharedInstance();
    const bool gameOver = game->getEnergy() <= 0;
    auto title = vexa::Label::createWithSystemFont(gameOver ? "GAME OVER" : "RESULT", kFont, 60);
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition(v.width / 2, v.height - 160);
    addChild(title.get());

    rankLabel_ = vexa::Label::createWithSystemFont(game->getGameRankString(), kFont, 220);
    rankLabel_->setAnchorPoint({0.5f, 0.5f});
    rankLabel_->setPosition(v.width / 2, v.height - 380);
    rankLabel_->setName("rank");
    addChild(rankLabel_.get());

    struct Row {
        const char* name;
        int value;
    };
    const Row rows[] = {{"PERFECT", game->getPerfectCount()}, {"GREAT", game->getGreatCount()},
                        {"GOOD", game->getGoodCount()},       {"MISS", game->getMissCount()},
                        {"MAX COMBO", game->getMaxComboCount()}, {"SCORE", game->getScore()}};
    float y = v.height - 600;
    for (const Row& row : rows) {
        auto name = vexa::Label::createWithSystemFont(row.name, kFont, 40);
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(120, y);
        addChild(name.get());
        auto value = vexa::Label::createWithSystemFont(std::to_string(row.value), kFont, 40);
        value->setAnchorPoint({1, 0.5f});
        value->setPosition(v.width - 120, y);
        value->setName(row.name);
        addChild(value.get());
        y -= 64;
    }
    return true;
}

}  // namespace vexatune
