// PlatformManager: the busy indicators on the running scene, the device id and its fallback, the
// store address, advertisements and their failure report.
#include <cstdio>

#include <rapidjson/document.h>

#include "engine/scene/label.h"
#include "platform/service_entry_points.h"
#include "services/support/services_fixture.h"

namespace vexatune::testing {
namespace {

using PlatformManagerTest = ServicesTest;

int childrenOfRunningScene(vexa::Node* node) {
    int n = 0;
    for (const auto& child : vexa::Director::getInstance()->getRunningScene()->getChildren()) n += child.get() == node;
    return n;
}

TEST_F(PlatformManagerTest, StaticIndicatorIsShownOnceAtTheCentreAndHidesSafely) {
    PlatformManager* pm = PlatformManager::sharedInstance();
    pm->hideStaticIndicator();  // not shown: nothing happens

    pm->showStaticIndicator();
    pm->updateStaticIndicator("Charting 40%");
    pm->showStaticIndicator();  // already shown: neither added again nor reset
    vexa::Sprite* sprite = pm->getStaticLoadingSprite();
    EXPECT_EQ(childrenOfRunningScene(sprite), 1) << "expected the indicator added once";
    EXPECT_EQ(pm->getStaticLoadingLabel()->getString(), "Charting 40%");
    const vexa::Size visible = vexa::Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(sprite->getPositionX(), visible.width / 2);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), visible.height / 2);
    EXPECT_EQ(sprite->getLocalZOrder(), PlatformManager::kIndicatorZOrder);

    pm->hideStaticIndicator();
    EXPECT_EQ(sprite->getParent(), nullptr);
    pm->showStaticIndicator();
    EXPECT_EQ(pm->getStaticLoadingLabel()->getString(), "Loading..") << "showing again starts from the plain text";
}

TEST_F(PlatformManagerTest, AnimatedIndicatorJumpsInPlaceUntilHidden) {
    PlatformManager* pm = PlatformManager::sharedInstance();
    pm->showIndicator();
    pm->showIndicator();
    vexa::Sprite* sprite = pm->getLoadingSprite();
    ASSERT_EQ(childrenOfRunningScene(sprite), 1);
    const float baseY = sprite->getPositionY();
    step(0.5f);  // the top of a one-second jump
    EXPECT_NEAR(sprite->getPositionY() - baseY, 75.0f, 0.5f) << "expected 75 points up at half a jump";
    step(0.5f);
    EXPECT_NEAR(sprite->getPositionY(), baseY, 0.5f) << "a jump with no displacement lands where it started";
    step(0.25f);
    EXPECT_GT(sprite->getPositionY(), baseY) << "and jumps again";

    pm->hideIndicator();
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(PlatformManagerTest, DeviceIdComesFromTheHostElseThePerInstallNumber) {
    UserDataManager::sharedInstance()->initVexatune();
    char installNumber[64];
    std::snprintf(installNumber, sizeof installNumber, "%lf", UserDataManager::sharedInstance()->getVexatune());
    ASSERT_NE(std::string(installNumber), "0.000000");

    host.uuid = "0b1c2d3e-4f50";
    EXPECT_EQ(PlatformManager::sharedInstance()->getUUID(), "0b1c2d3e-4f50");
    host.uuid = "";
    EXPECT_EQ(PlatformManager::sharedInstance()->getUUID(), installNumber) << "an empty host id falls back";
    HostActivity::setCurrent(nullptr);
    EXPECT_EQ(PlatformManager::sharedInstance()->getUUID(), installNumber) << "so does a missing host";
}

TEST_F(PlatformManagerTest, StoreAddressAndLayoutClass) {
    EXPECT_EQ(PlatformManager::sharedInstance()->getMarketURLString(), "market://details?id=org.vexatune");
    EXPECT_FALSE(PlatformManager::sharedInstance()->isIphoneX());
}

TEST_F(PlatformManagerTest, AdsLoadThroughTheHostAndAFailedLoadReachesAnalytics) {
    PlatformManager::sharedInstance()->loadAd();
    EXPECT_EQ(host.loadAdCalls, 1);

    PlatformManager::purgeSharedInstance();
    onAdLoadError("No fill \"7\"");  // the entry point makes the manager when it is not there yet
    const std::string lines = readWritable("analytics.jsonl");
    rapidjson::Document doc;
    doc.Parse(lines.substr(0, lines.find('\n')).c_str());
    ASSERT_TRUE(doc.IsObject()) << "expected one JSON object per line, got " << lines;
    EXPECT_STREQ(doc["type"].GetString(), "event");
    EXPECT_STREQ(doc["category"].GetString(), "FAN");
    EXPECT_STREQ(doc["action"].GetString(), "No fill \"7\"");
    EXPECT_STREQ(doc["label"].GetString(), "No fill \"7\"");
    EXPECT_EQ(doc["value"].GetInt(), 1);
}

}  // namespace
}  // namespace vexatune::testing
