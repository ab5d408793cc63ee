// The worker thread that owns a camera: bounded waits, abandoned calls, and
// the idle rounds between calls.

#include "camera/gphoto_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace korva {
namespace {

using namespace std::chrono_literals;

TEST(DeviceWorker, ACallPastItsBoundIsAbandonedAndItsCleanUpFollowsIt) {
    DeviceWorker worker(nullptr, 1000ms);
    std::atomic<bool> slowEnded{false}, cleanedUp{false};
    const auto outcome = worker.Run(
        [&] {
            std::this_thread::sleep_for(300ms);
            slowEnded = true;
        },
        50ms, [&] { cleanedUp = slowEnded.load(); });
    EXPECT_EQ(outcome, DeviceWorker::Outcome::Expired);
    EXPECT_FALSE(slowEnded);
    EXPECT_TRUE(worker.Wedged());

    // A call made while the abandoned one is still out waits for it, within its own bound ...
    EXPECT_EQ(worker.Run([] {}, 20ms), DeviceWorker::Outcome::Wedged);
    bool ran = false;
    EXPECT_EQ(worker.Run([&] { ran = true; }, 1000ms), DeviceWorker::Outcome::Done);
    EXPECT_TRUE(ran);
    // ... and finds the clean-up done.
    EXPECT_TRUE(cleanedUp);
    EXPECT_FALSE(worker.Wedged());
}

TEST(DeviceWorker, IdleRoundsComeBetweenCallsPacedByTheClock) {
    std::atomic<int> rounds{0};
    DeviceWorker worker([&] { ++rounds; }, 20ms);
    std::this_thread::sleep_for(210ms);
    const int seen = rounds;
    EXPECT_GE(seen, 2);
    EXPECT_LE(seen, 11);  // never sooner than every 20 ms
    int order = 0;
    EXPECT_EQ(worker.Run([&] { order = rounds; }, 1000ms), DeviceWorker::Outcome::Done);
    EXPECT_GE(order, seen);
}

}  // namespace
}  // namespace korva
