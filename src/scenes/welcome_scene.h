// The title: the first time in a process a short maker splash, then the logo drops in with a
// bouncing note, the settings and leaderboard buttons slide up and a blinking "Tap to start" invites
// a tap anywhere, which leads to song selection. Coming back later shows logo and buttons at once.
#pragma once

#include "engine/input/event_listener.h"
#include "engine/input/key_code.h"
#include "engine/scene/focus_navigator.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace vexatune {

class WelcomeScene : public vexa::Scene {
public:
    /// Seconds of the fade to song selection.
    static constexpr float kFadeSec = 0.5f;

    static vexa::RefPtr<WelcomeScene> create() { return vexa::makeRef<WelcomeScene>(); }
    const char* getTypeName() const override { return "WelcomeScene"; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onKeyReleased(vexa::KeyCode keyCode, vexa::Event* event);

    void drawBackground();
    /// The first title of the process: background, then the splash, then the animated logo.
    void drawLayerOnce();
    void drawLogo(bool animated);
    void drawButtons(bool animated);
    void drawTapToStart();
    /// Background, then the logo without its fade-in.
    void drawLayer();
    void onStartButtonTouched(vexa::Ref* sender);

    vexa::Label* getTapToStartLabel() const { return tapToStart_.get(); }
    vexa::Sprite* getNoteSprite() const { return note_.get(); }
    vexa::Layer* getButtonsLayer() const { return buttons_.get(); }

private:
    /// The tap anywhere: song selection once the intro has run, nothing before.
    void onScreenTapped();
    void onLeaderboardTouched();
    void logVersionChange();

    vexa::RefPtr<vexa::Label> tapToStart_;
    vexa::RefPtr<vexa::FocusNavigator> navigator_;
    vexa::RefPtr<vexa::Sprite> note_;
    vexa::RefPtr<vexa::Layer> buttons_;
    vexa::RefPtr<vexa::EventListenerKeyboard> keyListener_;
};

}  // namespace vexatune
