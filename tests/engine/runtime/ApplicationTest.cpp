/*
 * Checks that getInstance follows the lifetime of the one Application object and that the interval
 * it sets arrives at the Director.
 */
#include "engine/runtime/Application.h"

#include "engine/runtime/Director.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        setAnimationInterval(1.0 / 30);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(ApplicationTest, InstanceIsTheLiveObjectAndForwardsTheInterval) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
        EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 30);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    // The Director outlives the app, so it is destroyed here to keep the changed interval out of
    // other tests.
    Director::destroyInstance();
}

} // namespace
