// gyra-sim's options, faults above all: each fault text is read as meant, and
// a wrong one is refused with the option it came in.

#include "sim/sim_args.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace korva::sim {
namespace {

using Kind = ScheduledFault::Kind;

// A field the text leaves out is expected at its default: command 1, piece length 1, and zero
// seconds except for a split, which gets 0.1. So "split=4@7" gives pieces of 4 at command 7 with
// 0.1 seconds, while "split=2,0.5" sets the seconds and falls back to command 1.
TEST(SimArgs, FaultsAreReadWithTheirValuesAndCommandNumbers) {
    const struct {
        const char* text;
        Kind kind;
        long at;
        double seconds;
        std::size_t piece;
        std::string bytes;
    } cases[] = {
        {"lost", Kind::Lost, 1, 0, 1, ""},
        {"lost@12", Kind::Lost, 12, 0, 1, ""},
        {"late=2.5@3", Kind::Late, 3, 2.5, 1, ""},
        {"split=4@7", Kind::Split, 7, 0.1, 4, ""},
        {"split=2,0.5", Kind::Split, 1, 0.5, 2, ""},
        {"garbage=**@5", Kind::Garbage, 5, 0, 1, "**"},
        {"garbage=\\x01R\\\\", Kind::Garbage, 1, 0, 1, "\x01R\\"},
        // "@" inside the text stays text unless digits follow it to the end.
        {"stray=a@b", Kind::Stray, 1, 0, 1, "a@b"},
        {"stray=a@b@2", Kind::Stray, 2, 0, 1, "a@b"},
        {"vanish@40", Kind::Vanish, 40, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ScheduledFault f = ParseFault(c.text);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.atCommand, c.at);
        EXPECT_DOUBLE_EQ(f.seconds, c.seconds);
        EXPECT_EQ(f.pieceLength, c.piece);
        EXPECT_EQ(f.bytes, c.bytes);
    }
}

TEST(SimArgs, AWrongFaultIsRefusedNamingTheOption) {
    // The harder cases are a value that is not finite, command number 0, a command number of
    // twenty digits that fits no integer type, and escapes that are unknown or cut short.
    for (const char* text : {"", "lose", "lost=1", "late", "late=-1", "late=soon", "late=inf@2",
                             "split=0", "split=3,", "split=3,-0.1", "garbage=", "vanish@0",
                             "vanish@99999999999999999999", "stray=\\q", "garbage=\\x4"}) {
        SCOPED_TRACE(text);
        try {
            ParseFault(text);
            // Recorded without leaving the test, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Searching backwards from position 0 can only match at the very start, so a message
            // that names the option later on fails as well.
            EXPECT_EQ(std::string(e.what()).rfind("--fault", 0), 0u) << e.what();
        }
    }
}

TEST(SimArgs, SeveralFaultsAndTheBoardOptionsTogether) {
    const SimOptions o = ParseSimArgs(
        {"--board", "1200", "--fault", "lost@2", "--time-scale", "10", "--fault", "vanish@5"});
    EXPECT_EQ(o.board, BoardKind::Gyra1200);
    EXPECT_DOUBLE_EQ(o.timeScale, 10);
    // Stops the test on a wrong count, because the next lines index both entries.
    ASSERT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.faults[0].kind, Kind::Lost);
    EXPECT_EQ(o.faults[1].atCommand, 5);
    EXPECT_THROW(ParseSimArgs({"--fault"}), std::invalid_argument);
}

// Help is answered even beside a value the parser would refuse.
TEST(SimArgs, HelpAnywhereIsAnsweredBeforeAnyValueIsJudged) {
    // In the last line "--help" stands where the value of "--fault" would be and must still count
    // as a request for help.
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"--help"}, {"--board", "999", "-h"}, {"--fault", "--help"}}) {
        bool help = false;
        EXPECT_NO_THROW(ParseSimArgs(line, &help));
        EXPECT_TRUE(help);
    }
    bool help = false;
    ParseSimArgs({"--board", "404"}, &help);
    EXPECT_FALSE(help);
}

}  // namespace
}  // namespace korva::sim
