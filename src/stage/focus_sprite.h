// The pulsing marker under one finger: blue or pink to match the backdrop's theme.
#pragma once

#include <cstdint>

#include "engine/scene/sprite.h"

namespace vexatune {

class FocusSprite : public vexa::Sprite {
public:
    static vexa::RefPtr<FocusSprite> create() { return vexa::makeRef<FocusSprite>(); }

    ~FocusSprite() override = default;
    const char* getTypeName() const override { return "FocusSprite"; }
    bool init() override;
    void toPink();
    void toBlue();
    /// Off the screen until its touch comes again.
    void hide();
    /// Starts the pulse (scale 1.1 and 0.9, 0.1 s each, for as long as it is on screen).
    void onEnter() override;
    void onExit() override;
    std::int32_t getIndex() const { return index_; }
    std::int32_t getTouchId() const { return touchId_; }
    void setTouchId(std::int32_t id) { touchId_ = id; }
    bool isPink() const { return pink_ && pink_->isVisible(); }

private:
    vexa::RefPtr<vexa::Sprite> blue_;
    vexa::RefPtr<vexa::Sprite> pink_;
    std::int32_t index_ = -1;
    std::int32_t touchId_ = 0;
};

}  // namespace vexatune
