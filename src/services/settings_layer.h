// The settings overlay of the title scene: rate the game, open the maker's page, and the player's
// audio offset (how much later than the play clock they hear the music, in steps of 5 ms; a positive
// offset brings the notes later) with the way to measure it, the calibration scene.
#pragma once

#include <string>

#include "services/modal_overlay_layer.h"

namespace vexa {
class Label;
}

namespace vexatune {

class SettingsLayer : public ModalOverlayLayer {
public:
    static constexpr float kActionDelaySec = 0.2f;
    static constexpr int kOffsetStepMs = 5;
    static constexpr const char* kMakerPageURL = "https://vexatune.app/community";
    static constexpr float kCalibrationFadeSec = 0.5f;

    static vexa::RefPtr<SettingsLayer> create() { return vexa::makeRef<SettingsLayer>(); }
    const char* getTypeName() const override { return "SettingsLayer"; }

    /// Adds the layer to the running scene; the argument is not used.
    void show(bool animated);

    vexa::MenuItem* getRateItem() const { return rate_; }
    vexa::MenuItem* getLikeItem() const { return like_; }
    vexa::MenuItem* getOffsetDownItem() const { return offsetDown_; }
    vexa::MenuItem* getOffsetUpItem() const { return offsetUp_; }
    vexa::Label* getOffsetLabel() const { return offsetLabel_; }
    vexa::MenuItem* getCalibrateItem() const { return calibrate_; }

    /// Replaces the running scene with the calibration, which comes back to the title with this
    /// layer open.
    static void openCalibration();

    /// "+15 ms", "0 ms", "-5 ms".
    static std::string formatOffset(int offsetMs);

protected:
    bool initLayer() override;

private:
    void addOffsetRow(float centreY);
    void changeOffset(int deltaMs);

    vexa::MenuItem* rate_ = nullptr;
    vexa::MenuItem* like_ = nullptr;
    vexa::MenuItem* offsetDown_ = nullptr;
    vexa::MenuItem* offsetUp_ = nullptr;
    vexa::Label* offsetLabel_ = nullptr;
    vexa::MenuItem* calibrate_ = nullptr;
};

}  // namespace vexatune
