// Port search, discovery, board reset and the console against the simulator.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/studio.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

// The received text is the commands run together: the probe "X", the start-up row "24V", the
// bring-up "2V", "2W", "1H", "520D", then the three read-back requests, whose replies fill Text41
// to Text43 in that order.
TEST(Discovery, FindsTheBoardBringsItUpAndReadsItsValues) {
    Studio s;
    s.connect();
    ui::Form2& f2 = s.app.form2();
    EXPECT_EQ(f2.Text1.Text(), "Gyra Found");
    EXPECT_TRUE(f2.Option3.Value());
    EXPECT_EQ(f2.Text3.Text(), "Com Port 1");
    EXPECT_EQ(s.sim.received(), "X24V2V2W1H520D16384?16418?16417?");
    EXPECT_EQ(f2.Text41.Text(), "0404");
    EXPECT_EQ(f2.Text42.Text(), "2.31");
    EXPECT_EQ(f2.Text43.Text(), "10457");
    EXPECT_EQ(f2.Combo5.ListCount(), 3);
    EXPECT_TRUE(s.dialogs.shown().empty());
}

// Only the board kind differs from the default Studio. The count is asserted first because List(3)
// needs a fourth entry.
TEST(Discovery, AGyraDBoardAddsTheFourthModel) {
    Studio s(FastBoard(sim::BoardKind::Gyra1200));
    s.connect();
    ui::Form2& f2 = s.app.form2();
    EXPECT_EQ(f2.Text41.Text(), "1200");
    ASSERT_EQ(f2.Combo5.ListCount(), 4);
    EXPECT_EQ(f2.Combo5.List(3), "Gyra-D");
}

TEST(Discovery, ReadBacksSplitOverSeveralReadsAreAssembledWhole) {
    // Every reply comes four characters at a time, a tenth of a second
    // apart: each read-back ("R16384: 0404*") takes several reads after the
    // 0.2 s the program waits before reading it.
    Studio s;
    // Nine is the number of commands a full discovery sends, from the probe to the last read-back.
    // At four characters a piece, the 13 characters of "R16384: 0404*" arrive in four parts.
    s.sim.splitReplies(9, 4, 0.1);
    s.connect();
    ui::Form2& f2 = s.app.form2();
    EXPECT_EQ(f2.Text1.Text(), "Gyra Found");
    EXPECT_EQ(f2.Text41.Text(), "0404");
    EXPECT_EQ(f2.Text42.Text(), "2.31");
    EXPECT_EQ(f2.Text43.Text(), "10457");

    // The board reset's reference read-back likewise.
    s.dialogs.queueInput("4711");
    // The reset sends 14 commands, so 20 covers them all, including the final "-15?".
    s.sim.splitReplies(20, 3, 0.1);
    f2.Reset();
    EXPECT_EQ(f2.Text41.Text(), " 4711");
}

TEST(Discovery, APortWithoutADeviceFailsSilently) {
    Studio s;
    ui::Form2& f2 = s.app.form2();
    // The selector stands one above the port number, which is why connect() sets 2 for port 1.
    for (int selector : {5, 1}) {  // port 4 is not in the table; port 0 never exists
        f2.VScroll1.SetValue(selector);
        EXPECT_EQ(f2.Text1.Text(), "Gyra Not Found") << selector;
        EXPECT_FALSE(f2.Option3.Value());
    }
    EXPECT_TRUE(s.dialogs.messages().empty());
    EXPECT_EQ(s.sim.received(), "");
}

// Unlike a missing device, this port opens and the probe goes out; the lost reply must make the
// program close it again.
TEST(Discovery, ABoardThatDoesNotAnswerTheProbeLeavesThePortClosed) {
    Studio s;
    s.sim.dropAcks(1);
    s.connect();
    EXPECT_EQ(s.app.form2().Text1.Text(), "Gyra Not Found");
    EXPECT_FALSE(s.app.form2().Option3.Value());
    EXPECT_FALSE(s.app.link().IsOpen());
}

TEST(Discovery, AStalledBringUpIsNamedOnTheStatusLineAndStopsDiscovery) {
    Studio s;
    s.app.link().setReplyTimeout(0.3);
    // The probe is answered; the start-up row, sent 0.2 s later, is not.
    std::thread dropper([&s] {
        // The drop must be armed between two replies. Waiting for the first command and then 50 ms
        // lets the probe's answer out; arming it earlier would lose that answer and end in "Gyra
        // Not Found" instead.
        s.sim.waitForCommands(1, std::chrono::seconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s.sim.dropAcks(1);
    });
    s.connect();
    dropper.join();
    ui::Form2& f2 = s.app.form2();
    EXPECT_EQ(f2.Text1.Text(), "No reply from turntable to \"24V\"");
    // Nothing may follow the unanswered "24V", so no read-back is requested and Text41 stays
    // empty.
    EXPECT_EQ(s.sim.received(), "X24V");
    EXPECT_EQ(f2.Text41.Text(), "");
}

// An empty entry sends a bare "e" with no number, and the board then reports 0000.
TEST(BoardReset, SendsTheResetSequenceAndReadsTheReferenceBack) {
    const struct {
        const char* typed;
        const char* sentReference;
        const char* shown;
    } cases[] = {{"4711", "4711e", " 4711"}, {"", "e", " 0000"}};
    for (const auto& c : cases) {
        Studio s;
        s.connect();
        // Clears the discovery commands, so the comparison below sees the reset alone.
        s.sim.clearReceived();
        // The answer must be queued before Reset() runs, because the reset asks for the reference
        // in a dialog.
        s.dialogs.queueInput(c.typed);
        s.app.form2().Reset();
        EXPECT_EQ(s.sim.received(), std::string("-1!4096T24V2V0W1H0D3O5K3000P8000R271828182e") +
                                        c.sentReference + "-15?")
            << c.typed;
        EXPECT_EQ(s.app.form2().Text41.Text(), c.shown);
        EXPECT_EQ(s.app.form2().Text2.Text().back(), '*');
        ASSERT_FALSE(s.dialogs.shown().empty());
        EXPECT_EQ(s.dialogs.shown().front().title, "Reset");
    }
}

TEST(Console, SendsTheCommandAsTypedAndShowsOneRead) {
    Studio s;
    s.connect();
    s.sim.clearReceived();
    ui::Form1& f1 = s.app.form1();
    f1.Text1.SetText("2V");
    f1.Command1.Click();
    // The text goes out with no terminator added.
    EXPECT_EQ(s.sim.received(), "2V");
    EXPECT_EQ(f1.Text2.Text(), "*");
}

}  // namespace
}  // namespace korva
