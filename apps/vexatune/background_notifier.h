// Until the game's own application delegate starts the program, this one tells the scenes when
// the window is hidden or shown again, so a play pauses when the player switches away.
#pragma once

#include "engine/backend/application_delegate.h"
#include "engine/core/notification_center.h"

namespace vexatune {

class BackgroundNotifier final : public vexa::ApplicationDelegate {
public:
    static constexpr const char* kDidEnterBackground = "NOTIFICATION_APPLICATION_DID_ENTER_BACKGROUND";
    static constexpr const char* kWillEnterForeground = "NOTIFICATION_APPLICATION_WILL_ENTER_FOREGROUND";

    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        vexa::NotificationCenter::getInstance()->postNotification(kDidEnterBackground);
    }
    void applicationWillEnterForeground() override {
        vexa::NotificationCenter::getInstance()->postNotification(kWillEnterForeground);
    }
};

}  // namespace vexatune
