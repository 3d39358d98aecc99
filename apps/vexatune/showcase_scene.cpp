/*
 * Builds a demonstration screen once in init and then leaves it to run on its own: nearly all
 * movement comes from repeating actions attached to the nodes, with no per-frame code here.
 * Positions are worked out from the visible size, and the z-order passed to addChild puts the
 * backdrop at 0, stars at 1, the exhibits at 2, controls at 3 and touch markers at 10. Entering
 * the scene starts the music and registers the touch and key listeners, which find their markers
 * again by tag.
 */
#include "showcase_scene.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/input/event_listener.h"
#include "engine/scene/button.h"
#include "engine/scene/director.h"
#include "engine/scene/label.h"
#include "engine/scene/layer_color.h"
#include "engine/scene/menu.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame_cache.h"

namespace vexatune {

using namespace vexa;

namespace {
constexpr const char* kFont = "GillSans-SemiBold";
// A finger's marker is tagged with this base plus the touch id, so touch 2 owns tag 5002. Other
// children of the scene must keep clear of the tags from 5000 up, or a touch could move or remove
// them.
constexpr int kTouchMarkerTagBase = 5000;
}  // namespace

bool ShowcaseScene::init() {
    if (!Scene::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    const float w = vs.width, h = vs.height;
    // The sheet has to be loaded before the sprites below are created, since they look up their
    // frames by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/common.plist");

    addChild(LayerColor::create({34, 41, 72, 255}).get());
    if (auto cover = Sprite::createWithSpriteFrameName("layer-cover2.png")) {
        cover->setPosition(w / 2, h / 2);
        cover->setContentSize(vs);
        cover->setColor({52, 90, 166});
        // The second tint ends on the colour set just above, so the six-second loop repeats
        // without a visible jump.
        cover->runAction(RepeatForever::create(Sequence::create({TintTo::create(3, 180, 50, 146), TintTo::create(3, 52, 90, 166)})));
        addChild(cover.get());
    }
    if (auto stars = ParticleSystem::create("particles/stars-star.plist")) {
        stars->setPosition(w / 2, h / 2);
        addChild(stars.get(), 1);
    }

    // Text: the interface font, a line that needs the fallback font, a wrapped box, a bitmap font.
    auto title = Label::createWithSystemFont("VEXATUNE ENGINE", kFont, 56);
    title->setPosition(w / 2, h - 80);
    addChild(title.get(), 2);
    auto cjk = Label::createWithSystemFont("한국어 · 日本語 · 中文", kFont, 36);
    cjk->setPosition(w / 2, h - 150);
    cjk->setColor({255, 220, 120});
    addChild(cjk.get(), 2);
    auto wrapped = Label::createWithSystemFont("Sprites, labels, actions, particles, buttons and menus, all drawn by our own engine.",
                                               kFont, 26, {w - 120, 0}, TextHAlignment::kCenter);
    // Anchored at its top edge, so the box hangs down from the given height however many lines the
    // text wraps to.
    wrapped->setAnchorPoint({0.5f, 1.0f});
    wrapped->setPosition(w / 2, h - 185);
    addChild(wrapped.get(), 2);
    if (auto combo = Label::createWithBMFont("fonts/font.fnt", "1234")) {
        combo->setPosition(w / 2, h / 2 + 60);
        addChild(combo.get(), 2);
    }

    // Sprites from the sheet, fading in one after another.
    const char* judges[] = {"icon-perfect.png", "icon-great.png", "icon-good.png", "icon-miss.png"};
    for (int i = 0; i < 4; ++i) {
        auto s = Sprite::createWithSpriteFrameName(judges[i]);
        // A frame missing from the sheet leaves its column empty; the others keep their places
        // because the position depends on i alone.
        if (!s) continue;
        // Centres of four equal columns: for a width of 720 they are 90, 270, 450 and 630.
        s->setPosition(w * (0.5f + i) / 4, h - 340);
        s->setScale(0.6f);
        s->setOpacity(0);
        // The sprites start invisible, and each waits 0.2 s longer than the one before: the last
        // begins to fade in at 0.6 s and is fully shown at 1 s.
        s->runAction(Sequence::create({DelayTime::create(0.2f * i), FadeIn::create(0.4f)}));
        addChild(s.get(), 2);
    }

    // Plain sprites: falling notes on four lanes.
    for (int lane = 0; lane < 4; ++lane) {
        // Ten units narrower than a quarter of the width, which leaves a gap between neighbouring
        // lanes.
        auto note = Sprite::createWithRect({w * 0.25f - 10, 40}, Color3B::white());
        note->setAnchorPoint({0.5f, 0});
        note->setOpacity(216);
        // Each lane starts 60 units lower than the one to its left, so the notes fall as a
        // staircase.
        note->setPosition(w * (lane + 0.5f) / 4, h / 2 - 40 - lane * 60);
        // The fall of 200 units takes a second and the zero-length move undoes it at once. The two
        // must cancel out, or the note would drift further with every repeat.
        note->runAction(RepeatForever::create(Sequence::create({MoveBy::create(1.0f, {0, -200}), MoveBy::create(0, {0, 200})})));
        addChild(note.get(), 2);
    }
    auto line = Sprite::createWithRect({w, 4}, {255, 255, 255});
    line->setPosition(w / 2, 276);
    addChild(line.get(), 2);

    // The bouncing note.
    if (auto note = Sprite::createWithSpriteFrameName("icon-note.png")) {
        note->setPosition(w / 2, h / 2 + 150);
        // Both jumps have no net displacement, so the note lands where it started: a bounce of
        // 100, a smaller one of 40, then a rest, 1.8 s in all.
        note->runAction(RepeatForever::create(Sequence::create(
            {JumpBy::create(0.8f, {0, 0}, 100, 1), JumpBy::create(0.4f, {0, 0}, 40, 1), DelayTime::create(0.6f)})));
        addChild(note.get(), 2);
    }

    // A progress bar that empties towards the left and refills.
    if (auto energy = Sprite::createWithSpriteFrameName("icon-energy.png")) {
        auto gauge = ProgressTimer::create(energy);
        gauge->setType(ProgressTimer::Type::kBar);
        // The midpoint is the edge that stays put, here the left one, and the change rate below
        // lets only the width vary.
        gauge->setMidpoint({0, 0.5f});
        gauge->setBarChangeRate({1, 0});
        gauge->setPercentage(100);
        gauge->setAnchorPoint({1, 1});
        gauge->setPosition(w - 20, h - 400);
        // Each half begins at the percentage where the other ends, so the bar moves without jumps
        // over a three-second loop.
        gauge->runAction(RepeatForever::create(Sequence::create({ProgressFromTo::create(1.5f, 100, 30), ProgressFromTo::create(1.5f, 30, 100)})));
        addChild(gauge.get(), 2);
    }

    // A button and a menu; both play the button sound.
    auto pause = Button::create("icon-pause.png", "icon-pause-selected.png");
    pause->setTouchAreaSize({150, 150});
    pause->setAnchorPoint({0, 1});
    pause->setPosition(30, h - 230);
    pause->addClickEventListener([](Ref*) { SimpleAudioEngine::getInstance()->playEffect("sounds/button.mp3"); });
    addChild(pause.get(), 3);

    auto status = Label::createWithSystemFont("Tap a menu item", kFont, 28);
    status->setPosition(w / 2, 150);
    addChild(status.get(), 3);
    // The PLAY callback keeps this plain pointer, which does not hold the label alive. The label
    // must therefore stay in the scene for as long as the menu can be tapped.
    Label* statusRaw = status.get();
    auto play = MenuItemLabel::createWithText("PLAY", kFont, 44, [statusRaw](Ref*) {
        SimpleAudioEngine::getInstance()->playEffect("sounds/button.mp3");
        statusRaw->setString("PLAY touched");
    });
    auto quit = MenuItemLabel::createWithText("QUIT", kFont, 44, [](Ref*) { Director::getInstance()->end(); });
    auto menu = Menu::create({play, quit});
    menu->alignItemsHorizontallyWithPadding(80);
    menu->setPosition(w / 2, 80);
    addChild(menu.get(), 3);

    if (auto burst = ParticleSystem::create("particles/explosion.plist")) {
        // Same height as the white line above, so the burst sits on its middle.
        burst->setPosition(w / 2, 276);
        addChild(burst.get(), 2);
    }
    return true;
}

void ShowcaseScene::onEnter() {
    Scene::onEnter();
    SimpleAudioEngine::getInstance()->playBackgroundMusic("sounds/cadence-of-life.mp3", true);
    // Touch markers follow every finger; the back key ends the program.
    auto touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& ts, Event*) {
        for (Touch* t : ts) {
            // Touch ids can come round again. Removing a marker left under this tag first keeps
            // one marker per id, so moving and removing by tag reach the right one.
            removeChildByTag(kTouchMarkerTagBase + t->id);
            auto marker = Sprite::createWithSpriteFrameName("icon-focus.png");
            if (marker->getContentSize().width <= 0) marker = Sprite::createWithRect({60, 60}, {120, 200, 255});
            marker->setPosition(t->location);
            addChild(marker.get(), 10, kTouchMarkerTagBase + t->id);
        }
    };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& ts, Event*) {
        // A touch without a marker is passed over.
        for (Touch* t : ts)
            if (Node* m = getChildByTag(kTouchMarkerTagBase + t->id)) m->setPosition(t->location);
    };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& ts, Event*) {
        for (Touch* t : ts) removeChildByTag(kTouchMarkerTagBase + t->id);
    };
    // A touch the system takes away must lose its marker as well. This copies the handler as it is
    // now, so it has to follow the assignment of onTouchesEnded.
    touches->onTouchesCancelled = touches->onTouchesEnded;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches.get(), this);
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode key, Event*) {
        if (key == KeyCode::kBack) Director::getInstance()->end();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys.get(), this);
}

}  // namespace vexatune
