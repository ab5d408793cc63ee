/*
 * Talks to a simulated turntable controller from both ends: a client writes command text to its
 * pseudo-terminal and reads the replies, while the tests look at the simulator's own record of
 * bytes, commands and stage. A command ends in a command character and normally earns one star, so
 * waiting for stars keeps the two sides in step. The star to a move comes while the table is still
 * turning; an "I" sent after it holds its own star until the motion ends. Faults are set up before
 * the command they strike, by a call or in the options.
 */
#include "sim/controller_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/pty_client.h"

namespace korva::sim {
namespace {

using std::chrono::milliseconds;
using test::kReplyBound;
using test::PtyClient;

// A simulator with a client on its port.
struct Rig {
    explicit Rig(SimOptions options = {}) : sim(std::move(options)), client(sim.path()) {}
    // Declared before the client because members are built in this order: the client opens the
    // path of a simulator that must already exist. Destruction runs the other way round.
    ControllerSim sim;
    PtyClient client;
};

// Polls the stage until `ready` holds, for at most the reply bound.
template <typename Pred>
bool stageReaches(const ControllerSim& sim, Pred ready) {
    auto deadline = std::chrono::steady_clock::now() + kReplyBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready(sim.stage())) return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
}

// The read-back rule for registers 16418 and 16417: from character 9,
// (position of the first "Y") - 11 characters.
std::string byYRule(const std::string& reply) {
    // find counts from 0 and the rule from 1, hence y + 1. For "V3.1b" the "Y" stands at index 15:
    // 16 - 11 gives 5 characters from index 8, leaving out the two just before the marker.
    auto y = reply.find('Y');
    // With a "Y" among the first ten characters the unsigned subtraction would wrap to a huge
    // count, and substr would return the rest of the reply or throw.
    if (y == std::string::npos || y + 1 < 11) return "<no Y>";
    return reply.substr(8, y + 1 - 11);
}

TEST(ControllerSimTest, ClientOpensTheSlavePath) {
    Rig rig;
    EXPECT_EQ(rig.sim.path().rfind("/dev/pts/", 0), 0u) << rig.sim.path();
    EXPECT_TRUE(rig.client.isOpen());
}

// A simulator nobody reads back (the program's own studio) answers as
// always but keeps nothing of what it received.
TEST(ControllerSimTest, WithoutKeepingWhatArrivedItStillAnswersAndKeepsNothing) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        SimOptions o;
        o.keepReceived = keep;
        Rig rig(o);
        EXPECT_EQ(rig.client.ask("2V"), "*");
        EXPECT_EQ(rig.client.ask("520D"), "*");
        EXPECT_EQ(rig.sim.received(), keep ? "2V520D" : "");
        const std::vector<std::string> kept = {"2V", "520D"};
        EXPECT_EQ(rig.sim.commands(), keep ? kept : std::vector<std::string>{});
    }
}

struct AckCase {
    const char* name;
    const char* command;
    std::vector<std::string> reads;  // each read exactly as the client sees it
};

class AcknowledgementTest : public ::testing::TestWithParam<AckCase> {};

TEST_P(AcknowledgementTest, ReplyForm) {
    Rig rig;
    rig.client.send(GetParam().command);
    // The wait needs a star count, which the expected reads supply. Comparing the list of reads,
    // not the joined text, also fails a reply that arrives in pieces.
    int stars = 0;
    for (const std::string& r : GetParam().reads)
        stars += static_cast<int>(std::count(r.begin(), r.end(), '*'));
    EXPECT_EQ(rig.client.readUntilStars(stars, kReplyBound), GetParam().reads);
}

// A star does not prove that a command had an effect: the unknown letter, a lone space and a store
// without its enabling command get one too.
INSTANTIATE_TEST_SUITE_P(
    Commands, AcknowledgementTest,
    ::testing::Values(AckCase{"Probe", "X", {"Gyra 4.04*"}}, AckCase{"ResetFirst", "-1!", {"*"}},
                      AckCase{"Parameter", "4096T", {"*"}}, AckCase{"Velocity", "24V", {"*"}},
                      AckCase{"Hold", "1H", {"*"}}, AckCase{"Idle", "520D", {"*"}},
                      AckCase{"Output", "3O", {"*"}}, AckCase{"K", "5K", {"*"}},
                      AckCase{"P", "3000P", {"*"}}, AckCase{"Speed", "1920R", {"*"}},
                      AckCase{"Move", "-267S", {"*"}}, AckCase{"Stop", "Z", {"*"}},
                      AckCase{"IdleI", "I", {"*"}}, AckCase{"EmptyCommand", " ", {"*"}},
                      AckCase{"UnknownLetter", "7Q", {"*"}},
                      AckCase{"StoreWithoutEnable", "1234e", {"*"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerSimTest, TwoCommandsInOneWriteGetTwoStars) {
    Rig rig;
    // The space between the two earns no star and no entry, unlike the space sent by itself in
    // ReceivedHoldsTheExactBytes.
    EXPECT_EQ(rig.client.ask("0W 0D", 2), "**");
    EXPECT_EQ(rig.sim.commands(), (std::vector<std::string>{"0W", "0D"}));
}

TEST(ControllerSimTest, WaitForCommandsSeesCommandsNobodyReadsTheReplyOf) {
    Rig rig;
    rig.client.send("0W 0D");
    EXPECT_TRUE(rig.sim.waitForCommands(2, kReplyBound));
    EXPECT_FALSE(rig.sim.waitForCommands(3, milliseconds(100)));
}

TEST(ControllerSimTest, NumberWithoutCommandCharacterIsNotAnswered) {
    Rig rig;
    rig.client.send("6400");
    EXPECT_EQ(rig.client.readOnce(milliseconds(300)), "");
    EXPECT_TRUE(rig.sim.commands().empty());
}

TEST(ControllerSimTest, ReceivedHoldsTheExactBytes) {
    Rig rig;
    rig.client.ask("0W 0D", 2);
    rig.client.ask(" ");
    rig.client.ask("-267S");
    // An unfinished number stays in the byte record but does not become part of a command: the
    // carriage return that follows cuts it off, so "2V" is listed and not "122V".
    rig.client.send("12");
    rig.client.ask("\r2V");
    EXPECT_EQ(rig.sim.received(), "0W 0D -267S12\r2V");
    EXPECT_EQ(rig.sim.commands(), (std::vector<std::string>{"0W", "0D", " ", "-267S", "2V"}));
    rig.sim.clearReceived();
    EXPECT_EQ(rig.sim.received(), "");
    EXPECT_TRUE(rig.sim.commands().empty());
}

struct BoardCase {
    BoardKind board;
    const char* identity;
    const char* model;
};

class ReadBackTest : public ::testing::TestWithParam<BoardCase> {};

TEST_P(ReadBackTest, LayoutsMeetTheExtractionRules) {
    SimOptions options;
    options.board = GetParam().board;
    options.value16418 = "V3.1b";
    options.value16417 = "20871";
    Rig rig(options);
    EXPECT_EQ(rig.client.ask("X"), GetParam().identity);
    std::string model = rig.client.ask("16384?");
    // Stops on a short reply, since substr throws when its start lies past the end. In "R16384:
    // 0404*" the label takes eight characters and the model the next four.
    ASSERT_GE(model.size(), 12u) << model;
    EXPECT_EQ(model.substr(8, 4), GetParam().model) << model;
    EXPECT_EQ(byYRule(rig.client.ask("16418?")), "V3.1b");
    EXPECT_EQ(byYRule(rig.client.ask("16417?")), "20871");
}

INSTANTIATE_TEST_SUITE_P(Boards, ReadBackTest,
                         ::testing::Values(BoardCase{BoardKind::Gyra404, "Gyra 4.04*", "0404"},
                                           BoardCase{BoardKind::Gyra1200, "Gyra 12.00*", "1200"}));

TEST(ControllerSimTest, ReadBackValueMayNotHoldTheMarker) {
    SimOptions options;
    // A "Y" inside the value would be taken for the marker behind it: with "XY" starting at
    // character 9 it is found at character 10, too early for the rule.
    options.value16417 = "XY";
    // The braces matter: with parentheses this would declare a new simulator named options, built
    // without the bad value.
    EXPECT_THROW(ControllerSim{options}, std::invalid_argument);
}

struct StoreCase {
    const char* name;
    std::vector<std::string> sends;
    const char* expected;  // characters 7 to 11 of the "-15?" reply
};

class ReferenceStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ReferenceStoreTest, StoresOnlyRightAfterStoreEnable) {
    SimOptions options;
    // Differs from the number the default options accept, which
    // BoardResetSequenceStoresTheReference sends, so the 271828182 case shows that this setting
    // replaces the default.
    options.storeEnableNumber = "314159265";
    Rig rig(options);
    // Refused stores get a star as well, so the register has to be read back to tell them apart.
    for (const std::string& command : GetParam().sends)
        ASSERT_EQ(rig.client.ask(command), "*") << command;
    std::string reply = rig.client.ask("-15?");
    ASSERT_GE(reply.size(), 11u) << reply;
    EXPECT_EQ(reply.substr(6, 5), GetParam().expected) << reply;
}

// The next command spends the enabling: after "2V" the "1234e" comes too late and 0000 remains.
// Digits are kept as text, so 0042 does not shrink to 42, and six digits are refused whole, not
// cut to fit.
INSTANTIATE_TEST_SUITE_P(
    Reset, ReferenceStoreTest,
    ::testing::Values(StoreCase{"Stored", {"314159265e", "1234e"}, " 1234"},
                      StoreCase{"LeadingZerosKept", {"314159265e", "0042e"}, " 0042"},
                      StoreCase{"NoStoreEnable", {"1234e"}, " 0000"},
                      StoreCase{"OtherNumberDoesNotEnable", {"271828182e", "1234e"}, " 0000"},
                      StoreCase{"EnableHoldsForOneCommand", {"314159265e", "2V", "1234e"}, " 0000"},
                      StoreCase{"EmptyAnswerStoresNothing", {"314159265e", "e"}, " 0000"},
                      StoreCase{"TooLongForTheRegister", {"314159265e", "123456e"}, " 0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerSimTest, BoardResetSequenceStoresTheReference) {
    Rig rig;
    // The last two must stay adjacent, or the reference would not be stored. The speed and outputs
    // checked below come from "8000R" and "0D".
    for (const char* command : {"-1!", "4096T", "24V", "2V", "0W", "1H", "0D", "3O", "5K", "3000P",
                                "8000R", "271828182e", "9876e"})
        ASSERT_EQ(rig.client.ask(command), "*") << command;
    EXPECT_EQ(rig.client.ask("-15?").substr(6, 5), " 9876");
    StageSnapshot s = rig.sim.stage();
    EXPECT_EQ(s.reference, "9876");
    EXPECT_DOUBLE_EQ(s.speed, 8000);
    EXPECT_EQ(s.outputs, 0);
}

TEST(ControllerSimTest, MotionEndAnswersI) {
    SimOptions options;
    options.timeScale = 20;  // 2000 steps/s at power-up: 40000 per real second
    Rig rig(options);
    ASSERT_EQ(rig.client.ask("3200S"), "*");
    // Its star means the move has ended, so the snapshot needs no polling. The 3200 steps take
    // 0.08 s at this scale and make half a turn, which puts a full one at 6400.
    ASSERT_EQ(rig.client.ask("I"), "*");
    StageSnapshot s = rig.sim.stage();
    EXPECT_FALSE(s.moving);
    EXPECT_EQ(s.position, 3200);
    EXPECT_DOUBLE_EQ(s.angleDeg, 180);
}

TEST(ControllerSimTest, IHoldsItsReplyAndLaterCommandsWhileMoving) {
    Rig rig;  // 2000 steps/s: this move takes over eight minutes
    ASSERT_EQ(rig.client.ask("1000000S"), "*");
    rig.client.send("I");
    rig.client.send("2V");
    // "I" waits for a move of 1000000 / 2000 = 500 seconds, and "2V" waits behind it. A position
    // strictly between start and target shows a table really under way.
    EXPECT_EQ(rig.client.readOnce(milliseconds(300)), "");
    StageSnapshot s = rig.sim.stage();
    EXPECT_TRUE(s.moving);
    EXPECT_GT(s.position, 0);
    EXPECT_LT(s.position, 1000000);
    EXPECT_GT(s.angleDeg, 0);
}

struct TurnCase {
    const char* command;
    int direction;
};

class ContinuousTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(ContinuousTurnTest, TurnsUntilZ) {
    Rig rig;
    ASSERT_EQ(rig.client.ask(GetParam().command), "*");
    int dir = GetParam().direction;
    // The star may come before the first step, so the movement is polled for. Multiplying by the
    // direction makes progress positive for both turns.
    EXPECT_TRUE(
        stageReaches(rig.sim, [&](const StageSnapshot& s) { return s.position * dir > 0; }));
    StageSnapshot turning = rig.sim.stage();
    EXPECT_TRUE(turning.moving);
    EXPECT_EQ(turning.continuousDirection, dir);

    ASSERT_EQ(rig.client.ask("Z"), "*");
    ASSERT_EQ(rig.client.ask("I"), "*");
    StageSnapshot stopped = rig.sim.stage();
    EXPECT_FALSE(stopped.moving);
    EXPECT_EQ(stopped.continuousDirection, 0);
    // Gives a table that is still turning time to show it: at 2000 steps a second, 50 ms would add
    // about 100 steps.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(rig.sim.stage().position, stopped.position);
}

INSTANTIATE_TEST_SUITE_P(Jog, ContinuousTurnTest,
                         ::testing::Values(TurnCase{"+S", 1}, TurnCase{"-S", -1}));

TEST(ControllerSimTest, ShutterBitFiresTheHookAtTheTableAngle) {
    SimOptions options;
    options.timeScale = 20;
    Rig rig(options);
    std::mutex mutex;
    std::vector<double> angles;
    rig.sim.onShutter([&](double angle) {
        std::lock_guard lock(mutex);
        angles.push_back(angle);
    });
    ASSERT_EQ(rig.client.ask("1600S"), "*");
    ASSERT_EQ(rig.client.ask("I"), "*");
    // Discovery's idle level, then the mirror lock-up pattern twice.
    for (const char* command : {"520D", "522D", "526D", "520D", "522D", "526D", "520D"})
        ASSERT_EQ(rig.client.ask(command), "*") << command;
    // Each "526D" raises the shutter bit once and the "520D" after it lowers it, hence two shots.
    // Both fall at 1600 / 6400 of a turn, 90 degrees.
    StageSnapshot s = rig.sim.stage();
    EXPECT_EQ(s.shutterCount, 2);
    EXPECT_EQ(s.outputs, 520);
    std::lock_guard lock(mutex);
    EXPECT_EQ(angles, (std::vector<double>{90.0, 90.0}));
}

TEST(ControllerSimTest, ShutterFiresOnlyOnTheRisingEdge) {
    Rig rig;
    // 526 is 522 with the 4 bit added. The first "526D" raises that bit, the repeat leaves it up,
    // "522D" drops it and "4D" raises it again: two releases.
    for (const char* command : {"526D", "526D", "522D", "4D"}) rig.client.ask(command);
    EXPECT_EQ(rig.sim.stage().shutterCount, 2);
}

TEST(ControllerSimFaultTest, DroppedAcknowledgement) {
    Rig rig;
    rig.sim.dropAcks(1);
    rig.client.send("2V");
    // The reply is lost, not the command: "2V" is still listed below, and "2W" gets a single star.
    EXPECT_EQ(rig.client.readOnce(milliseconds(300)), "");
    EXPECT_EQ(rig.client.ask("2W"), "*");
    EXPECT_EQ(rig.sim.commands(), (std::vector<std::string>{"2V", "2W"}));
}

TEST(ControllerSimFaultTest, DelayedAcknowledgement) {
    Rig rig;
    rig.sim.delayNextAck(1.5);
    rig.client.send("2V");
    // An undelayed star would show up here; the longer read below would accept it at any time
    // within its bound.
    EXPECT_EQ(rig.client.readOnce(milliseconds(200)), "");
    EXPECT_EQ(rig.client.readUntilStars(1, kReplyBound), (std::vector<std::string>{"*"}));
    EXPECT_EQ(rig.client.ask("2W"), "*") << "only the next reply is late";
}

TEST(ControllerSimFaultTest, SplitReply) {
    Rig rig;
    rig.sim.splitReplies(1, 8, 0.3);
    rig.client.send("16384?");
    EXPECT_EQ(rig.client.readUntilStars(1, kReplyBound),
              (std::vector<std::string>{"R16384: ", "0404*"}));
    rig.client.send("2V");
    EXPECT_EQ(rig.client.readUntilStars(1, kReplyBound), (std::vector<std::string>{"*"}));
}

TEST(ControllerSimFaultTest, SplitIntoShortPiecesThenWholeAgain) {
    Rig rig;
    // Two replies are to be split into pieces of two characters. The lone star uses up the second
    // although it cannot be split, so the reply to "-15?" comes whole.
    rig.sim.splitReplies(2, 2, 0.3);
    rig.client.send("X");
    EXPECT_EQ(rig.client.readUntilStars(1, kReplyBound),
              (std::vector<std::string>{"Gy", "ra", " 4", ".0", "4*"}));
    rig.client.send("2V");
    EXPECT_EQ(rig.client.readUntilStars(1, kReplyBound), (std::vector<std::string>{"*"}))
        << "a lone star has nothing to split";
    rig.client.send("-15?");
    EXPECT_EQ(rig.client.readUntilStars(1, kReplyBound),
              (std::vector<std::string>{"R-15:  0000*"}));
}

TEST(ControllerSimFaultTest, GarbageArrivesAsIs) {
    Rig rig;
    std::string garbage("12*\x00\xff", 5);
    rig.sim.injectGarbage(garbage);
    std::string got;
    // Collects by size because the star is the third of five bytes, and stopping at it could leave
    // two unread. An empty read ends the loop, so missing bytes fail the comparison instead of
    // hanging the test.
    while (got.size() < garbage.size()) {
        std::string part = rig.client.readOnce(kReplyBound);
        if (part.empty()) break;
        got += part;
    }
    EXPECT_EQ(got, garbage);
    EXPECT_EQ(rig.client.ask("2V"), "*");
}

TEST(ControllerSimFaultTest, ScheduledFaultsStrikeTheirCommandOnly) {
    using Kind = ScheduledFault::Kind;
    // Commands count from 1, so "2V" passes untouched and "16384?" is struck. Garbage replaces the
    // reply, while stray bytes come ahead of it.
    const struct {
        const char* what;
        ScheduledFault fault;
        std::string text;   // what the second command, "16384?", gets
        std::size_t reads;  // in at least so many reads
    } cases[] = {
        {"lost", {.kind = Kind::Lost, .atCommand = 2}, "", 0},
        {"garbage", {.kind = Kind::Garbage, .atCommand = 2, .bytes = "?*"}, "?*", 1},
        {"stray", {.kind = Kind::Stray, .atCommand = 2, .bytes = "#"}, "#R16384: 0404*", 1},
        {"split",
         {.kind = Kind::Split, .atCommand = 2, .seconds = 0.3, .pieceLength = 8},
         "R16384: 0404*",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimOptions options;
        options.faults = {c.fault};
        Rig rig(options);
        EXPECT_EQ(rig.client.ask("2V"), "*");
        rig.client.send("16384?");
        // A lost reply has no star to wait for, so silence for 300 ms settles this case.
        if (c.text.empty()) {
            EXPECT_EQ(rig.client.readOnce(milliseconds(300)), "");
        } else {
            const std::vector<std::string> reads = rig.client.readUntilStars(1, kReplyBound);
            std::string text;
            for (const std::string& r : reads) text += r;
            EXPECT_EQ(text, c.text);
            EXPECT_GE(reads.size(), c.reads);
        }
        EXPECT_EQ(rig.client.ask("2W"), "*") << "the next command is answered as ever";
    }
}

TEST(ControllerSimFaultTest, ALateReplyAndAVanishAtTheirCommands) {
    SimOptions options;
    // The second command, "2W", lies between the two faults and must be answered normally.
    options.faults = {{.kind = ScheduledFault::Kind::Late, .atCommand = 1, .seconds = 0.5},
                      {.kind = ScheduledFault::Kind::Vanish, .atCommand = 3}};
    Rig rig(options);
    rig.client.send("2V");
    EXPECT_EQ(rig.client.readOnce(milliseconds(200)), "");
    EXPECT_EQ(rig.client.readUntilStars(1, kReplyBound), (std::vector<std::string>{"*"}));
    EXPECT_EQ(rig.client.ask("2W"), "*");
    rig.client.send("1H");
    EXPECT_TRUE(rig.client.hungUp(kReplyBound));
}

TEST(ControllerSimFaultTest, VanishedPortHangsUpTheClient) {
    Rig rig;
    ASSERT_EQ(rig.client.ask("100S"), "*");
    // Lets the move finish, so the position read after the port has gone is a settled 100.
    ASSERT_EQ(rig.client.ask("I"), "*");
    rig.sim.vanish();
    EXPECT_TRUE(rig.client.hungUp(kReplyBound));
    rig.sim.vanish();  // a second time changes nothing
    EXPECT_EQ(rig.sim.stage().position, 100) << "the stage outlives the port";
}

}  // namespace
}  // namespace korva::sim
