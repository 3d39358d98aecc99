// One touch marker per touch id, made on first use and kept for the process. Colour switching,
// hiding and the "no finger down" test cover the first five ids, the fingers a phone reports most.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/ref_dictionary.h"
#include "stage/focus_sprite.h"

namespace vexatune {

class FocusSpriteManager : public vexa::Ref {
public:
    static constexpr int kTrackedIds = 5;

    static FocusSpriteManager* sharedInstance();
    static void purgeSharedInstance();

    ~FocusSpriteManager() override = default;
    bool init();
    FocusSprite* getSpriteByTouchId(int id);
    void toPink();
    void toBlue();
    /// Takes the markers of ids 0 to 4 off the screen.
    void hideAll();
    /// No marker of ids 0 to 4 is on screen.
    bool isNoTouchEvent();

private:
    vexa::RefPtr<vexa::StringDictionary<FocusSprite>> sprites_;
    bool isBlue_ = true;
};

}  // namespace vexatune
