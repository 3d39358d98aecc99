// The play report of --report: every counted judgement in counting order and the end figures, as
// one JSON object written when the play ends (finished or game over).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stage/stage_play_listener.h"

namespace vexatune {

class PlayReport final : public StagePlayListener {
public:
    /// `path` is written when the play ends (nothing is written for an empty one); then `onEnded`
    /// runs with false when the report could not be written.
    PlayReport(std::string path, std::function<void(bool reportWritten)> onEnded);

    /// A new play begins: judgements of one left unfinished are dropped.
    void startPlay() {
        judgements_.clear();
        inProgress_ = true;
    }
    /// A play has started and not yet ended.
    bool playInProgress() const { return inProgress_; }
    /// Writes the report of a play cut short, with "ended" "quit"; false when it could not be written.
    bool writeQuit(double playTimeSec);

    void onStageJudgement(double playTimeSec, int lane, int judgeResult) override;
    void onStageEnded(bool gameOver, double playTimeSec) override;

    /// The report's text from the judgements so far and the play state of GameDataManager.
    /// `ended` is "finished", "gameover" or "quit". "level" is endless mode's level, 0 for other songs.
    std::string toJson(const char* ended, double endTimeSec) const;

private:
    struct Judgement {
        double playTimeSec;
        int lane;
        int result;
    };
    std::string path_;
    std::function<void(bool)> onEnded_;
    std::vector<Judgement> judgements_;
    bool inProgress_ = false;
};

}  // namespace vexatune
