// The real serial link against the controller simulator on a pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "core/clock.h"
#include "sim/controller_sim.h"
#include "turntable/link.h"
#include "turntable/serial_port.h"

namespace korva {
namespace {

// Runs on the system clock, so waits and delays here take real time and upper bounds must leave
// slack for a busy machine. The members are declared in the order they depend on each other: the
// table before the port that refers to it, the port and the clock before the link.
class LinkOnSimulator : public ::testing::Test {
  protected:
    LinkOnSimulator() {
        table.setConfigured({sim.path()});
        link.setReplyTimeout(2.0);
        link.setStatusSink([this](const std::string& s) { status = s; });
        link.OpenPort(1);
    }
    sim::ControllerSim sim;
    turntable::PortTable table;
    turntable::SerialPort port{table};
    core::SystemClock clock;
    turntable::Link link{port, clock};
    std::string status;
};

TEST_F(LinkOnSimulator, ProbeIsAnsweredAndTheControllerReceivesExactlyTheCommand) {
    link.Send("X");
    link.WaitSeconds(0.2);
    // This budget counts reads, not seconds, so the pause above gives the simulator time to answer
    // before the reads start being spent.
    turntable::ReadBudget budget;
    const turntable::Reply r = link.WaitLastStar(budget);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.text.back(), '*');
    EXPECT_EQ(sim.received(), "X");
}

TEST_F(LinkOnSimulator, ASplitReplyEndsTheLastStarWaitOnItsLastPiece) {
    sim.splitReplies(1, 4, 0.05);
    link.Send("16384?");
    const turntable::Reply r = link.WaitLastStar();
    EXPECT_GT(r.reads, 1);
    EXPECT_EQ(r.text.back(), '*');
    // The text is the last read alone: the whole reply is longer than the 4 characters a piece may
    // have.
    EXPECT_LE(r.text.size(), 4u);
}

TEST_F(LinkOnSimulator, AStarInsideOtherTextDoesNotEndTheWholeStarWait) {
    sim.injectGarbage("12*");
    // Waits until the three bytes are in the buffer without taking them out, so "12*" is a read of
    // its own. The delayed acknowledgement then comes in a later read; merged into "12**" it could
    // not end the wait.
    ASSERT_GE(link.WaitAnyByte(3), 3);
    sim.delayNextAck(0.1);
    link.Send("2V");
    const turntable::Reply r = link.WaitWholeStar();
    EXPECT_EQ(r.text, "*");
    EXPECT_GE(r.reads, 2);
}

TEST_F(LinkOnSimulator, ALostStarEndsInTheBoundedTimeoutWithAStatusText) {
    link.setReplyTimeout(0.3);
    sim.dropAcks(1);
    link.Send("1H");
    const double start = clock.monotonic();
    EXPECT_THROW(link.WaitWholeStar(), turntable::LinkTimeout);
    EXPECT_LT(clock.monotonic() - start, 1.5);
    EXPECT_EQ(status, "No reply from turntable to \"1H\"");
}

TEST_F(LinkOnSimulator, ATimeoutNamesWhatArrivedInsteadOfTheAcknowledgement) {
    // A stray "*" beside the acknowledgement is no whole "*": the wait keeps
    // its rule and times out, but says what it read.
    link.setReplyTimeout(0.3);
    sim.dropAcks(1);
    sim.injectGarbage("**");
    link.Send("-267S");
    EXPECT_THROW(link.WaitWholeStar(), turntable::LinkTimeout);
    EXPECT_EQ(status, "No reply from turntable to \"-267S\": received \"**\"");
    // Bytes the status line cannot show are written as hex.
    sim.dropAcks(1);
    // The escape stops before R, which is no hex digit, so two bytes arrive: the value 1, shown as
    // \x01, and a plain R.
    sim.injectGarbage("\x01R");
    link.Send("2V");
    EXPECT_THROW(link.WaitLastStar(), turntable::LinkTimeout);
    EXPECT_EQ(status, "No reply from turntable to \"2V\": received \"\\x01R\"");
}

TEST_F(LinkOnSimulator, AVanishedPortIsReportedNotHungOn) {
    sim.vanish();
    EXPECT_THROW(
        {
            link.Send("I");
            link.WaitWholeStar();
        },
        turntable::LinkError);
    EXPECT_FALSE(status.empty());
}

TEST_F(LinkOnSimulator, APortThatVanishesDuringAWaitIsNamedAtOnceNotAtTheTimeout) {
    const std::pair<const char*, std::function<void()>> waits[] = {
        {"whole star", [this] { link.WaitWholeStar(); }},
        {"last star", [this] { link.WaitLastStar(); }},
        {"any byte", [this] { link.WaitAnyByte(1); }},
        {"star count", [this] { link.WaitStars(2); }},
    };
    for (const auto& [what, wait] : waits) {
        SCOPED_TRACE(what);
        sim::ControllerSim board;
        table.setConfigured({board.path()});
        link.OpenPort(1);
        // Far above the 1 s bound below, so a wait that merely ran into its timeout cannot pass
        // for one that noticed the lost port.
        link.setReplyTimeout(30);
        status.clear();
        board.dropAcks(1);
        link.Send("1H");
        // The thread holds the board by reference and must be joined before the lap ends.
        // EXPECT_THROW catches a wrong exception too, so the join is reached either way.
        std::thread unplug([&board] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            board.vanish();
        });
        const double start = clock.monotonic();
        EXPECT_THROW(wait(), turntable::LinkError);
        unplug.join();
        EXPECT_LT(clock.monotonic() - start, 1.0);
        // A find from the right limited to position 0 tests that the status starts with this text;
        // more may follow the path.
        EXPECT_EQ(status.rfind("Com Port lost: " + board.path(), 0), 0u) << status;
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST(PortTable, PortZeroAndPortsBeyondTheTableDoNotExist) {
    turntable::PortTable table;
    table.setConfigured({"/dev/null-a", "/dev/null-b"});
    // Port numbers count from 1: 2 is the second entry, while 0 and 3 give an empty name.
    EXPECT_EQ(table.device(0), "");
    EXPECT_EQ(table.device(2), "/dev/null-b");
    EXPECT_EQ(table.device(3), "");
    turntable::SerialPort port(table);
    EXPECT_THROW(port.open(0), turntable::LinkError);
    EXPECT_THROW(port.open(7), turntable::LinkError);
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace korva
