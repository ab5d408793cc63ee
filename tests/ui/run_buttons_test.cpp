// The buttons that act on a run from the main window: "Continue", "Stop for
// Animation", "Shoot / Go", "Shoot" and "Reset", on the controller simulator
// with a simulated camera cabled to its wire-release outputs. A release
// through the camera component and one through the cable are told apart, as
// are a single shot and the rest of a run.

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <string>

#include "camera/simulated_camera.h"
#include "support/studio.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"

namespace korva {
namespace {

struct ButtonCase {
    const char* name;
    ui::ButtonField ui::Form2::*button;
    bool wireRelease;
    bool cameraOn;
    const char* shootDelay;
    // Before the press: "Stop for Animation" was pressed and the run halted.
    bool halted;
    // After the press.
    long cameraReleases;  // through the camera component
    int cableReleases;    // through the controller's outputs
    long moves;           // positions the table turned on to
    int stopRequest;      // Check10
    int runHalted;        // Check15
    bool stepButtonsEnabled;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

// The studio, its camera cabled to the controller's outputs.
class ButtonsStudio : public ::testing::Test {
  protected:
    ButtonsStudio() : s(FastBoard(), makeCamera()) { s.cableTo(*camera); }

    std::unique_ptr<camera::Camera> makeCamera() {
        camera::SimulatedCameraOptions o;
        o.pictureSize = {240, 160};
        o.exposureMs = 10;
        auto c = std::make_unique<camera::SimulatedCamera>(o);
        camera = c.get();
        return c;
    }

    long cameraReleases() const {
        const auto& c = camera->calls();
        return std::count(c.begin(), c.end(), "ReleaseShutter");
    }

    camera::SimulatedCamera* camera = nullptr;
    Studio s;
    ui::Form2& f = s.app.form2();
};

class RunButtonsTest : public ButtonsStudio, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(RunButtonsTest, ActAsTheOperatorExpects) {
    const ButtonCase& c = GetParam();
    s.connect();
    ASSERT_EQ(f.Text1.Text(), "Gyra Found");
    f.Combo2.SetText("24");
    f.Combo3.SetText("360");
    f.Combo5.SetText("Gyra-A");
    f.Combo1.SetText(c.shootDelay);
    f.Check8.SetValue(c.wireRelease ? 1 : 0);
    // The table a run of this model has loaded; "Shoot" sends its output rows.
    ASSERT_TRUE(ui::LoadModelTable(s.app));
    if (c.cameraOn) {
        f.Command10.Click();  // "Camera On"
        ASSERT_TRUE(f.Option1.Value());
    }
    if (c.halted) {
        f.Check10.SetValue(1);
        f.Check15.SetValue(1);
        f.Command18.setEnabled(true);
        f.Command19.setEnabled(true);
    }
    // Three positions of the run are still to do.
    f.Text2.SetText("21");
    camera->clearCalls();
    s.sim.clearReceived();

    (f.*c.button).Click();

    EXPECT_EQ(cameraReleases(), c.cameraReleases);
    // The controller may still be working through the last output rows.
    test::RunEventsUntil([&] { return s.sim.stage().shutterCount >= c.cableReleases; }, 2);
    EXPECT_EQ(s.sim.stage().shutterCount, c.cableReleases);
    EXPECT_EQ(s.sent("-267S"), c.moves);
    EXPECT_EQ(f.Check10.Value(), c.stopRequest);
    EXPECT_EQ(f.Check15.Value(), c.runHalted);
    EXPECT_EQ(f.Command18.isEnabled(), c.stepButtonsEnabled);
    EXPECT_EQ(f.Command19.isEnabled(), c.stepButtonsEnabled);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Buttons, RunButtonsTest,
    ::testing::Values(
        //          name                  button              wire   camera delay     halted  cam cable moves stop halt enabled
        ButtonCase{"ContinueManual",      &ui::Form2::Command6,  false, true,  "Manual", false,  1,  0,    0,    0,   0,   false},
        ButtonCase{"ContinueTimedDelay",  &ui::Form2::Command6,  false, true,  "5",      false,  0,  0,    0,    0,   0,   false},
        ButtonCase{"ContinueNoCamera",    &ui::Form2::Command6,  false, false, "Manual", false,  0,  0,    0,    0,   0,   false},
        ButtonCase{"StopForAnimation",    &ui::Form2::Command17, false, true,  "0",      false,  0,  0,    0,    1,   0,   true},
        ButtonCase{"ShootGoCamera",       &ui::Form2::Command18, false, true,  "0",      true,   1,  0,    0,    0,   0,   false},
        ButtonCase{"ShootGoWireRelease",  &ui::Form2::Command18, true,  false, "0",      true,   0,  3,    3,    0,   0,   false},
        ButtonCase{"ShootCamera",         &ui::Form2::Command19, false, true,  "0",      true,   1,  0,    0,    1,   1,   true},
        ButtonCase{"ShootWireRelease",    &ui::Form2::Command19, true,  false, "0",      true,   0,  1,    0,    1,   1,   true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A button pressed while a wire-release run is letting events through: the
// run goes on as it was started, with nothing of a second run or shot on the
// same link, and a test-shot press does not turn the run into test shots.
struct PressDuringRun {
    const char* name;
    ui::ButtonField ui::Form2::*button;
};

void PrintTo(const PressDuringRun& c, std::ostream* os) {
    *os << c.name;
}

class PressDuringRunTest : public ButtonsStudio,
                           public ::testing::WithParamInterface<PressDuringRun> {};

TEST_P(PressDuringRunTest, LeavesTheRunAlone) {
    s.connect();
    ASSERT_EQ(f.Text1.Text(), "Gyra Found");
    f.Combo2.SetText("24");
    f.Combo3.SetText("360");
    f.Combo5.SetText("Gyra-A");
    f.Check8.SetValue(1);
    f.Text2.SetText("");
    s.app.form1().Text15.SetText("3");  // three positions keep the run short
    // Left enabled by an earlier stop.
    f.Command18.setEnabled(true);
    f.Command19.setEnabled(true);
    s.sim.clearReceived();

    bool pressed = false;
    QTimer::singleShot(0, &f, [&] {
        pressed = true;
        (f.*GetParam().button).Click();
    });
    f.Command4.Click();    // "START"
    ASSERT_TRUE(pressed);  // only the run lets events through

    test::RunEventsUntil([&] { return s.sim.stage().shutterCount >= 3; }, 2);
    EXPECT_EQ(s.sent("-267S"), 3);
    EXPECT_EQ(s.sim.stage().shutterCount, 3);
    EXPECT_EQ(f.Check7.Value(), 0);
    EXPECT_EQ(f.Check10.Value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PressDuringRunTest,
                         ::testing::Values(PressDuringRun{"TestShot", &ui::Form2::Command13},
                                           PressDuringRun{"ShootGo", &ui::Form2::Command18},
                                           PressDuringRun{"Shoot", &ui::Form2::Command19}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunButtons, ResetStartsTheFileAndFolderNumbersAgain) {
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app(dialogs, clock);
    ui::Form2& f = app.form2();
    f.Text6.SetText("57");
    f.Text8.SetText("12");
    f.Text9.SetText("004");
    f.Text5.SetText("Vase");
    f.Command9.Click();
    EXPECT_EQ(f.Text6.Text(), "1");
    EXPECT_EQ(f.Text8.Text(), "0");
    EXPECT_EQ(f.Text9.Text(), "0");
    EXPECT_EQ(f.Text5.Text(), "Vase");
}

}  // namespace
}  // namespace korva
