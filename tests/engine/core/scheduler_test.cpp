#include "engine/core/scheduler.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vexa {
namespace {

TEST(Scheduler, DelayedRepeatingTimerKeepsItsCadenceAcrossUnevenFrames) {
    Scheduler s;
    std::vector<float> at;
    float now = 0;
    int target = 0;
    s.schedule([&](float) { at.push_back(now); }, &target, 0.5f, 2, 1.0f, "tick");
    // Frames of 0.3 s: the delay ends at 1.0 (seen at 1.2), then 1.5 (seen 1.5), 2.0 (seen 2.1).
    for (int i = 0; i < 12; ++i) {
        now += 0.3f;
        s.update(0.3f);
    }
    ASSERT_EQ(at.size(), 3u) << "first call plus two repeats";
    EXPECT_NEAR(at[0], 1.2f, 1e-4);
    EXPECT_NEAR(at[1], 1.5f, 1e-4);
    EXPECT_NEAR(at[2], 2.1f, 1e-4);
    EXPECT_FALSE(s.isScheduled("tick", &target));
}

TEST(Scheduler, OneShotRunsOnceAndCanBeCancelled) {
    Scheduler s;
    int target = 0, fired = 0, cancelled = 0;
    s.scheduleOnce([&](float) { ++fired; }, &target, 0.1f, "once");
    s.scheduleOnce([&](float) { ++cancelled; }, &target, 0.1f, "cancel");
    s.unschedule("cancel", &target);
    s.update(0.05f);
    EXPECT_EQ(fired, 0);
    s.update(0.05f);
    s.update(1.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST(Scheduler, UpdatesRunByPriorityAndPausedTargetsWait) {
    Scheduler s;
    std::vector<int> order;
    int a = 0, b = 0;
    s.scheduleUpdate([&](float) { order.push_back(2); }, &b, 5);
    s.scheduleUpdate([&](float) { order.push_back(1); }, &a, -1);
    s.update(0.016f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    s.pauseTarget(&a);
    s.update(0.016f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

TEST(Scheduler, CallbackMayUnscheduleItselfAndScheduleOthers) {
    Scheduler s;
    int target = 0, first = 0, second = 0;
    s.schedule(
        [&](float) {
            ++first;
            s.unschedule("first", &target);
            s.scheduleOnce([&](float) { ++second; }, &target, 0, "second");
        },
        &target, 0, Scheduler::kRepeatForever, 0, "first");
    s.update(0.016f);
    s.update(0.016f);
    s.update(0.016f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(Scheduler, WorkQueuedFromOtherThreadsRunsOnTheNextUpdateInOrder) {
    Scheduler s;
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) s.performFunctionInMainThread([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs before the main thread's update";
    s.update(0);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace vexa
