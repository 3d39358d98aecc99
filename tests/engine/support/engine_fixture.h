// A fresh engine for each test: a manual clock, a temporary writable directory, an empty running
// scene, and nothing left over from the test before.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/file_utils.h"
#include "engine/render/font_registry.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_frame_cache.h"
#include "support/temp_dir.h"

namespace vexa::testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrentClock(&clock);
        Director::getInstance()->resetForTesting();
        FileUtils::getInstance()->setWritablePath(dir.path());
        FileUtils::getInstance()->setSearchPaths({dir.path() + "/", std::string(VEXATUNE_RESOURCE_DIR) + "/"});
        FontRegistry::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene.get());
        step(0);  // the scene enters at the end of a frame
    }
    void TearDown() override {
        Director::getInstance()->resetForTesting();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FontRegistry::getInstance()->reset();
        setCurrentClock(nullptr);
    }
    /// One frame of `sec` seconds, with the manual clock moved on by as much.
    void step(float sec) {
        clock.advance(sec * 1000.0);
        Director::getInstance()->stepFrame(sec);
    }
    void stepFrames(int n, float sec = 1.0f / 60) {
        for (int i = 0; i < n; ++i) step(sec);
    }
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    ManualClock clock;
    TempDir dir;
    RefPtr<Scene> scene;
};

}  // namespace vexa::testing
