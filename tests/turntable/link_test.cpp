/*
 * Checks how the link waits for the controller's replies, with the port replaced by a script of
 * reads and the clock by a test clock. A wait takes reads from the script until its own rule for a
 * finished reply is met, the timeout passes or a shared read budget is spent. A timeout throws and
 * leaves a text naming the last command in the status sink, whereas a spent budget returns an
 * unanswered reply. The port must be opened before a command is sent. The last test repeats the
 * delays and timeouts across midnight, where the time of day jumps back.
 */
#include "turntable/link.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>

#include "core/clock.h"

namespace korva {
namespace {

// A port whose reads come from a script, one entry per read; an empty entry
// is a read that finds nothing waiting.
class ScriptedPort : public turntable::Port {
  public:
    std::deque<std::string> reads;
    std::string written;
    bool opened = false;
    // Makes writes fail while isOpen() still says true, as with a device that is gone although its
    // port was not closed.
    bool vanish = false;

    void open(int number) override {
        if (number <= 0) throw turntable::LinkError("no such port");
        opened = true;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    void write(std::string_view text) override {
        if (vanish) throw turntable::LinkError("device gone");
        written += text;
    }
    std::string readAll() override {
        // A used-up script goes on reading as empty, like a silent controller, so a wait has to
        // end by its own limit.
        if (reads.empty()) return {};
        std::string r = reads.front();
        reads.pop_front();
        return r;
    }
    int bytesAvailable() override {
        // Counts the front entry alone, not the sum of the script. An empty entry in front
        // therefore reports 0 even when text follows it.
        return reads.empty() ? 0 : static_cast<int>(reads.front().size());
    }
};

class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        link.setStatusSink([this](const std::string& s) { status = s; });
        link.OpenPort(1);
    }
    ScriptedPort port;
    core::TestClock clock;
    turntable::Link link{port, clock};
    std::string status;
};

TEST_F(LinkTest, WholeStarWaitEndsOnlyOnAReadThatIsExactlyAStar) {
    // The star in "12*" has company and does not end the wait. The empty reads count too, which
    // makes four.
    port.reads = {"", "12*", "", "*"};
    const turntable::Reply r = link.WaitWholeStar();
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.reads, 4);
    EXPECT_EQ(r.text, "*");
}

TEST_F(LinkTest, LastStarWaitEndsOnTheReadThatEndsInAStar) {
    // "*junk" holds a star but does not end in one. The reply keeps the text of the final read and
    // drops the three before it.
    port.reads = {"R163", "84: 1200", "*junk", "12*"};
    const turntable::Reply r = link.WaitLastStar();
    EXPECT_EQ(r.text, "12*");
    EXPECT_EQ(r.reads, 4);
}

TEST_F(LinkTest, ReadBackWaitKeepsEveryReadOfItsReply) {
    port.reads = {"R163", "", "84: 1200", "*"};
    const turntable::Reply timed = link.WaitReadBack();
    EXPECT_TRUE(timed.answered);
    EXPECT_EQ(timed.text, "R16384: 1200*");
    EXPECT_EQ(timed.reads, 4);
    // On a budget, the text so far stays with a wait that runs out of reads.
    turntable::ReadBudget budget{.used = 0, .limit = 5};
    port.reads = {"R1641", "8: 2.3", "1, Y*"};
    EXPECT_EQ(link.WaitReadBack(budget).text, "R16418: 2.31, Y*");
    port.reads = {"R16417: 10"};
    const turntable::Reply cut = link.WaitReadBack(budget);
    EXPECT_FALSE(cut.answered);
    EXPECT_EQ(cut.text, "R16417: 10");
}

TEST_F(LinkTest, ALostStarEndsInTheBoundedTimeoutNamingTheCommand) {
    link.setReplyTimeout(3.0);
    link.Send("2V");
    const double start = clock.monotonic();
    EXPECT_THROW(link.WaitWholeStar(), turntable::LinkTimeout);
    EXPECT_GE(clock.monotonic() - start, 3.0);
    // The wait may overshoot its timeout by less than 0.1 s, which limits how long it may sleep
    // between two reads.
    EXPECT_LT(clock.monotonic() - start, 3.1);
    EXPECT_EQ(status, "No reply from turntable to \"2V\"");
}

TEST_F(LinkTest, TheSharedReadBudgetEndsTheWaitDuringWhichItRunsOut) {
    turntable::ReadBudget budget;
    port.reads = {"R16384: 0404*"};
    EXPECT_TRUE(link.WaitLastStar(budget).answered);
    EXPECT_EQ(budget.used, 1);
    port.reads = {"no star"};
    const turntable::Reply r = link.WaitLastStar(budget);
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(budget.used, 1000);
    // The budget goes from 1 to 1000, which is 999 steps, yet 998 reads are reported: the step
    // that reaches the limit is not counted as a read.
    EXPECT_EQ(r.reads, 998);
    // Later waits on a spent budget end at once rather than spin forever.
    EXPECT_FALSE(link.WaitLastStar(budget).answered);
}

TEST_F(LinkTest, AnyByteWaitLeavesTheTextInTheBuffer) {
    port.reads = {"", "*"};
    // Drops the empty entry by hand. This wait looks at the bytes available without reading, so an
    // empty entry would stay in front and hide the star.
    port.reads.pop_front();
    EXPECT_EQ(link.WaitAnyByte(1), 1);
    EXPECT_EQ(link.ReadInput(), "*");
}

TEST_F(LinkTest, StarCountWaitGathersRepliesSplitOverReads) {
    // The stars add up over the reads: 2 + 0 + 3 + 1 = 6, reached on the fourth.
    port.reads = {"**", "", "***", "*"};
    const turntable::Reply r = link.WaitStars(6);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.text, "******");
    EXPECT_EQ(r.reads, 4);
    EXPECT_TRUE(port.reads.empty());
}

TEST_F(LinkTest, StarCountWaitShortOfItsStarsTimesOutNamingTheLastCommand) {
    link.setReplyTimeout(1.0);
    link.Send("520D");
    // Five stars, one short of the six awaited. The status names the command without the stars
    // that did arrive.
    port.reads = {"*****"};
    const double start = clock.monotonic();
    EXPECT_THROW(link.WaitStars(6), turntable::LinkTimeout);
    EXPECT_GE(clock.monotonic() - start, 1.0);
    EXPECT_EQ(status, "No reply from turntable to \"520D\"");
}

TEST_F(LinkTest, SendingOnAClosedOrVanishedPortReportsAndThrows) {
    // Two failures with different texts: first the port is open but the write throws, then the
    // port is closed and the link reports the command as not sent.
    port.vanish = true;
    EXPECT_THROW(link.Send("X"), turntable::LinkError);
    EXPECT_NE(status.find("Com Port lost"), std::string::npos);
    link.ClosePort();
    EXPECT_THROW(link.Send("1H"), turntable::LinkError);
    EXPECT_EQ(status, "Com Port not open: \"1H\" not sent");
}

TEST_F(LinkTest, AWaitOnAPortClosedUnderItEndsAtOnce) {
    const std::pair<const char*, std::function<void()>> waits[] = {
        {"whole star", [this] { link.WaitWholeStar(); }},
        {"last star", [this] { link.WaitLastStar(); }},
        {"any byte", [this] { link.WaitAnyByte(1); }},
        {"star count", [this] { link.WaitStars(6); }},
        {"read budget",
         [this] {
             turntable::ReadBudget budget;
             link.WaitLastStar(budget);
         }},
    };
    for (const auto& [what, wait] : waits) {
        SCOPED_TRACE(what);
        // Each lap has to open the port again because the one before left it closed. The command
        // is sent while the port is open, so that the status has a name to give.
        link.OpenPort(1);
        link.Send("2V");
        link.ClosePort();
        const double start = clock.monotonic();
        EXPECT_THROW(wait(), turntable::LinkError);
        // Exact equality: the wait must end before it sleeps at all.
        EXPECT_EQ(clock.monotonic(), start);
        EXPECT_EQ(status, "Com Port not open: no reply to \"2V\"");
    }
}

// A test clock started a tenth of a second before midnight, so the
// seconds-of-day reading falls back to 0 during every wait. A wait measured on
// that reading would never end: the guard turns such a runaway into a failure.
class MidnightClock final : public core::Clock {
  public:
    // Not derived from std::exception, so a handler for standard exceptions cannot swallow it on
    // the way to the test.
    struct RunawayWait {};
    double secondsOfDay() const override { return clock_.secondsOfDay(); }
    double monotonic() const override { return clock_.monotonic(); }
    void sleep(double seconds) override {
        slept_ += seconds;
        // Adds up the time slept over the clock's life. 60 s is far beyond the 3 s timeout used
        // below, so a wait that ends properly does not come near it.
        if (slept_ > 60) throw RunawayWait{};
        clock_.sleep(seconds);
    }

  private:
    core::TestClock clock_{86399.9};
    double slept_ = 0;
};

TEST(LinkAcrossMidnight, DelaysAndTimeoutsLastTheirTimeOverMidnight) {
    struct Case {
        const char* what;
        // The least time the wait must take; it may run over by less than 0.01 s.
        double length;
        std::function<void(turntable::Link&)> wait;
    };
    const Case cases[] = {
        {"delay of 0.2 s", 0.2, [](turntable::Link& link) { link.WaitSeconds(0.2); }},
        {"lost star, 3 s timeout", 3.0,
         [](turntable::Link& link) {
             link.Send("I");
             EXPECT_THROW(link.WaitWholeStar(), turntable::LinkTimeout);
         }},
        {"lost reply text, 3 s timeout", 3.0,
         [](turntable::Link& link) {
             link.Send("R");
             EXPECT_THROW(link.WaitLastStar(), turntable::LinkTimeout);
         }},
        {"lost byte, 3 s timeout", 3.0,
         [](turntable::Link& link) {
             link.Send("-800S");
             EXPECT_THROW(link.WaitAnyByte(3), turntable::LinkTimeout);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new port, clock and link for each case, so that every wait starts at 86399.9 s and
        // crosses midnight itself.
        ScriptedPort port;
        MidnightClock clock;
        turntable::Link link{port, clock};
        link.setReplyTimeout(3.0);
        link.OpenPort(1);
        // For the shortest case 86399.9 + 0.2 = 86400.1, just past the 86400 seconds of a day.
        ASSERT_GT(clock.secondsOfDay() + c.length, 86400.0) << "the wait must span midnight";
        const double start = clock.monotonic();
        // Catches a runaway from the bare delay. In the timeout cases EXPECT_THROW catches it
        // first and reports it as the wrong exception type.
        try {
            c.wait(link);
        } catch (const MidnightClock::RunawayWait&) {
            ADD_FAILURE() << "the wait did not end after midnight";
        }
        EXPECT_GE(clock.monotonic() - start, c.length);
        EXPECT_LT(clock.monotonic() - start, c.length + 0.01);
    }
}

}  // namespace
}  // namespace korva
