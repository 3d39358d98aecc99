// The audio offset calibration: a steady click track over the song-free stage (lanes and the
// judgement line, which pulses on each click); the player taps a lane key or the screen on every
// click, and the offset is how much later than the clicks they tapped (TapOffset). OK stores it
// as the player's audio offset; cancel leaves the setting as it was.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/input/event_listener.h"
#include "engine/scene/label.h"
#include "engine/scene/menu_item.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/tap_offset.h"
#include "stage/track_layer.h"

namespace vexatune {

class CalibrationScene : public vexa::Scene {
public:
    /// 100 beats a minute.
    static constexpr double kClickIntervalSec = 0.6;
    static constexpr int kClickCount = 16;
    /// From the end of the fade-in to the first click.
    static constexpr double kLeadInSec = 1.5;
    static constexpr const char* kClickSound = "sounds/click.wav";
    /// The scene to go back to when the player is done.
    using ReturnFactory = std::function<vexa::RefPtr<vexa::Scene>()>;

    static vexa::RefPtr<CalibrationScene> create(ReturnFactory back);
    explicit CalibrationScene(ReturnFactory back) : back_(std::move(back)) {}
    const char* getTypeName() const override { return "CalibrationScene"; }

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dtSec) override;

    /// Seconds since the first click was due (click k is due at k x kClickIntervalSec); none
    /// until the click track has started. Scripts time their taps on it.
    std::optional<double> getTrackTime() const;
    /// Set once the last click has had its time for a tap.
    const std::optional<TapOffsetMeasure>& getMeasure() const { return measure_; }
    /// The offset OK would store, in whole milliseconds within the setting's range.
    std::optional<int> getProposedOffsetMs() const;

    /// A tap at `timeMs` on the engine's clock.
    void onTap(double timeMs);
    /// Stores the measured offset (if any) and goes back.
    void accept();
    /// Goes back without changing the offset.
    void cancel();

    vexa::MenuItem* getOkItem() const { return ok_; }
    vexa::MenuItem* getCancelItem() const { return cancel_; }

private:
    void buildStage();
    void buildTexts();
    /// The first click kLeadInSec from `nowMs`, no click or tap kept.
    void restartTrack(double nowMs);
    void playClick(double nowMs);
    void showResult();
    void goBack();
    double clickDueMs(int index) const { return *firstClickMs_ + index * kClickIntervalSec * 1000.0; }

    ReturnFactory back_;
    vexa::RefPtr<TrackLayer> trackLayer_;
    vexa::RefPtr<vexa::Sprite> pulse_;
    vexa::RefPtr<vexa::Label> countLabel_;
    vexa::RefPtr<vexa::Label> instructions_;
    vexa::RefPtr<vexa::EventListenerTouchAllAtOnce> touchListener_;
    vexa::RefPtr<vexa::EventListenerKeyboard> keyListener_;
    vexa::MenuItem* ok_ = nullptr;
    vexa::MenuItem* cancel_ = nullptr;

    std::optional<double> firstClickMs_;
    int nextClick_ = 0;
    std::vector<double> clicksMs_;
    std::vector<double> tapsMs_;
    std::optional<TapOffsetMeasure> measure_;
    bool leaving_ = false;
};

}  // namespace vexatune
