#include "engine/core/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalled) {
    NotificationCenter nc;
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    nc.addObserver(&a, "N", [&](Ref*) {
        calls.push_back("a");
        nc.removeAllObservers(&b);
        nc.addObserver(&c, "N", [&](Ref*) { calls.push_back("c"); });
    });
    nc.addObserver(&b, "N", [&](Ref*) { calls.push_back("b"); });
    nc.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"})) << "b was removed, c was added during the post";
    calls.clear();
    nc.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST(NotificationCenter, PassesTheObjectAndFiltersByName) {
    NotificationCenter nc;
    struct Payload : Ref {};
    RefPtr<Payload> payload = RefPtr<Payload>::adopt(new Payload());
    Ref* got = nullptr;
    int observer = 0, other = 0;
    nc.addObserver(&observer, "WANTED", [&](Ref* o) { got = o; });
    nc.addObserver(&observer, "WANTED", [&](Ref*) { FAIL() << "added twice"; });
    nc.addObserver(&other, "OTHER", [&](Ref*) { FAIL() << "wrong name"; });
    nc.postNotification("WANTED", payload.get());
    EXPECT_EQ(got, payload.get());
    nc.removeObserver(&observer, "WANTED");
    EXPECT_EQ(nc.observerCount("WANTED"), 0u);
}

}  // namespace
}  // namespace vexa
