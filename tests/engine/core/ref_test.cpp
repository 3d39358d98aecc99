#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "engine/core/ref_dictionary.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace vexa {
namespace {

struct Probe : Ref {
    static int alive;
    bool initOk = true;
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    bool init(bool ok = true) { return ok; }
};
int Probe::alive = 0;

TEST(Ref, CreateReturnsNullAndDestroysWhenInitFails) {
    EXPECT_EQ(makeRef<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
    RefPtr<Probe> p = makeRef<Probe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->referenceCount(), 1u);
    p.reset();
    EXPECT_EQ(Probe::alive, 0);
}

struct ProbeChild : Probe {};
struct Other : Ref {
    bool init() { return true; }
};

// A base pointer turning into a derived one must be spelled out; an upcast stays implicit.
static_assert(std::is_convertible_v<RefPtr<ProbeChild>, RefPtr<Probe>>);
static_assert(!std::is_constructible_v<RefPtr<ProbeChild>, RefPtr<Probe>>);
static_assert(!std::is_constructible_v<RefPtr<Other>, RefPtr<Probe>>);

TEST(RefPtr, NamedCastsShareTheReferenceAndCheckTheType) {
    RefPtr<ProbeChild> child = makeRef<ProbeChild>();
    RefPtr<Probe> base = child;
    EXPECT_EQ(child->referenceCount(), 2u);
    RefPtr<ProbeChild> back = staticRefCast<ProbeChild>(base);
    EXPECT_EQ(back.get(), child.get());
    EXPECT_EQ(child->referenceCount(), 3u);
    EXPECT_EQ(dynamicRefCast<ProbeChild>(base), child);
    RefPtr<Ref> plain = makeRef<Other>();
    EXPECT_EQ(dynamicRefCast<Probe>(plain), nullptr) << "a checked cast to the wrong type gives null";

    RefPtr<Probe> moved = std::move(back);  // a moving upcast hands the reference over
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(child->referenceCount(), 3u);
    moved.reset();
    base.reset();
    EXPECT_EQ(child->referenceCount(), 1u);
    child.reset();
    EXPECT_EQ(Probe::alive, 0);
}

TEST(RefArray, HoldsReferencesAndRemovesOnlyTheFirstOccurrence) {
    auto array = RefArray<Probe>::create();
    RefPtr<Probe> a = makeRef<Probe>();
    RefPtr<Probe> b = makeRef<Probe>();
    array->append(a);
    array->append(b);
    array->append(a);
    EXPECT_EQ(a->referenceCount(), 3u);
    array->removeObject(a.get());
    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(array->at(0), b.get());
    EXPECT_EQ(array->at(1), a.get());
    EXPECT_EQ(array->at(2), nullptr) << "out of range is null, not a crash";
    a.reset();
    b.reset();
    EXPECT_EQ(Probe::alive, 2) << "the array keeps its elements alive";
    array.reset();
    EXPECT_EQ(Probe::alive, 0);
}

TEST(RefDictionary, ReplacingAKeyReleasesTheOldObject) {
    auto dict = IntDictionary<Probe>::create();
    dict->setObject(7, makeRef<Probe>().get());
    EXPECT_EQ(Probe::alive, 1);
    dict->setObject(7, makeRef<Probe>().get());
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(dict->objectForKey(8), nullptr);
    dict->removeObjectForKey(7);
    EXPECT_EQ(Probe::alive, 0);
}

}  // namespace
}  // namespace vexa
