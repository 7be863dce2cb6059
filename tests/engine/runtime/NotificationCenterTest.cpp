/*
 * Checks how a posted name reaches its observers: the order of calls, double registration,
 * removal, the object filter, and changes made to the observers while a post is still running.
 * Each test registers local Observer objects or lambdas, posts, and compares one shared log with
 * the expected sequence of names. The center is a singleton, so the fixture destroys it after each
 * test to keep registrations from leaking into the next.
 */
#include "engine/runtime/NotificationCenter.h"

#include "engine/base/Ref.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

class Observer : public Ref {
public:
    explicit Observer(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void handle(Ref*) { log_->push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    void TearDown() override { NotificationCenter::destroyInstance(); }
    // The test framework builds a new fixture for each test, so this fetches the instance after
    // the previous TearDown has destroyed the old one.
    NotificationCenter* centre = NotificationCenter::getInstance();
    std::vector<std::string> log;
};

TEST_F(NotificationCenterTest, PostCallsObserversOfThatNameInOrderAdded) {
    Observer a("a", &log), b("b", &log), c("c", &log);
    centre->addObserver(&b, &Observer::handle, "go");
    centre->addObserver(&a, &Observer::handle, "go");
    centre->addObserver(&c, &Observer::handle, "stop");
    centre->addObserver(&a, &Observer::handle, "go"); // once only
    centre->postNotification("go");
    // b comes first because it was added first, not by name; c listens to "stop" and stays silent.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    centre->postNotification("nobody");
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(NotificationCenterTest, RemoveByNameAndAllOfATarget) {
    Observer a("a", &log), b("b", &log);
    centre->addObserver(&a, &Observer::handle, "x");
    centre->addObserver(&a, &Observer::handle, "y");
    centre->addObserver(&b, &Observer::handle, "x");
    centre->removeObserver(&a, "x");
    centre->postNotification("x");
    centre->postNotification("y");
    // "x" now reaches b alone, while "y" still reaches a, so removing one name leaves the target's
    // other names in place.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    // The result counts the registrations dropped: only a's "y" is left by now, so 1, and then
    // nothing, so 0.
    EXPECT_EQ(centre->removeAllObservers(&a), 1);
    EXPECT_EQ(centre->removeAllObservers(&a), 0);
    log.clear();
    centre->postNotification("y");
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationCenterTest, ObjectFilterMatchesOnlyThatObject) {
    Observer a("a", &log), any("any", &log), sender("s", &log), other("o", &log);
    centre->addObserver(&a, &Observer::handle, "n", &sender);
    centre->addObserver(&any, &Observer::handle, "n");
    centre->postNotification("n", &other);
    centre->postNotification("n", &sender);
    // The post with other reaches only the unfiltered observer; the post with sender reaches both,
    // a first because it was added first.
    EXPECT_EQ(log, (std::vector<std::string>{"any", "a", "any"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    Observer first("first", &log), second("second", &log), late("late", &log);
    centre->addObserver(
        &first,
        [&](Ref*) {
            log.emplace_back("first");
            // second is registered for this same post and has not had its turn yet, so it must be
            // skipped, not merely left out of the next post.
            centre->removeAllObservers(&second);
            centre->removeObserver(&first, "n"); // itself, while running
            // An observer added during a post waits for the next one: the first post logs only
            // "first", the second only "late".
            centre->addObserver(&late, &Observer::handle, "n");
        },
        "n");
    centre->addObserver(&second, &Observer::handle, "n");
    centre->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    centre->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(NotificationCenterTest, NestedPostsSeeRemovalsOfTheOuterOne) {
    Observer outer("outer", &log), inner("inner", &log), tail("tail", &log);
    centre->addObserver(
        &outer,
        [&](Ref*) {
            log.emplace_back("outer");
            centre->postNotification("inner");
        },
        "outer");
    centre->addObserver(
        &inner,
        [&](Ref*) {
            log.emplace_back("inner");
            // This runs two posts deep, while tail is still waiting for its turn in the outer
            // "outer" post, which must notice the removal when it resumes.
            centre->removeAllObservers(&tail);
        },
        "inner");
    centre->addObserver(&tail, &Observer::handle, "outer");
    centre->postNotification("outer");
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

} // namespace
