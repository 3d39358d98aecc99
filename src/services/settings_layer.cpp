#include "services/settings_layer.h"

#include "engine/scene/director.h"
#include "engine/scene/label.h"
#include "engine/scene/transition.h"
#include "persistence/user_data_manager.h"
#include "platform/services/platform_services.h"
#include "platform/services/store_review_service.h"
#include "scenes/calibration_scene.h"
#include "services/strings_manager.h"

namespace vexatune {

namespace {
constexpr float kColumnRise = 60;
constexpr float kCaptionDrop = 110;
constexpr float kRowDrop = 185;
constexpr float kCaptionSize = 30;
constexpr float kValueSize = 40;
constexpr float kSignSize = 60;
constexpr float kSignWidth = 110;
constexpr float kValueWidth = 220;
constexpr float kHintDrop = 245;
constexpr float kHintSize = 26;
constexpr float kCalibrateDrop = 320;
}  // namespace

bool SettingsLayer::initLayer() {
    if (!ModalOverlayLayer::initLayer()) return false;
    const vexa::Size visible = vexa::Director::getInstance()->getVisibleSize();
    StringsManager* strings = StringsManager::sharedInstance();
    vexa::RefPtr<vexa::MenuItem> rate = makeButton(strings->getString("RATE"), [this] {
        scheduleOnce([](float) { PlatformServices::storeReview()->rate(); }, kActionDelaySec, "rate");
    });
    vexa::RefPtr<vexa::MenuItem> like = makeButton(strings->getString("LIKE US"), [this] {
        scheduleOnce([](float) { vexa::Director::getInstance()->openURL(kMakerPageURL); }, kActionDelaySec, "like");
    });
    addButtonColumn({rate, like}, visible.height / 2 + kColumnRise);
    rate_ = rate.get();
    like_ = like.get();
    addOffsetRow(visible.height / 2);
    return true;
}

void SettingsLayer::addOffsetRow(float centreY) {
    const vexa::Size visible = vexa::Director::getInstance()->getVisibleSize();
    vexa::RefPtr<vexa::Label> caption = vexa::Label::createWithSystemFont(
        StringsManager::sharedInstance()->getString("audioOffset"), kFontName, kCaptionSize);
    caption->setAnchorPoint({0.5f, 0.5f});
    caption->setPosition(visible.width / 2, centreY - kCaptionDrop);
    getBlocker()->addChild(caption.get());

    auto sign = [this](const char* text, int deltaMs) {
        vexa::RefPtr<vexa::MenuItemLabel> item =
            vexa::MenuItemLabel::createWithText(text, kFontName, kSignSize, [this, deltaMs](vexa::Ref*) {
                playButtonSound();
                changeOffset(deltaMs);
            });
        item->setContentSize({kSignWidth, kButtonHeight});
        item->getLabel()->setAnchorPoint({0.5f, 0.5f});
        item->getLabel()->setPosition(kSignWidth / 2, kButtonHeight / 2);
        return item;
    };
    vexa::RefPtr<vexa::MenuItemLabel> down = sign("\u2013", -kOffsetStepMs);
    vexa::RefPtr<vexa::MenuItemLabel> up = sign("+", kOffsetStepMs);
    const float offsetX = (kValueWidth + kSignWidth) / 2;
    down->setPosition(-offsetX, 0);
    up->setPosition(offsetX, 0);
    vexa::RefPtr<vexa::Menu> menu = vexa::Menu::create({down, up});
    menu->setPosition(visible.width / 2, centreY - kRowDrop);
    getBlocker()->addChild(menu.get());
    offsetDown_ = down.get();
    offsetUp_ = up.get();

    vexa::RefPtr<vexa::Label> value = vexa::Label::createWithSystemFont(
        formatOffset(UserDataManager::sharedInstance()->getAudioOffsetMs()), kFontName, kValueSize);
    value->setAnchorPoint({0.5f, 0.5f});
    value->setPosition(visible.width / 2, centreY - kRowDrop);
    getBlocker()->addChild(value.get());
    offsetLabel_ = value.get();

    StringsManager* strings = StringsManager::sharedInstance();
    vexa::RefPtr<vexa::Label> hint = vexa::Label::createWithSystemFont(strings->getString("offsetSignHint"), kFontName, kHintSize);
    hint->setAnchorPoint({0.5f, 0.5f});
    hint->setPosition(visible.width / 2, centreY - kHintDrop);
    getBlocker()->addChild(hint.get());
    vexa::RefPtr<vexa::MenuItem> calibrate = makeButton(strings->getString("calibrate"), [] { openCalibration(); });
    vexa::RefPtr<vexa::Menu> calibrateMenu = vexa::Menu::create({calibrate});
    calibrateMenu->setPosition(visible.width / 2, centreY - kCalibrateDrop);
    getBlocker()->addChild(calibrateMenu.get());
    calibrate_ = calibrate.get();
}

void SettingsLayer::openCalibration() {
    // Back on the title with this layer open again, showing the offset as it now is.
    auto back = [] {
        vexa::RefPtr<vexa::Scene> title = UserDataManager::makeTitleScene();
        if (title) title->addChild(SettingsLayer::create().get(), kZOrder);
        return title;
    };
    vexa::Director::getInstance()->replaceScene(vexa::TransitionFade::create(kCalibrationFadeSec, CalibrationScene::create(back)));
}

void SettingsLayer::changeOffset(int deltaMs) {
    UserDataManager* user = UserDataManager::sharedInstance();
    user->setAudioOffsetMs(user->getAudioOffsetMs() + deltaMs);
    // Read back: the store keeps the offset within its bounds.
    offsetLabel_->setString(formatOffset(user->getAudioOffsetMs()));
}

std::string SettingsLayer::formatOffset(int offsetMs) {
    return (offsetMs > 0 ? "+" : "") + std::to_string(offsetMs) + " ms";
}

void SettingsLayer::show(bool) { addToRunningScene(); }

}  // namespace vexatune
