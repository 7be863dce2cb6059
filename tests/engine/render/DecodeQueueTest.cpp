#include "engine/render/DecodeQueue.h"

#include "tests/support/PictureFolderTest.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

class DecodeQueueTest : public testsupport::PictureFolderTest {
protected:
    DecodeQueueTest() : PictureFolderTest("decode-queue-test") {}

    std::string writePicture(const std::string& name, Color4B color) {
        return PictureFolderTest::writePicture(name, color, 3, 2);
    }
};

TEST_F(DecodeQueueTest, JobsWaitToBeAskedForWhilePrefetchedAndTakenOnesDecode) {
    DecodeQueue queue;
    auto later = queue.add(writePicture("later.png", {1, 2, 3, 255}));
    auto soon = queue.add(writePicture("soon.png", {4, 5, 6, 128}));
    auto now = queue.add(writePicture("now.png", {7, 8, 9, 255}));

    queue.prefetch(soon);
    queue.waitUntilIdle();
    // Only the prefetched one was decoded: the others still wait.
    EXPECT_EQ(queue.pendingCount(), 2u);

    // Taken before any worker got to it: decoded on this thread.
    DecodeQueue::Result taken = queue.take(now);
    EXPECT_EQ(taken.image.getPixel(2, 1), Color4B(7, 8, 9, 255));
    EXPECT_FALSE(taken.hasAlpha);
    EXPECT_EQ(queue.pendingCount(), 1u);

    DecodeQueue::Result prefetched = queue.take(soon);
    EXPECT_EQ(prefetched.image.getPixel(0, 0), Color4B(4, 5, 6, 128));
    EXPECT_TRUE(prefetched.hasAlpha);

    queue.prefetch(later);
    queue.waitUntilIdle();
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_EQ(queue.take(later).image.getPixel(1, 1), Color4B(1, 2, 3, 255));
    // A result is handed out once.
    EXPECT_TRUE(queue.take(later).image.isEmpty());
}

TEST_F(DecodeQueueTest, FilesThatDoNotDecodeGiveAnEmptyImageAndTheReason) {
    const std::string broken = (dir_ / "broken.png").string();
    {
        Image image;
        image.initWithColor(3, 2, {1, 1, 1, 255});
        ASSERT_TRUE(image.saveToFile(broken));
        fs::resize_file(broken, 40); // the header stays, the pixels are cut off
    }
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{(dir_ / "gone.png").string(), "no such file"}, {broken, "can decode"}};
    DecodeQueue queue;
    for (const auto& c : cases) {
        auto job = queue.add(c.path);
        queue.prefetch(job);
        DecodeQueue::Result result = queue.take(job);
        EXPECT_TRUE(result.image.isEmpty()) << c.path;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.path << ": " << result.reason;
    }
}

TEST_F(DecodeQueueTest, CancelledJobsAreNotDecoded) {
    DecodeQueue queue;
    auto job = queue.add(writePicture("a.png", {1, 2, 3, 255}));
    queue.cancel(job);
    EXPECT_EQ(queue.pendingCount(), 0u);
    queue.prefetch(job);
    queue.waitUntilIdle();
    EXPECT_TRUE(queue.take(job).image.isEmpty());
}

// Many textures' worth of jobs taken while the workers decode the rest: each result belongs to its file.
TEST_F(DecodeQueueTest, TakingWhileWorkersDecodeGivesEachJobItsOwnPixels) {
    DecodeQueue queue;
    std::vector<std::shared_ptr<DecodeQueue::Job>> jobs;
    for (int i = 0; i < 24; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        jobs.push_back(queue.add(writePicture("p" + std::to_string(i) + ".png", {v, v, v, 255})));
    }
    for (const auto& job : jobs)
        queue.prefetch(job);
    for (int i = 23; i >= 0; --i) {
        const auto v = static_cast<std::uint8_t>(i);
        EXPECT_EQ(queue.take(jobs[static_cast<std::size_t>(i)]).image.getPixel(0, 0), Color4B(v, v, v, 255))
            << i;
    }
    queue.waitUntilIdle();
    EXPECT_EQ(queue.pendingCount(), 0u);
}

// The sanitizers bring their own allocator, which keeps freed memory its own way.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
double residentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

class DecodeQueueMemoryTest : public DecodeQueueTest {
protected:
    // A 16 MB picture decoded (by a worker of queue when it was asked for, else on this thread) and freed on
    // this thread, with a small block allocated after it still held: the resident megabytes just before and
    // just after it is freed.
    std::pair<double, double> decodeAndFree(DecodeQueue& queue, bool onAWorker) {
        Image big;
        big.initWithColor(2000, 2000, {9, 8, 7, 255});
        const std::string path = (dir_ / "big.png").string();
        EXPECT_TRUE(big.saveToFile(path));
        big = Image();
        auto job = queue.add(path);
        if (onAWorker) {
            queue.prefetch(job);
            queue.waitUntilIdle();
        }
        std::optional<DecodeQueue::Result> result = queue.take(job);
        const auto held = std::make_unique<std::array<char, 4096>>();
        const double before = residentMb();
        result.reset();
        return {before, residentMb()};
    }
};

// Left to the queue's settings, a large picture's pixels go back to the system as soon as they are freed,
// though the heap above them is in use: none left resident for a later theme to add to.
TEST_F(DecodeQueueMemoryTest, ALargePictureFreedGoesBackAtOnce) {
    // As after a first large block was freed: glibc keeps blocks up to its size in its heaps from then on.
    std::free(std::malloc(std::size_t{32} << 20));
    DecodeQueue queue;
    const auto [before, after] = decodeAndFree(queue, false);
    EXPECT_GT(before - after, 12.0);
}

// Pixels a worker decoded and this thread freed stay in the worker's heap until a release hands them back.
TEST_F(DecodeQueueMemoryTest, AReleaseHandsTheMemoryOfFreedPixelsBack) {
    DecodeQueue queue;
    // The picture's buffer then comes from the worker's heap, which the C library never shrinks by itself.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const auto [before, after] = decodeAndFree(queue, true);
    EXPECT_LT(before - after, 4.0);
    queue.releaseFreedMemory();
    queue.waitUntilIdle();
    EXPECT_GT(after - residentMb(), 8.0);
}
#endif

} // namespace
} // namespace engine
