// Wire-release runs: the motion table turns the table and fires the camera
// through the controller's outputs.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/simulated_camera.h"
#include "core/atomic_file.h"
#include "core/vb.h"
#include "support/studio.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"
#include "ui/sequence/run_helpers.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// True when every quantisation table of the JPEG file is all ones, as only a
// quality-100 write makes them (the camera writes its pictures below that).
bool QuantisedAtQuality100(const fs::path& file) {
    std::string bytes;
    if (!core::ReadWholeFile(file, &bytes, nullptr)) return false;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    int tables = 0;
    size_t i = 2;  // past the start-of-image marker
    while (i + 4 <= bytes.size() && at(i) == 0xFF && at(i + 1) != 0xDA) {
        const size_t length = at(i + 2) * 256u + at(i + 3);
        const size_t end = i + 2 + length;
        if (end > bytes.size()) return false;
        if (at(i + 1) == 0xDB) {
            for (size_t t = i + 4; t < end;) {
                const size_t entry = (at(t) >> 4) == 0 ? 1 : 2;
                for (size_t k = 0; k < 64; ++k) {
                    const size_t v = t + 1 + k * entry;
                    if ((entry == 1 ? at(v) : at(v) * 256u + at(v + 1)) != 1) return false;
                }
                t += 1 + 64 * entry;
                ++tables;
            }
        }
        i = end;
    }
    return tables > 0;
}

class WireRelease : public ::testing::Test {
  protected:
    WireRelease() : s(FastBoard(), makeCamera()) {
        camera->SetStageSource([this] { return s.sim.stage().angleDeg; });
        s.cableTo(*camera);
    }

    std::unique_ptr<camera::Camera> makeCamera() {
        camera::SimulatedCameraOptions o;
        o.pictureSize = {240, 160};
        o.exposureMs = 10;
        o.progressSteps = 1;
        auto c = std::make_unique<camera::SimulatedCamera>(o);
        camera = c.get();
        return c;
    }

    void setUp(const char* shots) {
        s.connect();
        ASSERT_EQ(s.app.form2().Text1.Text(), "Gyra Found");
        ui::Form2& f2 = s.app.form2();
        f2.Check8.SetValue(1);
        f2.Combo2.SetText(shots);
        f2.Combo3.SetText("360");
        f2.Combo5.SetText("Gyra-A");
        s.sim.clearReceived();
    }

    // Changes one row of the model's motion file, which every run loads.
    void editRow(int row, turntable::MotionRow content) {
        const fs::path file = s.folder.path() / "Seq404.txt";
        turntable::MotionTable t;
        ASSERT_TRUE(turntable::LoadMotionFile(file, &t, nullptr));
        t[row] = content;
        ASSERT_TRUE(turntable::SaveMotionFile(file, t, nullptr));
    }

    camera::SimulatedCamera* camera = nullptr;
    Studio s;
};

TEST_F(WireRelease, ACountOrPositionsTheListDoesNotOfferAreRefusedBeforeAnythingIsSent) {
    const struct {
        const char* shots;
        const char* refusal;  // nullptr: the run goes ahead
    } cases[] = {
        {"-5", "Select Number of Shots (\"-5\" is not in the list)"},
        {"1e30", "Select Number of Shots (\"1e30\" is not in the list)"},
        {"24 99", "Select Number of Shots (\"24 99\" is not in the list)"},
        {"4 7", "Select Number of Shots (\"4 7\" is not in the list)"},
        {"04 2 3", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shots);
        setUp(c.shots);
        s.dialogs.clear();
        s.app.form1().Command5_Click();
        if (!c.refusal) {
            EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{});
            EXPECT_GE(s.sent("-1600S"), 1);
            continue;
        }
        EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.refusal});
        EXPECT_EQ(s.sim.received(), "");
    }
    // The camera side stores the run's pictures under the file name.
    for (const char* name : {"../esc/x", "/tmp/x", "."}) {
        SCOPED_TRACE(name);
        setUp("24");
        s.app.form2().Check3.SetValue(1);
        s.app.form2().Text5.SetText(name);
        s.dialogs.clear();
        s.app.form1().Command5_Click();
        const std::string why = name == std::string(".")
                                    ? "may not start with \".\": its pictures would be hidden files"
                                    : "may not hold a folder or \"..\"";
        EXPECT_EQ(s.dialogs.messages(),
                  std::vector<std::string>{"File Name \"" + std::string(name) + "\" " + why +
                                           "\nFile Name? (Seq)"});
        EXPECT_EQ(s.sim.received(), "");
    }
}

TEST_F(WireRelease, ARunTurnsTheTableOnceRoundAndFiresOncePerPosition) {
    setUp("24");
    s.app.form1().Command5_Click();
    EXPECT_EQ(s.sent("-267S"), 24);
    EXPECT_EQ(s.sim.stage().shutterCount, 24);
    EXPECT_EQ(s.app.form2().Text2.Text(), "24");
    const double angle = s.sim.stage().angleDeg;
    EXPECT_NEAR(std::min(angle, 360 - angle), 0.0, 0.5);
    // The table's own "End of run" row parks the board; the finish beeps.
    const auto commands = s.sim.commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2], "1H");
    EXPECT_GE(s.dialogs.beeps(), 1);
}

TEST_F(WireRelease, WithTheCameraSessionOnEveryPictureIsStoredAndNoExtraMoveIsSent) {
    const fs::path pictures = s.folder.path() / "wire";
    fs::create_directory(pictures);
    setUp("24");
    ui::Form2& f2 = s.app.form2();
    // The turntable waits a quarter second after each release, as a studio
    // sets it, so the body has finished its exposure before the next one.
    f2.Combo7.SetText(".25");
    s.app.form1().CameraSetup();
    ASSERT_TRUE(f2.Option1.Value());
    f2.Check3.SetValue(1);
    f2.Text5.SetText("Cup");
    f2.Dir1.SetPath(pictures.string());
    s.app.form1().Command5_Click();
    // The last pictures may still be on their way from the camera.
    test::RunEventsUntil([&] { return fs::exists(pictures / "Cup0024.jpg"); }, 10);
    for (int i = 1; i <= 24; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Cup%04d.jpg", i);
        EXPECT_TRUE(fs::exists(pictures / name)) << name;
    }
    const auto& calls = camera->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReleaseShutter"), 0);  // only the cable
    EXPECT_EQ(s.sent("-267S"), 24);  // the motion table's moves only
    EXPECT_EQ(s.sent("I"), 24);
}

TEST_F(WireRelease, TheCameraSideCountsFinishesAndEndsTheRunButLeavesTheTableToTheTable) {
    // The table's own commands and releases: the same run with no camera session.
    setUp("08");
    ui::Form2& f2 = s.app.form2();
    f2.Combo7.SetText(".25");  // the body has finished its exposure before the table turns on
    s.start();
    const std::vector<std::string> tableOwn = s.sim.commands();
    ASSERT_EQ(s.sim.stage().shutterCount, 8);

    const fs::path pictures = s.folder.path() / "wire";
    fs::create_directory(pictures);
    setUp("08");
    s.app.form1().CameraSetup();
    ASSERT_TRUE(f2.Option1.Value());
    camera->clearCalls();
    f2.Check3.SetValue(1);
    f2.Text5.SetText("Wire");
    f2.Dir1.SetPath(pictures.string());
    s.dialogs.clear();
    s.start();
    ASSERT_TRUE(s.waitDone(10)) << "shots left " << s.app.form1().Text21.Text();

    for (int i = 1; i <= 8; ++i) {
        const fs::path file = pictures / ("Wire000" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(fs::exists(file)) << file;
        // Rewritten by the program after its download, not the camera's own file.
        EXPECT_TRUE(QuantisedAtQuality100(file)) << file;
    }
    EXPECT_FALSE(fs::exists(pictures / "Wire0009.jpg"));
    EXPECT_EQ(f2.Text9.Text(), "100");
    EXPECT_EQ(f2.Text6.Text(), "101");
    ui::Form1& f1 = s.app.form1();
    EXPECT_EQ(f1.Text21.Text(), "8");  // shots remaining back to the shot count
    EXPECT_EQ(f1.Text16.Text(), "8");  // every cable release counted
    EXPECT_EQ(f2.ProgressBar2.Value(), 8);
    // The status line still holds the runner's position, which "Shoot / Go" reads.
    EXPECT_EQ(f2.Text2.Text(), "8");
    EXPECT_EQ(s.dialogs.beeps(), 2);  // the runner's finish and the camera side's end of run
    // No move, "I" or "1H" of the camera side's own, and nothing fired but the cable.
    EXPECT_EQ(s.sim.commands(), tableOwn);
    EXPECT_EQ(s.sim.stage().shutterCount, 16);
    EXPECT_EQ(std::count(camera->calls().begin(), camera->calls().end(), "ReleaseShutter"), 0);
}

TEST_F(WireRelease, StopEndsTheRunAtTheNextLoopBackWithHome) {
    setUp("24");
    s.app.form2().Check10.SetValue(1);
    s.app.form1().Command5_Click();
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{"Stop for animation"});
    EXPECT_EQ(s.sim.commands().back(), "1H");
    EXPECT_EQ(s.sent("-267S"), 1);
    EXPECT_EQ(s.dialogs.beeps(), 1);
}

// The delays of the "Delay1" and "Delay2" rows are checked with the lists,
// before anything is sent; the turntable delay only when it is used.
TEST_F(WireRelease, DelaysTheListsCannotMeanAreRefusedBeforeAnythingIsSent) {
    const struct {
        const char *shoot, *turntable;
        const char* refusal;  // nullptr: the run goes ahead
    } cases[] = {
        {"-5", "0", "Shoot Delay \"-5\" is not a number of seconds from 0 to 600 or \"Manual\""},
        {"abc", "0", "Shoot Delay \"abc\" is not a number of seconds from 0 to 600 or \"Manual\""},
        {"1e30", "0",
         "Shoot Delay \"1e30\" is not a number of seconds from 0 to 600 or \"Manual\""},
        {"0", "-1", "Turntable Delay \"-1\" is not a number of seconds from 0 to 600"},
        {",25", "2 s", "Turntable Delay \"2 s\" is not a number of seconds from 0 to 600"},
        {"0", "99999", "Turntable Delay \"99999\" is not a number of seconds from 0 to 600"},
        {"0", ",25", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shoot) + " / " + c.turntable);
        setUp("04");
        ui::Form2& f2 = s.app.form2();
        f2.Combo1.SetText(c.shoot);
        f2.Combo7.SetText(c.turntable);
        s.dialogs.clear();
        s.app.form1().Command5_Click();
        if (!c.refusal) {
            EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{});
            EXPECT_EQ(s.sent("-1600S"), 4);
            continue;
        }
        EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.refusal});
        EXPECT_EQ(s.sim.received(), "");
    }
}

TEST_F(WireRelease, TheLoopCountOverrideAndThePositionSkip) {
    setUp("24");
    s.app.form1().Text15.SetText("5");
    s.app.form1().Command5_Click();
    EXPECT_EQ(s.sent("-267S"), 5);

    setUp("24 7");
    s.app.form1().Text15.SetText("");
    s.app.form1().Command5_Click();
    // The block's first row ("522D") is skipped once, at position 7.
    EXPECT_EQ(s.sent("522D"), 23);
    EXPECT_EQ(s.sent("-267S"), 24);
}

TEST_F(WireRelease, DelayRowsTakeTheListsSecondsInEitherDecimalForm) {
    // A comma locale writes the lists ",25" and ",5"; both forms are the same seconds.
    const std::pair<const char*, const char*> forms[] = {{".25", ".5"}, {",25", ",5"}};
    for (const auto& [shoot, turntable] : forms) {
        SCOPED_TRACE(shoot);
        setUp("24");
        ui::Form2& f2 = s.app.form2();
        f2.Combo1.SetText(shoot);
        f2.Combo7.SetText(turntable);
        ui::Form1& f1 = s.app.form1();
        f1.Text15.SetText("1");
        f1.Command5_Click();
        int delays = 0;
        for (int r = 0; r < 17; ++r) {
            const std::string action = f1.Combo1[r]->Text();
            if (action != "Delay1" && action != "Delay2") continue;
            ++delays;
            EXPECT_EQ(f1.Text6[r]->Text(), action == "Delay1" ? "0.25" : "0.5");
            EXPECT_GE(core::Val(f1.Text7[r]->Text()), action == "Delay1" ? 0.25 : 0.5);
        }
        EXPECT_EQ(delays, 2);
    }
}

TEST_F(WireRelease, ADelayRowCountsInTenthsOfASecond) {
    editRow(16, {"", "25", "", "", "Delay", "1"});
    setUp("04");
    s.app.form1().Command5_Click();
    EXPECT_GE(core::Val(s.app.form1().Text7[16]->Text()), 2.5);
    EXPECT_LT(core::Val(s.app.form1().Text7[16]->Text()), 3.5);
}

TEST_F(WireRelease, TheStopRequestEndsARunningDelay) {
    // A mistyped delay of a hundred thousand seconds (tenths here), and the
    // operator clicking "Stop" once it has run a moment.
    editRow(16, {"", "1000000", "", "", "Delay", "1"});
    setUp("04");
    ui::Form1& f1 = s.app.form1();
    QObject::connect(f1.Text7[16], &QLineEdit::textChanged, [this](const QString& passed) {
        if (passed.toDouble() >= 0.2) s.app.form2().Check10.SetValue(1);
    });
    f1.Command5_Click();
    EXPECT_EQ(s.app.form2().Text2.Text(), "Stopped in the delay of row 17");
    EXPECT_LT(core::Val(f1.Text7[16]->Text()), 60);
    // Ended as a stopped run ends: parked, with the finishing beep.
    EXPECT_EQ(s.sim.commands().back(), "1H");
    EXPECT_EQ(s.dialogs.beeps(), 1);
}

TEST(TimedWait, HoldsEveryDelayToTheLongestOneAndEndsWhenStopped) {
    const struct {
        double seconds, waited;
    } cases[] = {
        {2.5, 2.5},
        {-3, 0},
        {0.0 / 0.0, 0},
        {1e30, ui::kLongestDelaySeconds},
    };
    for (const auto& c : cases) {
        core::TestClock clock;
        const double start = clock.monotonic();
        EXPECT_TRUE(ui::TimedWait(clock, c.seconds, nullptr)) << c.seconds;
        EXPECT_NEAR(clock.monotonic() - start, c.waited, 0.05) << c.seconds;
    }
    core::TestClock clock;
    const double start = clock.monotonic();
    EXPECT_FALSE(
        ui::TimedWait(clock, 100, nullptr, [&] { return clock.monotonic() - start >= 1; }));
    EXPECT_NEAR(clock.monotonic() - start, 1, 0.05);
}

TEST_F(WireRelease, ShootSendsOnlyTheOutputRowsAndWaitsForTheirStars) {
    setUp("24");
    ui::LoadModelTable(s.app);
    s.app.form1().Animation(19);
    // The last rows are sent without waiting for the board to take them in.
    s.sim.waitForCommands(5, std::chrono::seconds(2));
    EXPECT_EQ(s.sim.received(), "520D520D522D526D520D");
    EXPECT_EQ(s.sim.stage().shutterCount, 1);
}

// A row the controller could not read is never sent: in a run (from the
// file) and in "Shoot" (from the window as the operator left it).
TEST_F(WireRelease, ARowTheControllerCannotReadEndsTheRunUnsent) {
    setUp("24");
    editRow(2, {"6400", "", "", "", "Do Command", "1"});
    s.app.form1().Command5_Click();
    EXPECT_EQ(s.dialogs.messages(),
              std::vector<std::string>{
                  "Command 3 not sent: \"6400\" is not a controller command: it ends without a "
                  "command character"});
    EXPECT_EQ(s.sim.received(), "2V");
    EXPECT_EQ(s.app.form1().Text5[2]->Text(), "not sent");

    s.dialogs.clear();
    s.sim.clearReceived();
    ui::LoadModelTable(s.app);
    s.app.form1().Text4[7]->SetText("5200000000000D");
    s.app.form1().Animation(19);
    EXPECT_EQ(s.dialogs.messages(),
              std::vector<std::string>{"Command 8 not sent: the number 5200000000000 is larger "
                                       "than the controller takes"});
    EXPECT_EQ(s.sim.stage().shutterCount, 0);
}

}  // namespace
}  // namespace korva
