// The controller's procedures: the exact commands each sends, in order, and
// where each stops when the board falls silent, with nothing sent after the
// command that went unanswered.

#include "turntable/controller.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"

namespace korva {
namespace {

// A port that answers each command as the board would: read-backs with their
// register, everything else with "*" (the probe with "12*"). The reply to the
// command numbered `silentAt` (from 1) never comes.
class BoardPort : public turntable::Port {
  public:
    std::vector<std::string> sent;
    int silentAt = 0;
    int garbledAt = 0;  // the reply to this command is a stray byte instead
    bool opened = false;
    turntable::PortOpenError::Cause refuse = turntable::PortOpenError::Cause::Other;
    bool refuses = false;

    void open(int) override {
        if (refuses) throw turntable::PortOpenError(refuse, "/dev/ttyUSB0", "refused");
        opened = true;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    void write(std::string_view text) override {
        sent.emplace_back(text);
        if (static_cast<int>(sent.size()) == silentAt) return;
        if (static_cast<int>(sent.size()) == garbledAt) {
            pending_.push_back("\x15");
            return;
        }
        if (text == "X")
            pending_.push_back("12*");
        else if (text == "16384?")
            pending_.push_back("R16384: 1200*");
        else if (text == "16418?")
            pending_.push_back("R16418: 2.31, Y*");
        else if (text == "16417?")
            pending_.push_back("R16417: 10457, Y*");
        else if (text == "-15?")
            pending_.push_back("R-15: 0404*");
        else if (text == "-1!")
            pending_.push_back("Gyra 4.1*");
        else
            pending_.push_back("*");
    }
    // A new exchange: nothing sent, nothing waiting.
    void Fresh() {
        sent.clear();
        pending_.clear();
        opened = true;
    }
    std::string readAll() override {
        if (pending_.empty()) return {};
        std::string r = pending_.front();
        pending_.pop_front();
        return r;
    }
    int bytesAvailable() override {
        return pending_.empty() ? 0 : static_cast<int>(pending_.front().size());
    }

  private:
    std::deque<std::string> pending_;
};

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        link.setReplyTimeout(1.0);
        link.setStatusSink([this](const std::string& s) { status = s; });
    }
    BoardPort port;
    core::TestClock clock;
    turntable::Link link{port, clock};
    turntable::Controller controller{link};
    std::string status;
};

struct Procedure {
    const char* name;
    std::function<turntable::ControllerResult(turntable::Controller&)> call;
    std::vector<std::string> commands;
    // How many of the first commands end the procedure when unanswered; the
    // read-backs after them are bounded by their read budget and only stay
    // empty.
    size_t timed = commands.size();
};

const std::vector<Procedure>& Procedures() {
    static const std::vector<Procedure> all = {
        {"Discover",
         [](turntable::Controller& c) {
             turntable::ReadBacks r;
             return c.Discover("5000S", r);
         },
         {"5000S", "2V", "2W", "1H", "520D", "16384?", "16418?", "16417?"},
         5},
        {"Reset",
         [](turntable::Controller& c) {
             turntable::ResetReplies r;
             return c.Reset("0404", r);
         },
         {"-1!", "4096T", "24V", "2V", "0W", "1H", "0D", "3O", "5K", "3000P", "8000R", "271828182e",
          "0404e", "-15?"}},
        {"Park", [](turntable::Controller& c) { return c.Park(); }, {"1H"}},
        {"StopAndPark", [](turntable::Controller& c) { return c.StopAndPark(); }, {"Z", "I", "1H"}},
        {"Stop", [](turntable::Controller& c) { return c.Stop(); }, {"Z"}},
        {"Turn",
         [](turntable::Controller& c) { return c.Turn(-64000); },
         {"-30000S", "I", "-30000S", "I", "-4000S", "I"}},
    };
    return all;
}

TEST_F(ControllerTest, EachProcedureSendsItsCommandsInOrderAndIsDone) {
    for (const Procedure& p : Procedures()) {
        SCOPED_TRACE(p.name);
        port.Fresh();
        EXPECT_TRUE(p.call(controller));
        EXPECT_EQ(port.sent, p.commands);
    }
}

// Wherever the board falls silent, the procedure stops at that command, names
// it, sends nothing more, and the controller status says which went unanswered.
TEST_F(ControllerTest, ASilentBoardStopsTheProcedureAtTheUnansweredCommand) {
    for (const Procedure& p : Procedures()) {
        for (size_t k = 1; k <= p.timed; ++k) {
            SCOPED_TRACE(std::string(p.name) + " silent at command " + std::to_string(k));
            port.Fresh();
            port.silentAt = static_cast<int>(k);
            status.clear();
            const turntable::ControllerResult r = p.call(controller);
            EXPECT_FALSE(r);
            EXPECT_EQ(r.command, p.commands[k - 1]);
            EXPECT_EQ(port.sent.size(), k);
            EXPECT_NE(status.find(p.commands[k - 1]), std::string::npos) << status;
        }
    }
    port.silentAt = 0;
}

// A stray byte instead of the reply is told from silence: what came is kept.
TEST_F(ControllerTest, AGarbledReplyIsToldFromSilence) {
    port.Fresh();
    port.garbledAt = 2;  // "I"
    const turntable::ControllerResult garbled = controller.Turn(400);
    EXPECT_FALSE(garbled);
    EXPECT_EQ(garbled.command, "I");
    EXPECT_EQ(garbled.arrived, "\x15");
    port.Fresh();
    port.garbledAt = 0;
    port.silentAt = 1;
    const turntable::ControllerResult silent = controller.Park();
    EXPECT_FALSE(silent);
    EXPECT_EQ(silent.arrived, "");
    port.silentAt = 0;
}

TEST_F(ControllerTest, TheReadBacksAreKeptAsFarAsTheyCame) {
    port.opened = true;
    turntable::ReadBacks whole;
    ASSERT_TRUE(controller.Discover("5000S", whole));
    EXPECT_EQ(whole.model, "1200");
    EXPECT_EQ(whole.speed, "2.31");
    EXPECT_EQ(whole.pulses, "10457");
    // A silent read-back stays empty and the next is still asked for, on
    // what is left of the reads the three share.
    port.Fresh();
    port.silentAt = 7;  // "16418?"
    turntable::ReadBacks silentSpeed;
    EXPECT_TRUE(controller.Discover("5000S", silentSpeed));
    EXPECT_EQ(port.sent.size(), 8u);
    EXPECT_EQ(silentSpeed.model, "1200");
    EXPECT_EQ(silentSpeed.speed, "");
    // Before the read-backs nothing is read.
    port.Fresh();
    port.silentAt = 3;  // "2W"
    turntable::ReadBacks none;
    EXPECT_FALSE(controller.Discover("5000S", none));
    EXPECT_FALSE(none.model || none.speed || none.pulses);
}

TEST_F(ControllerTest, TheProbeFindsPassesOverOrNamesAPortThatCannotBeUsed) {
    turntable::ProbeResult found = controller.Probe(1);
    EXPECT_TRUE(found.found);
    EXPECT_TRUE(port.opened);
    EXPECT_EQ(port.sent, std::vector<std::string>{"X"});

    // A silent port is closed and passed over without a word.
    port.sent.clear();
    port.silentAt = 1;
    status.clear();
    const turntable::ProbeResult silent = controller.Probe(1);
    EXPECT_FALSE(silent.found);
    EXPECT_TRUE(silent.refusal.empty());
    EXPECT_FALSE(port.opened);
    EXPECT_TRUE(status.empty()) << status;

    port.silentAt = 0;
    port.refuses = true;
    port.refuse = turntable::PortOpenError::Cause::NoPermission;
    const turntable::ProbeResult refused = controller.Probe(1);
    EXPECT_FALSE(refused.found);
    EXPECT_NE(refused.refusal.find("dialout"), std::string::npos) << refused.refusal;
    port.refuse = turntable::PortOpenError::Cause::NotFound;
    EXPECT_TRUE(controller.Probe(1).refusal.empty());
}

TEST_F(ControllerTest, TheMirrorLockUpTakesItsSixStarsOffTheInput) {
    port.opened = true;
    ASSERT_TRUE(controller.MirrorLockUp());
    EXPECT_EQ(port.sent,
              (std::vector<std::string>{"522D", "526D", "520D", "522D", "526D", "520D"}));
    // The next acknowledgement is seen on its own.
    EXPECT_TRUE(controller.Park());
    EXPECT_EQ(link.ReadInput(), "");
}

}  // namespace
}  // namespace korva
