#include "engine/core/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace vexa {
namespace {

TEST(SettingsStore, TypedValuesPersistAcrossReopenAndDefaultsApplyOnlyWhenAbsent) {
    TempDir dir;
    const std::string path = dir.path() + "/settings.sqlite";
    {
        auto store = SettingsStore::open(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getIntegerForKey("KEY_FOR_SPEED", 1), 1);
        EXPECT_TRUE(store->getBoolForKey("KEY_FOR_FLAG", true));
        store->setIntegerForKey("KEY_FOR_SPEED", 3);
        store->setBoolForKey("KEY_FOR_FLAG", false);
        store->setDoubleForKey("KEY_FOR_TIME", 0.1 + 0.2);
        store->setStringForKey("KEY_FOR_TEXT", std::string("it's \"quoted\"\n\xed\x95\x9c", 16));
    }
    auto store = SettingsStore::open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getIntegerForKey("KEY_FOR_SPEED", 1), 3);
    EXPECT_FALSE(store->getBoolForKey("KEY_FOR_FLAG", true)) << "a stored false is not the default";
    EXPECT_EQ(store->getDoubleForKey("KEY_FOR_TIME"), 0.1 + 0.2) << "doubles round-trip exactly";
    EXPECT_EQ(store->getStringForKey("KEY_FOR_TEXT"), std::string("it's \"quoted\"\n\xed\x95\x9c", 16));
    EXPECT_EQ(store->getStringForKey("KEY_FOR_MISSING", "dflt"), "dflt");
}

TEST(SettingsStore, UnopenablePathIsNull) {
    TempDir dir;
    EXPECT_EQ(SettingsStore::open(dir.path() + "/no/such/dir/settings.sqlite"), nullptr);
}

}  // namespace
}  // namespace vexa
