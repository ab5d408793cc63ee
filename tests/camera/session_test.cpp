// The camera session on the real windows, against the simulated camera, with
// the calls the session made on the component read from the camera's record.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/app.h"
#include "camera/simulated_camera.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/temp_dir.h"
#include "ui/camera/frm_live.h"
#include "ui/main/form2.h"
#include "ui/main/session_controls.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

using Calls = std::vector<std::string>;

// The wording is compared exactly; when a call gave a reason, the session adds it after a line
// break.
constexpr const char* kNoCameraMessage =
    "Camera is disconnected, power off, low battery or timed out";

// The exposure time is zero so that a release adds no delay to the tests.
camera::SimulatedCameraOptions Bodies(int eos, int powerShots) {
    camera::SimulatedCameraOptions o;
    o.eosCount = eos;
    o.powerShotCount = powerShots;
    o.exposureMs = 0;
    return o;
}

// A program whose camera component is a simulated camera with the given bodies.
class Session : public ::testing::Test {
  protected:
    // Builds the program afresh; a test may call it again, which replaces the earlier program and
    // its camera. The form pointers are fetched anew each time because the old ones go with the
    // old program.
    void start(camera::SimulatedCameraOptions options) {
        auto owned = std::make_unique<camera::SimulatedCamera>(options);
        // The plain pointer is taken before ownership moves to the program. It stays usable for as
        // long as that program owns the camera.
        camera = owned.get();
        app = std::make_unique<app::App>(dialogs, clock, app::AppSettings{}, nullptr,
                                         std::move(owned));
        f2 = &app->form2();
        f1 = &app->form1();
        // A valid number of shots is needed, as the setup otherwise stops before it asks the
        // camera for anything.
        f2->Combo2.SetText("08");
        // Building the windows may already call the component, so the record is emptied and a test
        // sees just the calls it causes.
        camera->clearCalls();
    }
    void cameraOn() { f2->Command10.Click(); }
    // The calls made since the last look.
    Calls calls() {
        // Copied before the record is emptied. Tests also call this and drop the result, to
        // discard the calls of their preparation.
        Calls c = camera->calls();
        camera->clearCalls();
        return c;
    }

    // The dialogs and the clock are declared before the program that is given them, so they are
    // destroyed after it.
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    camera::SimulatedCamera* camera = nullptr;
    std::unique_ptr<app::App> app;
    ui::Form2* f2 = nullptr;
    ui::Form1* f1 = nullptr;
};

TEST_F(Session, BothBodiesAreSelectedPowerShotFirstAndTheStorageIsSetForThePowerShotLast) {
    start(Bodies(1, 1));
    // The card is asked for on purpose: with a PowerShot attached the setup has to take the choice
    // back.
    f2->Check4.SetValue(1);
    f2->Slider1.SetValue(9);
    const double before = clock.monotonic();
    cameraOn();

    // The full order matters here. The EOS body is selected last, so the identity calls that
    // follow are answered by it, and the later storage call is the one with the third argument
    // true.
    EXPECT_EQ(calls(), (Calls{"InitCamera",
                              "EosCount",
                              "PowerShotCount",
                              "PowerShotCount",
                              "SelectCamera(1, 0)",
                              "EosCount",
                              "SelectCamera(2, 0)",
                              "GetModelName",
                              "GetOwnerName",
                              "GetSerialNumber",
                              "SetStorage(0, 1, false, \"\")",
                              "PowerShotCount",
                              "SetStorage(0, 1, true, \"\")",
                              "ReadSettings",
                              "GetPictureSize",
                              "GetSettingIndex(0)",
                              "GetSettingIndex(2)",
                              "GetSettingIndex(1)",
                              "GetSettingIndex(3)",
                              "GetShotsLeft",
                              "HasAfLock",
                              "PowerShotCount",
                              "SetZoom(9)"}));
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{"Memery Card Option Not Available with PowerShot"}));
    EXPECT_TRUE(f2->Check4.isEnabled());
    // The box is cleared but stays enabled, unlike in the A620 setup, which also disables it.
    EXPECT_EQ(f2->Check4.Value(), 0);
    EXPECT_TRUE(f2->Option1.Value());
    EXPECT_FALSE(f2->Option2.Value());
    EXPECT_EQ(f2->Text16.Text(), "EOS Studio (simulated)");
    EXPECT_EQ(f2->Text13.Text(), "KORVA Studio");
    EXPECT_EQ(f2->Text14.Text(), "SIM-EOS-000172");
    EXPECT_EQ(f2->Text44.Text(), "0000");
    EXPECT_EQ(f2->Text27.Text(), "250");
    EXPECT_EQ(f2->Text17.Text(), "False");
    EXPECT_EQ(f1->Text21.Text(), "08");
    // Measured on the clock handed to the program: the setup has to let at least half a second
    // pass.
    EXPECT_GE(clock.monotonic() - before, 0.5);
}

// The shots the card still has room for, the text in the number-of-shots box, and whether the
// session should end up active.
struct MemoryCase {
    int shotsLeft;
    const char* shots;
    bool active;
};

class MemoryCheck : public Session, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryCheck, TheCardMustHoldEveryShotOfTheRun) {
    camera::SimulatedCameraOptions o = Bodies(1, 0);
    o.eos.shotsLeft = GetParam().shotsLeft;
    start(o);
    f2->Combo2.SetText(GetParam().shots);
    f2->Check4.SetValue(1);
    cameraOn();
    // "CF Card" checked on an EOS body: the pictures go to the card.
    const Calls made = calls();
    // Both destinations are counted, so the test fails if the card is never chosen and also if the
    // setup chooses the computer on the way.
    EXPECT_EQ(std::count(made.begin(), made.end(), "SetStorage(1, 2, false, \"\")"), 1);
    EXPECT_EQ(std::count(made.begin(), made.end(), "SetStorage(0, 1, false, \"\")"), 0);
    EXPECT_EQ(f2->Option1.Value(), GetParam().active);
    EXPECT_EQ(f2->Option2.Value(), !GetParam().active);
    // The number left is shown even when the check then fails, so the operator can see why.
    EXPECT_EQ(f2->Text27.Text(), std::to_string(GetParam().shotsLeft));
    if (GetParam().active) {
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_NE(f2->Text2.Text(), "No Memory Card");
    } else {
        EXPECT_EQ(dialogs.messages(),
                  (std::vector<std::string>{
                      "Memory card in camera is not installed or has insufficient memory"}));
        EXPECT_EQ(f2->Text2.Text(), "No Memory Card");
    }
}

// Room for exactly the run is enough: 8 left serves "08" but not "09". The number is read from the
// start of the text, so "16 shots" counts as 16.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryCheck,
                         ::testing::Values(MemoryCase{8, "08", true}, MemoryCase{8, "09", false},
                                           MemoryCase{0, "04", false},
                                           MemoryCase{16, "16 shots", true}));

// Three shots are left and the box asks for eight, which would fail the check if the card were
// chosen. Here the camera still becomes active.
TEST_F(Session, WithoutCfCardTheMemoryIsShownButNotChecked) {
    camera::SimulatedCameraOptions o = Bodies(1, 0);
    o.eos.shotsLeft = 3;
    start(o);
    cameraOn();
    EXPECT_TRUE(f2->Option1.Value());
    EXPECT_EQ(f2->Text27.Text(), "3");
}

struct OwnerCase {
    const char* field;
    bool written;
};

class OwnerName : public Session, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerName, IsWrittenOnlyWhenTheOperatorTypedOne) {
    start(Bodies(1, 0));
    // Set before the camera is switched on, because the setup reads the field while it runs.
    f2->Text15.SetText(GetParam().field);
    cameraOn();
    const Calls c = calls();
    const std::string call = "SetOwnerName(\"" + std::string(GetParam().field) + "\")";
    EXPECT_EQ(std::count(c.begin(), c.end(), call), GetParam().written ? 1 : 0);
    // The window shows the name the body holds: the typed one after a write, and otherwise the one
    // it had before.
    EXPECT_EQ(f2->Text13.Text(), GetParam().written ? GetParam().field : "KORVA Studio");
    EXPECT_TRUE(f2->Option1.Value());
}

// The text "New Owner Name" counts as nothing typed, just as the empty field does.
INSTANTIATE_TEST_SUITE_P(Cases, OwnerName,
                         ::testing::Values(OwnerCase{"", false}, OwnerCase{"New Owner Name", false},
                                           OwnerCase{"Studio B", true}));

// Forty characters are more than the body takes. The refusal stays silent, and the window goes on
// showing the name the body kept.
TEST_F(Session, AnOwnerNameTheBodyRefusesDoesNotStopTheSetup) {
    start(Bodies(1, 0));
    f2->Text15.SetText(std::string(40, 'x'));
    cameraOn();
    EXPECT_TRUE(f2->Option1.Value());
    EXPECT_EQ(f2->Text13.Text(), "KORVA Studio");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Session, CameraOnWhileActiveDoesNothing) {
    start(Bodies(1, 0));
    cameraOn();
    ASSERT_TRUE(f2->Option1.Value());
    // The calls and dialogs of the first setup are dropped, so that the checks below see the
    // second click alone.
    calls();
    dialogs.clear();
    f2->Combo2.SetText("16");
    cameraOn();
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(dialogs.shown().empty());
    // The box now says 16 but the sequence window keeps 08: the click returns before the number of
    // shots is passed on.
    EXPECT_EQ(f1->Text21.Text(), "08");
}

TEST_F(Session, NoBodyAttachedMeansNoCameraAndTheMessage) {
    start(Bodies(0, 0));
    f2->Option1.SetValue(false);
    cameraOn();
    // Both families are counted before the setup gives up, and no body is selected.
    EXPECT_EQ(calls(), (Calls{"InitCamera", "EosCount", "PowerShotCount"}));
    EXPECT_EQ(f2->Text2.Text(), "No Camera");
    EXPECT_TRUE(f2->Option2.Value());
    EXPECT_FALSE(f2->Option1.Value());
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{kNoCameraMessage}));
}

TEST_F(Session, WithoutANumberOfShotsNothingIsAskedOfTheCamera) {
    start(Bodies(1, 0));
    f2->Combo2.SetText("Number of Shots");
    cameraOn();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Select Number of Shots"}));
    // The text reaches the sequence window although the setup is refused, so it is passed on
    // before it is checked.
    EXPECT_EQ(f1->Text21.Text(), "Number of Shots");
    EXPECT_FALSE(f2->Option1.Value());
}

TEST_F(Session, ABodyThatStopsAnsweringEndsTheSetupWithTheReason) {
    start(Bodies(1, 0));
    camera->SetAnswering(false);
    cameraOn();
    // The failing call is recorded too, and it is the last one: the setup does not go on to count
    // bodies after it.
    EXPECT_EQ(calls(), (Calls{"InitCamera"}));
    EXPECT_FALSE(f2->Option1.Value());
    EXPECT_TRUE(f2->Option2.Value());
    // The usual message comes first, then on a line of its own the call that failed and the reason
    // it gave.
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{std::string(kNoCameraMessage) +
                                        "\nInitCamera: The camera did not answer"}));
}

// Check25 selects this setup. Check29 and Check4 are set as well, to show that here they lead to
// no quality call and no card storage.
TEST_F(Session, TheA620SetupSelectsThePowerShotWithoutIdentityQualityOrMemoryCheck) {
    start(Bodies(0, 1));
    f2->Check25.SetValue(1);
    f2->Check29.SetValue(1);
    f2->Check4.SetValue(1);
    f2->Slider1.SetValue(4);
    const double before = clock.monotonic();
    cameraOn();
    EXPECT_EQ(calls(), (Calls{"InitCamera", "SelectCamera(1, 0)", "SetStorage(0, 1, false, \"\")",
                              "SetZoom(4)"}));
    // A fixed text: the setup never asks this body for its model name.
    EXPECT_EQ(f2->Text16.Text(), "A620/A640");
    EXPECT_EQ(f2->Check4.Value(), 0);
    EXPECT_FALSE(f2->Check4.isEnabled());
    EXPECT_TRUE(f2->Option1.Value());
    EXPECT_GE(clock.monotonic() - before, 0.5);
}

TEST_F(Session, SmallFineJpgAndSetQualityChooseTheirQualities) {
    start(Bodies(1, 0));
    f2->Check29.SetValue(1);
    cameraOn();
    const Calls c = calls();
    // The last two arguments tell the two qualities apart: 3, 3 from the setup with Check29 set,
    // and 0, 0 from the button below.
    EXPECT_EQ(std::count(c.begin(), c.end(), "SetQuality(1, 5, 3, 3)"), 1);
    EXPECT_EQ(f2->Text44.Text(), "4000");

    f2->Command28.Click();
    EXPECT_EQ(calls(), (Calls{"SetQuality(1, 5, 0, 0)"}));
    // GetSettingIndex reports what ReadSettings last took from the body, so the new quality shows
    // just after this call.
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetSettingIndex(0).value(), 0);
}

// The setup is not run first, so the component has not been initialised. Its own reason follows
// the program's message after a line break.
TEST_F(Session, SetQualityWithoutACameraSaysItWasNotSet) {
    start(Bodies(1, 0));
    f2->Command28.Click();
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{
                  "Image quality not set.\nThe camera component has not been started"}));
}

TEST_F(Session, CameraOffStopsLiveViewAndLetsTheCameraGo) {
    start(Bodies(1, 0));
    cameraOn();
    // The box alone is set, without starting live view, and switching off still sends StopLiveView
    // before it ends the session.
    f2->Check24.SetValue(1);
    f1->Option1.SetValue(true);
    calls();
    f2->Command8.Click();
    EXPECT_EQ(calls(), (Calls{"StopLiveView", "EndSession1", "EndSession2", "EndSession3"}));
    EXPECT_EQ(f2->Check24.Value(), 0);
    EXPECT_FALSE(f2->Option1.Value());
    EXPECT_FALSE(f1->Option1.Value());

    // The session is over, so a second click has nothing left to end and must not repeat the
    // calls.
    f2->Command8.Click();
    EXPECT_TRUE(calls().empty());
    // A new session starts from the beginning.
    cameraOn();
    EXPECT_TRUE(f2->Option1.Value());
}

// With no active session the click returns early and leaves even the check box as it was.
TEST_F(Session, LiveViewOffWithoutAnActiveCameraDoesNothing) {
    start(Bodies(1, 0));
    f2->Check24.SetValue(1);
    f2->Command23.Click();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(f2->Check24.Value(), 1);
}

// The body falls silent after a good setup, so the session still counts as active. The reason goes
// to the status text, not to a dialog, and the box stays clear because live view did not start.
TEST_F(Session, LiveViewOnABodyThatDoesNotAnswerSaysSoRatherThanThatItHasNone) {
    start(Bodies(1, 0));
    cameraOn();
    camera->SetAnswering(false);
    f2->Command22.Click();  // "Live View ON"
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(f2->Text2.Text(), "Live view not started: The camera did not answer");
    EXPECT_EQ(f2->Check24.Value(), 0);
}

// Each case starts a new program, so the live view stopped by the first does not carry over into
// the second.
TEST_F(Session, ARunPicturePausesLiveViewAndATestShotDoesNot) {
    TempDir folder;
    const struct {
        int testShot;
        Calls calls;
        bool running;
    } cases[] = {
        {0, {"StopLiveView", "ReleaseShutter"}, false},
        {1, {"ReleaseShutter"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.testShot);
        start(Bodies(1, 0));
        f2->Text7.SetText(folder.path().string());  // the live-view frames go here
        cameraOn();
        f2->Command22.Click();  // "Live View ON"
        ASSERT_TRUE(camera->LiveViewRunning());
        f2->Check7.SetValue(c.testShot);
        // Drops the calls of the setup and of the live-view start, leaving those of the one
        // picture.
        calls();
        f1->TakePicture();
        // For a run picture the order counts: live view has to stop before the shutter is
        // released.
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(camera->LiveViewRunning(), c.running);
        EXPECT_EQ(app->liveWindow().isVisible(), c.running);
        // Live view comes back when the run ends.
        EXPECT_EQ(f2->Check24.Value(), 1);
    }
}

TEST_F(Session, TheZoomSliderZoomsAnActiveSinglePowerShot) {
    start(Bodies(0, 1));
    f2->Slider1.SetValue(3);
    // Before the camera is on, moving the slider just stores a value and reaches no body.
    EXPECT_TRUE(calls().empty());
    cameraOn();
    calls();
    const double before = clock.monotonic();
    f2->Slider1.SetValue(12);
    // The count is asked first, to make sure there is exactly one PowerShot; then the zoom is set
    // and confirmed.
    EXPECT_EQ(calls(), (Calls{"PowerShotCount", "SetZoom(12)", "ConfirmZoom(true)"}));
    EXPECT_GE(clock.monotonic() - before, 0.5);
}

TEST_F(Session, TheZoomSliderLeavesTwoPowerShotsAlone) {
    start(Bodies(0, 2));
    cameraOn();
    calls();
    f2->Slider1.SetValue(12);
    // The count of two is the whole exchange: no zoom call follows, as there is no single body to
    // zoom.
    EXPECT_EQ(calls(), (Calls{"PowerShotCount"}));
}

TEST(SessionLoad, TheSequenceSetupWindowShowsTheComponentVersionInTheMainWindow) {
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    camera::SimulatedCameraOptions o;
    o.componentVersion = 0.1f;  // the nearest double has many more digits
    auto owned = std::make_unique<camera::SimulatedCamera>(o);
    // Taken before ownership moves to the program, which keeps the camera alive until the end of
    // the test.
    camera::SimulatedCamera& camera = *owned;
    app::App app(dialogs, clock, app::AppSettings{}, nullptr, std::move(owned));
    app.form1();
    // Widened to double, 0.1f is 0.10000000149..., so the caption has to be formatted with the
    // precision of a float.
    EXPECT_EQ(app.form2().Label25.Caption(), "(0.1)");
    EXPECT_EQ(camera.RefreshInterval(), 50);
}

}  // namespace
}  // namespace korva
