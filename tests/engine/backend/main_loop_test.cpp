// The headless main loop runs frames without drawing them and draws only when a frame is read, so
// a long headless run costs its logic, not the software renderer.
#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/main_loop.h"
#include "engine/core/image.h"
#include "engine/support/engine_fixture.h"

namespace vexa {
namespace {

using testing::EngineTest;

class CountingNode : public Node {
public:
    static RefPtr<CountingNode> create() { return makeRef<CountingNode>(); }
    void draw(Renderer&, const AffineTransform&) override { ++draws; }
    void update(float) override { ++updates; }
    int draws = 0;
    int updates = 0;
};

class HeadlessMainLoop : public EngineTest {};

TEST_F(HeadlessMainLoop, FramesRunUndrawnUntilOneIsRead) {
    HeadlessBackend backend;
    BackendConfig config;
    config.frameWidth = 64;
    config.frameHeight = 114;
    ASSERT_TRUE(backend.init(config));
    setCurrentClock(&clock);
    auto counter = CountingNode::create();
    scene->addChild(counter.get());
    counter->scheduleUpdate();

    MainLoopOptions loop;
    loop.maxFrames = 30;
    EXPECT_EQ(runMainLoop(backend, loop), 30);
    EXPECT_EQ(counter->updates, 30) << "every frame's logic runs";
    EXPECT_EQ(counter->draws, 0) << "expected no frame drawn, got " << counter->draws;

    Image frame;
    ASSERT_TRUE(backend.readFrame(frame));
    EXPECT_EQ(counter->draws, 1) << "reading the frame draws the scene as it is now";
    ASSERT_TRUE(backend.readFrame(frame));
    EXPECT_EQ(counter->draws, 1) << "nothing ran since, so the frame is not drawn again";
    backend.shutdown();
}

}  // namespace
}  // namespace vexa
