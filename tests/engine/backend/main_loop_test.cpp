// The frame loop: a headless run draws only the frames it is asked to, and the final one on request,
// while every frame's logic runs.
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/main_loop.h"
#include "engine/scene/sprite.h"
#include "engine/support/engine_fixture.h"

namespace vexa {
namespace {

class MainLoop : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BackendConfig config;
        config.frameWidth = 64;
        config.frameHeight = 113;
        ASSERT_TRUE(backend.init(config));
        // A scene that turns red on its third frame: a drawn frame shows whether it came after.
        auto red = Sprite::createWithRect({2000, 2000}, {255, 0, 0});
        red->setVisible(false);
        scene->addChild(red.get());
        scene->schedule([this, r = red.get()](float) { r->setVisible(++framesRun >= 3); }, "turn red");
    }
    void TearDown() override {
        backend.shutdown();
        EngineTest::TearDown();
    }
    Color4B centre() {
        Image frame;
        EXPECT_TRUE(backend.readFrame(frame));
        return frame.empty() ? Color4B{} : frame.at(frame.width / 2, frame.height / 2);
    }

    HeadlessBackend backend;
    int framesRun = 0;
};

TEST_F(MainLoop, DrawsOnlyTheFramesAskedFor) {
    MainLoopOptions options;
    options.maxFrames = 5;
    std::vector<double> asked;
    options.shouldDraw = [&](double t) {
        asked.push_back(t);
        return asked.size() == 2;  // the second frame, still black
    };
    EXPECT_EQ(runMainLoop(backend, options), 5);
    EXPECT_EQ(framesRun, 5) << "every frame's logic runs";
    EXPECT_EQ(asked.size(), 5u);
    EXPECT_LT(asked[0], asked[4]);
    EXPECT_EQ(centre().r, 0) << "expected the frame drawn last (the second) to be black";
}

TEST_F(MainLoop, DrawsTheFinalFrameWhenAskedAndItWasNotDrawn) {
    MainLoopOptions options;
    options.maxFrames = 4;
    options.shouldDraw = [](double) { return false; };
    options.drawFinalFrame = true;
    runMainLoop(backend, options);
    EXPECT_EQ(centre().r, 255) << "expected the fourth frame's red";
}

}  // namespace
}  // namespace vexa
