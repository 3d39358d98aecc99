// The screen after a play: the rank letter and the counters of the play just ended. A small first
// form; a tap or the back key do nothing yet.
#pragma once

#include "engine/scene/label.h"
#include "engine/scene/scene.h"

namespace vexatune {

class ResultScene : public vexa::Scene {
public:
    static vexa::RefPtr<ResultScene> create() { return vexa::makeRef<ResultScene>(); }

    ~ResultScene() override = default;
    const char* getTypeName() const override { return "ResultScene"; }
    bool init() override;

    vexa::Label* getRankLabel() const { return rankLabel_.get(); }

private:
    vexa::RefPtr<vexa::Label> rankLabel_;
};

}  // namespace vexatune
