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
    camera::DeviceWorker worker(nullptr, 1000ms);
    std::atomic<bool> slowEnded{false}, cleanedUp{false};
    const auto outcome = worker.Run(
        [&] {
            std::this_thread::sleep_for(300ms);
            slowEnded = true;
        },
        50ms, [&] { cleanedUp = slowEnded.load(); });
    EXPECT_EQ(outcome, camera::DeviceWorker::Outcome::Expired);
    EXPECT_FALSE(slowEnded);
    EXPECT_TRUE(worker.Wedged());

    // A call made while the abandoned one is still out waits for it, within its own bound ...
    EXPECT_EQ(worker.Run([] {}, 20ms), camera::DeviceWorker::Outcome::Wedged);
    bool ran = false;
    EXPECT_EQ(worker.Run([&] { ran = true; }, 1000ms), camera::DeviceWorker::Outcome::Done);
    EXPECT_TRUE(ran);
    // ... and finds the clean-up done.
    EXPECT_TRUE(cleanedUp);
    EXPECT_FALSE(worker.Wedged());
}

// Connecting to a slow body: the wait is bounded by the body's silence, not
// by the length of the whole call.
TEST(DeviceWorker, AWaitBoundedBySilenceLastsWhileTheDeviceKeepsAnswering) {
    using Clock = std::chrono::steady_clock;
    const struct {
        const char* what;
        int signs;  // signs of life, 100 ms apart, before the task goes quiet
        std::chrono::milliseconds ceiling;
        camera::DeviceWorker::Outcome outcome;
    } cases[] = {
        {"answers throughout, longer than the silence bound", 8, 5000ms,
         camera::DeviceWorker::Outcome::Done},
        {"stops answering", 2, 5000ms, camera::DeviceWorker::Outcome::Expired},
        {"answers on past the ceiling", 8, 400ms, camera::DeviceWorker::Outcome::Expired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera::DeviceWorker worker(nullptr, 1000ms);
        std::atomic<Clock::rep> last{0};
        const auto started = Clock::now();
        const auto outcome = worker.RunWhileProgressing(
            [&] {
                for (int i = 0; i < c.signs; ++i) {
                    std::this_thread::sleep_for(100ms);
                    last = Clock::now().time_since_epoch().count();
                }
                std::this_thread::sleep_for(c.signs < 8 ? 2000ms : 0ms);
            },
            250ms, c.ceiling, [&] { return Clock::time_point(Clock::duration(last.load())); });
        const auto took = Clock::now() - started;
        EXPECT_EQ(outcome, c.outcome);
        if (c.outcome == camera::DeviceWorker::Outcome::Done) {
            EXPECT_GE(took, 800ms);
        }
        if (c.signs == 2) {
            EXPECT_LT(took, 1500ms) << "ended by the silence, not the task";
        }
        if (c.ceiling < 1000ms) {
            EXPECT_LT(took, 700ms) << "ended by the ceiling";
        }
    }
}

TEST(DeviceWorker, IdleRoundsComeBetweenCallsPacedByTheClock) {
    std::atomic<int> rounds{0};
    camera::DeviceWorker worker([&] { ++rounds; }, 20ms);
    std::this_thread::sleep_for(210ms);
    const int seen = rounds;
    EXPECT_GE(seen, 2);
    EXPECT_LE(seen, 11);  // never sooner than every 20 ms
    int order = 0;
    EXPECT_EQ(worker.Run([&] { order = rounds; }, 1000ms), camera::DeviceWorker::Outcome::Done);
    EXPECT_GE(order, seen);
}

}  // namespace
}  // namespace korva
