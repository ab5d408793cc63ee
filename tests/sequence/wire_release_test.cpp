// Wire-release runs: the motion table turns the table and fires the camera
// through the controller's outputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "camera/simulated_camera.h"
#include "core/vb.h"
#include "support/studio.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

class WireRelease : public ::testing::Test {
  protected:
    WireRelease() : s(FastBoard(), makeCamera()) {
        camera->SetStageSource([this] { return s.sim.stage().angleDeg; });
        s.cableTo(*camera);
    }

    std::unique_ptr<Camera> makeCamera() {
        SimulatedCameraOptions o;
        o.pictureSize = {240, 160};
        o.exposureMs = 10;
        o.progressSteps = 1;
        auto c = std::make_unique<SimulatedCamera>(o);
        camera = c.get();
        return c;
    }

    void setUp(const char* shots) {
        s.connect();
        ASSERT_EQ(s.app.form2().Text1.Text(), "Gyra Found");
        Form2& f2 = s.app.form2();
        f2.Check8.SetValue(1);
        f2.Combo2.SetText(shots);
        f2.Combo3.SetText("360");
        f2.Combo5.SetText("Gyra-A");
        s.sim.clearReceived();
    }

    // Changes one row of the model's motion file, which every run loads.
    void editRow(int row, MotionRow content) {
        const fs::path file = s.folder.path() / "Seq404.txt";
        MotionTable t;
        ASSERT_TRUE(LoadMotionFile(file, &t, nullptr));
        t[row] = content;
        ASSERT_TRUE(SaveMotionFile(file, t, nullptr));
    }

    SimulatedCamera* camera = nullptr;
    Studio s;
};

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
    Form2& f2 = s.app.form2();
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

TEST_F(WireRelease, StopEndsTheRunAtTheNextLoopBackWithHome) {
    setUp("24");
    s.app.form2().Check10.SetValue(1);
    s.app.form1().Command5_Click();
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{"Stop for animation"});
    EXPECT_EQ(s.sim.commands().back(), "1H");
    EXPECT_EQ(s.sent("-267S"), 1);
    EXPECT_EQ(s.dialogs.beeps(), 1);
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
        Form2& f2 = s.app.form2();
        f2.Combo1.SetText(shoot);
        f2.Combo7.SetText(turntable);
        Form1& f1 = s.app.form1();
        f1.Text15.SetText("1");
        f1.Command5_Click();
        int delays = 0;
        for (int r = 0; r < 17; ++r) {
            const std::string action = f1.Combo1[r]->Text();
            if (action != "Delay1" && action != "Delay2") continue;
            ++delays;
            EXPECT_EQ(f1.Text6[r]->Text(), action == "Delay1" ? "0.25" : "0.5");
            EXPECT_GE(Val(f1.Text7[r]->Text()), action == "Delay1" ? 0.25 : 0.5);
        }
        EXPECT_EQ(delays, 2);
    }
}

TEST_F(WireRelease, ADelayRowCountsInTenthsOfASecond) {
    editRow(16, {"", "25", "", "", "Delay", "1"});
    setUp("04");
    s.app.form1().Command5_Click();
    EXPECT_GE(Val(s.app.form1().Text7[16]->Text()), 2.5);
    EXPECT_LT(Val(s.app.form1().Text7[16]->Text()), 3.5);
}

TEST_F(WireRelease, ShootSendsOnlyTheOutputRowsAndWaitsForTheirStars) {
    setUp("24");
    LoadModelTable(s.app);
    s.app.form1().Animation(19);
    // The last rows are sent without waiting for the board to take them in.
    s.sim.waitForCommands(5, std::chrono::seconds(2));
    EXPECT_EQ(s.sim.received(), "520D520D522D526D520D");
    EXPECT_EQ(s.sim.stage().shutterCount, 1);
}

}  // namespace
}  // namespace korva
