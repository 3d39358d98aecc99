// Takes every touch of the stage (multi-touch, all at once) and turns it into lane presses, slides
// and releases on the stage, with a marker under each finger.
#pragma once

#include <vector>

#include "engine/input/event_listener.h"
#include "engine/input/touch.h"
#include "engine/scene/layer.h"

namespace vexatune {

class StageScene;

class TouchHandlerLayer : public vexa::Layer {
public:
    /// Height of the layer's own box, points; the lanes are found from x alone, so every touch counts.
    static constexpr float kHeight = 160.0f;

    static vexa::RefPtr<TouchHandlerLayer> create() { return vexa::makeRef<TouchHandlerLayer>(); }

    ~TouchHandlerLayer() override = default;
    const char* getTypeName() const override { return "TouchHandlerLayer"; }
    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void onTouchesBegan(const std::vector<vexa::Touch*>& touches, vexa::Event* event);
    virtual void onTouchesMoved(const std::vector<vexa::Touch*>& touches, vexa::Event* event);
    virtual void onTouchesEnded(const std::vector<vexa::Touch*>& touches, vexa::Event* event);
    virtual void onTouchesCancelled(const std::vector<vexa::Touch*>& touches, vexa::Event* event);

private:
    /// The stage this layer belongs to (its nearest StageScene ancestor), or the running scene.
    StageScene* stage() const;

    vexa::RefPtr<vexa::EventListenerTouchAllAtOnce> listener_;
};

}  // namespace vexatune
