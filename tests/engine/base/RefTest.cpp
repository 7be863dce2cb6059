/*
 * Pins down when reference-counted objects die: on the release that reaches zero, when an
 * autorelease pool clears, or when the last RefPtr lets go. Tracked adds one to a counter in its
 * destructor, so a test reads the counter instead of touching a freed object. The counter is a
 * local declared before the pool and the handles, because objects they release on the way out
 * still write to it.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

namespace {

// Counts destructions so a test sees exactly when an object dies.
class Tracked : public engine::Ref {
public:
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    static Tracked* create(int* deaths) {
        auto* t = new Tracked(deaths);
        t->autorelease();
        return t;
    }

private:
    int* deaths_;
};

TEST(RefTest, ReleaseToZeroDeletes) {
    int deaths = 0;
    auto* t = new Tracked(&deaths);
    // A new object starts with a count of 1, so this retain makes 2 and two releases are needed to
    // delete it.
    t->retain();
    EXPECT_EQ(t->getReferenceCount(), 2u);
    t->release();
    EXPECT_EQ(deaths, 0);
    t->release();
    EXPECT_EQ(deaths, 1);
}

TEST(RefTest, AutoreleasedObjectLivesUntilPoolClears) {
    int deaths = 0;
    engine::AutoreleasePool pool;
    Tracked* kept = Tracked::create(&deaths);
    Tracked::create(&deaths);
    // Clearing takes one reference from each object: kept goes from 2 to 1 and survives, the other
    // goes from 1 to 0.
    kept->retain();
    EXPECT_TRUE(pool.contains(kept));
    pool.clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(RefTest, NestedPoolTakesObjectsWhileAlive) {
    int deaths = 0;
    engine::AutoreleasePool outer;
    {
        engine::AutoreleasePool inner;
        Tracked::create(&deaths);
        EXPECT_EQ(&engine::AutoreleasePool::current(), &inner);
        EXPECT_EQ(outer.size(), 0u);
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(&engine::AutoreleasePool::current(), &outer);
}

// A destructor that autoreleases must not corrupt the pool it runs in.
class AutoreleasesOnDeath : public engine::Ref {
public:
    explicit AutoreleasesOnDeath(int* deaths) : deaths_(deaths) {}
    ~AutoreleasesOnDeath() override { Tracked::create(deaths_); }

private:
    int* deaths_;
};

TEST(RefTest, ObjectsAutoreleasedDuringClearWaitForNextClear) {
    int deaths = 0;
    engine::AutoreleasePool pool;
    (new AutoreleasesOnDeath(&deaths))->autorelease();
    // The destructor run by this clear autoreleases a Tracked into the same pool, where it stays
    // until the second clear.
    pool.clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(pool.size(), 1u);
    pool.clear();
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtrTest, HoldsOneReferenceAndReleasesIt) {
    int deaths = 0;
    engine::AutoreleasePool pool;
    engine::RefPtr<Tracked> held = Tracked::create(&deaths);
    pool.clear();
    ASSERT_EQ(deaths, 0);
    EXPECT_EQ(held->getReferenceCount(), 1u);

    engine::RefPtr<Tracked> copy = held;
    EXPECT_EQ(held->getReferenceCount(), 2u);
    // Moving hands the reference over without a retain, so the count stays at 2, one for held and
    // one for moved.
    engine::RefPtr<Tracked> moved = std::move(copy);
    EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move): a moved-from handle is empty; this checks it
    EXPECT_EQ(moved->getReferenceCount(), 2u);

    held = held.get(); // self-assignment through a raw pointer keeps the object
    EXPECT_EQ(deaths, 0);
    held.reset();
    EXPECT_EQ(deaths, 0);
    moved = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtrTest, ReplacingReleasesTheOldObject) {
    int deaths = 0;
    engine::AutoreleasePool pool;
    engine::RefPtr<Tracked> held = Tracked::create(&deaths);
    // The first object loses held's reference here but lives on through the pool's; the clear
    // takes it to zero, while the second survives through held.
    held = Tracked::create(&deaths);
    pool.clear();
    EXPECT_EQ(deaths, 1);
    held.reset();
    EXPECT_EQ(deaths, 2);
}

} // namespace
