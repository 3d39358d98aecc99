// The menu over a paused stage: dims it, keeps touches from reaching it, and offers to resume
// (through the stage's countdown), to start again, or to go back to the song list.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/layer_color.h"

namespace vexatune {

class PauseLayer : public vexa::LayerColor {
public:
    /// The tag by which the stage finds the layer among its children.
    static constexpr int kTag = 1236;
    /// Screens that other parts of the game open from the menu (the mode selection, the song
    /// list). Without one, "RESTART" plays the same chart again at once, and "SELECT MUSIC" restarts
    /// the menu music and fades to the song list.
    using Navigation = std::function<void()>;
    static void setRestartAction(Navigation action);
    static void setSelectMusicAction(Navigation action);
    /// What the key R does: the same play again. Without one, the same chart starts again at once.
    static void setQuickRestartAction(Navigation action);

    static vexa::RefPtr<PauseLayer> create() { return vexa::makeRef<PauseLayer>(); }

    ~PauseLayer() override = default;
    const char* getTypeName() const override { return "PauseLayer"; }
    bool init() override;
    void initResource();
    void initLayer();
    /// Adds the layer to the running scene.
    void show(bool animated);
    /// Takes the layer away and starts the stage's resume countdown.
    void hide(bool animated);

    vexa::LayerColor* getBlocker() { return blocker_.get(); }
    std::uint8_t getNewOpacity() const { return newOpacity_; }
    void setNewOpacity(std::uint8_t value) { newOpacity_ = value; }

    // The items' actions, public so that keys and tests reach them the way a tap does.
    void onResume();
    void onRestart();
    void onSelectMusic();
    /// The key R: the same play again, without asking for the difficulty.
    void restartPlay();

private:
    /// Starts the same chart again at once.
    void restartChart();

    vexa::RefPtr<vexa::LayerColor> blocker_;
    std::uint8_t newOpacity_ = 255;
};

}  // namespace vexatune
