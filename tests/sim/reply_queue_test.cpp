/*
 * Drives the reply queue with made-up times instead of a running clock, so that delays and splits
 * are checked exactly and without sleeping. The helper plays the port's writer: it asks for what
 * is due at a moment and reports it as consumed until nothing more is due.
 */
#include "sim/reply_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::sim {
namespace {

using std::chrono::milliseconds;

const SimClock::time_point t0{};

// Everything written by `at`, one entry per write.
std::vector<std::string> writtenBy(ReplyQueue& queue, SimClock::time_point at) {
    std::vector<std::string> writes;
    // Each piece must be reported as consumed before the next is asked for; otherwise due() would
    // offer the same bytes again and the loop wouldn't end.
    for (auto piece = queue.due(at); !piece.empty(); piece = queue.due(at)) {
        writes.emplace_back(piece);
        queue.consumed(piece.size());
    }
    return writes;
}

TEST(ReplyQueueTest, DelayedReplyHoldsBackTheOnesBehindIt) {
    ReplyQueue queue;
    queue.delayNext(1.0);
    queue.queueReply("*", t0);
    queue.queueRaw("garbage", t0);
    queue.queueReply("X*", t0);
    // The 1.0 s delay applies to the first reply alone, yet nothing behind it may overtake it: at
    // 999 ms nothing is due, at 1000 ms all three are.
    EXPECT_TRUE(writtenBy(queue, t0 + milliseconds(999)).empty());
    EXPECT_EQ(writtenBy(queue, t0 + milliseconds(1000)),
              (std::vector<std::string>{"*", "garbage", "X*"}));
}

TEST(ReplyQueueTest, SplitRepliesComeInPiecesThenWhole) {
    ReplyQueue queue;
    queue.splitNext(1, 8, 0.1);
    queue.queueReply("R16384: 0404*", t0);
    queue.queueReply("*", t0);
    // "R16384: " is exactly the 8 characters of the first piece. The remaining "0404*" follows 0.1
    // s later, and the unsplit "*" waits behind it.
    EXPECT_EQ(writtenBy(queue, t0), (std::vector<std::string>{"R16384: "}));
    EXPECT_EQ(queue.nextDue(), t0 + milliseconds(100));
    EXPECT_EQ(writtenBy(queue, t0 + milliseconds(100)), (std::vector<std::string>{"0404*", "*"}));
}

TEST(ReplyQueueTest, DroppedRepliesAreNeverWritten) {
    ReplyQueue queue;
    queue.dropNext(2);
    // The return value tells whether the reply was queued; the two dropped ones use up the count,
    // so the third passes.
    EXPECT_FALSE(queue.queueReply("*", t0));
    EXPECT_FALSE(queue.queueReply("*", t0));
    EXPECT_TRUE(queue.queueReply("Gyra 4.04*", t0));
    EXPECT_EQ(writtenBy(queue, t0), (std::vector<std::string>{"Gyra 4.04*"}));
}

TEST(ReplyQueueTest, PartialWriteKeepsTheRest) {
    ReplyQueue queue;
    queue.queueReply("R-15:  1234*", t0);
    queue.consumed(4);
    EXPECT_EQ(queue.due(t0), ":  1234*");
}

}  // namespace
}  // namespace korva::sim
