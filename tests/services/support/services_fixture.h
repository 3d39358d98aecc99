// A fresh engine and game state for the services tests: the engine fixture's manual clock, director,
// writable directory and running scene, no game singleton or platform service left over from
// another test, and a recording host installed in place of the real one.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/recording_audio_backend.h"
#include "engine/core/settings_store.h"
#include "engine/support/engine_fixture.h"
#include "persistence/user_data_manager.h"
#include "platform/host_activity.h"
#include "platform/native_dialog_presenter.h"
#include "platform/services/platform_services.h"
#include "services/native_alert.h"
#include "services/platform_manager.h"

namespace vexatune::testing {

/// A host that answers from fields and remembers the dialogs it was asked to show.
class RecordingHost : public HostActivity {
public:
    struct Alert {
        std::string title, message, cancelTitle, returnTitle, otherTitle;
    };
    void startDecode(const std::string&) override {}
    std::string getSongListJSON(const std::string&) override { return "[]"; }
    std::string getAllArtist(const std::string&) override { return "[]"; }
    void search() override {}
    std::string getUUID() override { return uuid; }
    void loadAd() override { ++loadAdCalls; }
    std::string showNativeAlert(const std::string& title, const std::string& message, const std::string& cancelTitle,
                                const std::string& returnTitle, const std::string& otherTitle) override {
        alerts.push_back({title, message, cancelTitle, returnTitle, otherTitle});
        return "alert-" + std::to_string(alerts.size());
    }

    std::string uuid;
    int loadAdCalls = 0;
    std::vector<Alert> alerts;
};

class ServicesTest : public vexa::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        purgeAll();
        HostActivity::setCurrent(&host);
    }
    void TearDown() override {
        HostActivity::setCurrent(nullptr);
        purgeAll();
        EngineTest::TearDown();
    }
    std::string writablePath() const { return vexa::FileUtils::getInstance()->getWritablePath(); }
    /// The whole file `name` of the writable directory.
    std::string readWritable(const std::string& name) const {
        return vexa::FileUtils::getInstance()->getStringFromFile(writablePath() + name);
    }

    RecordingHost host;

private:
    static void purgeAll() {
        PlatformManager::purgeSharedInstance();
        NativeAlert::resetForTesting();
        NativeDialogPresenter::setCurrent(nullptr);
        PlatformServices::reset();
        UserDataManager::purgeManager();
        vexa::SettingsStore::purgeSharedInstance();
    }
};

}  // namespace vexatune::testing
