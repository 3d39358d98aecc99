#include "stage/track_layer.h"

#include "engine/actions/actions.h"
#include "engine/scene/director.h"

namespace vexatune {

vexa::RefPtr<TrackLayer> TrackLayer::createWithModel(TrackModel* model) {
    auto layer = vexa::RefPtr<TrackLayer>::adopt(new TrackLayer());
    if (!layer->initWithModel(model)) return nullptr;
    return layer;
}

bool TrackLayer::initWithModel(TrackModel* model) {
    if (model == nullptr || !vexa::Layer::init()) return false;
    trackEffects_ = vexa::RefArray<vexa::Sprite>::create();
    trackModel_ = model;
    const vexa::Size visible = vexa::Director::getInstance()->getVisibleSize();
    const float laneWidth = model->getLaneWidth();
    const int lanes = model->getLaneCount();
    for (int i = 0; i < lanes; ++i) {
        auto effect = vexa::Sprite::createWithSpriteFrameName("layer-trackEffect.png");
        effect->setPosition(laneWidth * 0.5f + laneWidth * static_cast<float>(i), kEffectY);
        effect->setAnchorPoint({0.5f, 0});
        effect->setOpacity(0);
        effect->setContentSize({laneWidth, effect->getContentSize().height});
        addChild(effect.get());
        trackEffects_->append(effect);
    }
    for (int i = 1; i < lanes; ++i) {
        auto separator = vexa::Sprite::createWithRect({2, visible.height});
        separator->setPosition(laneWidth * static_cast<float>(i), 0);
        separator->setAnchorPoint({0.5f, 0});
        separator->setOpacity(102);
        addChild(separator.get());
    }
    setContentSize(visible);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0});
    setPosition(visible.width / 2, kTrackLayerY);
    return true;
}

vexa::Sprite* TrackLayer::getTrackEffect(int lane) const {
    return lane < 0 ? nullptr : trackEffects_->at(static_cast<std::size_t>(lane));
}

void TrackLayer::showTrackEffect(int lane) {
    vexa::Sprite* effect = getTrackEffect(lane);
    if (effect == nullptr) return;
    effect->stopAllActions();
    effect->runAction(vexa::FadeTo::create(0.2f, kEffectShownOpacity));
}

void TrackLayer::hideTrackEffect(int lane) {
    if (lane > 3) return;
    vexa::Sprite* effect = getTrackEffect(lane);
    if (effect == nullptr) return;
    effect->stopAllActions();
    effect->runAction(vexa::Sequence::create({vexa::DelayTime::create(0.01f), vexa::FadeOut::create(0.2f)}));
}

void TrackLayer::hideAllTrackEffect() {
    for (std::size_t i = 0; i < trackEffects_->count(); ++i) hideTrackEffect(static_cast<int>(i));
}

}  // namespace vexatune
