/*
 * Checks that tasks posted from another thread wait in a queue, run in the order posted when the
 * Director next steps, and that a task posted by a running task waits one step more.
 */
#include "engine/runtime/FrameThread.h"

#include "engine/runtime/Director.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::FrameThread;

TEST(FrameThreadTest, TasksFromOtherThreadsRunAtTheNextFrameInOrder) {
    std::vector<std::string> ran;
    // Joining first means both posts are in the queue before the check, and the tasks then touch
    // the vector from this thread alone.
    std::thread([&] {
        FrameThread::post([&] { ran.emplace_back("first"); });
        FrameThread::post([&] {
            ran.emplace_back("second");
            // Posted while the queue runs: waits for the frame after.
            FrameThread::post([&] { ran.emplace_back("third"); });
        });
    }).join();
    EXPECT_TRUE(ran.empty());
    engine::Director::getInstance()->step(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    engine::Director::getInstance()->step(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    engine::Director::destroyInstance();
}

} // namespace
