// The camera session, a capture run and live view on the real windows and the
// controller simulator, over both implementations of the camera component:
// the simulated studio camera and libgphoto2 driving the PTP/IP emulator.
// The expectations are the same for both.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>

#include "camera/raw_standin.h"
#include "camera/setting_ids.h"
#include "camera_rigs.h"
#include "camera_spy.h"
#include "core/atomic_file.h"
#include "imaging/jpeg_file.h"
#include "support/studio.h"
#include "ui/camera/form5.h"
#include "ui/camera/frm_live.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

template <class Rig>
class Backends : public ::testing::Test {
  protected:
    // `focusDrive` false: a body whose focus cannot be stepped from the computer.
    explicit Backends(bool focusDrive = true)
        : rig(focusDrive), s(FastBoard(), rig.MakeCamera([this] {
              const Studio* st = studio.load();
              return st ? st->sim.stage().angleDeg : 0.0;
          })) {
        studio = &s;
        pictures = s.folder.path() / "pictures";
        fs::create_directory(pictures);
    }

    void cameraOn(const char* shots = "08") {
        s.app.form2().Combo2.SetText(shots);
        s.app.form2().Command10.Click();
    }
    void cameraOff() { s.app.form2().Command8.Click(); }

    // "Live View ON", then a few of the body's frames.
    void liveViewOn(test::CameraSpy& spy) {
        ui::Form2& f2 = s.app.form2();
        f2.Command22.Click();
        ASSERT_EQ(f2.Check24.Value(), 1) << f2.Text2.Text();
        const size_t before = spy.views.size();
        ASSERT_TRUE(test::RunEventsUntil([&] { return spy.views.size() >= before + 2; }, 10));
    }

    void setUpRun(const char* shots, const char* angle) {
        ASSERT_TRUE(s.prepareRun(shots, angle, pictures));
        // Not shown, so the finishing leaves each picture as the camera wrote it.
        s.app.form2().Check26.SetValue(1);
    }

    bool runToTheEnd(double seconds) {
        s.start();
        return s.waitDone(seconds);
    }

    Rig rig;  // outlives the camera the studio holds
    std::atomic<const Studio*> studio{nullptr};
    Studio s;
    fs::path pictures;
};

using Rigs = ::testing::Types<test::SimulatedRig, test::GphotoRig>;
class RigNames {
  public:
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(Backends, Rigs, RigNames);

TYPED_TEST(Backends, CameraOnReadsModelOwnerSerialAndMemory) {
    this->cameraOn();
    ui::Form2& f2 = this->s.app.form2();
    const test::BodyIdentity body = this->rig.Identity();
    EXPECT_TRUE(f2.Option1.Value())
        << f2.Text2.Text() << " " << testing::PrintToString(this->s.dialogs.messages());
    EXPECT_EQ(f2.Text16.Text(), body.model);
    EXPECT_EQ(f2.Text13.Text(), body.owner);
    EXPECT_EQ(f2.Text14.Text(), body.serial);
    EXPECT_EQ(f2.Text27.Text(), std::to_string(body.shotsLeft));
    EXPECT_EQ(f2.Text44.Text(), "0000");  // large fine JPEG, single, auto, no bracketing
    EXPECT_TRUE(this->s.dialogs.messages().empty());
}

TYPED_TEST(Backends, AFullTurnOf24ShotsStoresEveryPictureNumberedAtItsOwnAngle) {
    this->setUpRun("24", "360");
    ASSERT_TRUE(this->runToTheEnd(90)) << this->s.app.form2().Text2.Text();
    ui::Form2& f2 = this->s.app.form2();
    for (int i = 1; i <= 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i);
        const fs::path file = this->pictures / name;
        ASSERT_TRUE(fs::exists(file)) << file;
        // 24 shots over a full turn: 15 degrees apart, the first at the start.
        EXPECT_NEAR(StudioAngleOf(file), std::fmod(360.0 - (i - 1) * 15.0, 360.0), 0.5) << file;
    }
    EXPECT_FALSE(fs::exists(this->pictures / "Vase0025.jpg"));
    EXPECT_EQ(f2.Text9.Text(), "100");
    EXPECT_EQ(f2.Text6.Text(), "101");
    EXPECT_EQ(this->s.app.form1().Text21.Text(), "24");
    EXPECT_EQ(f2.ProgressBar2.Value(), 24);
    EXPECT_TRUE(this->s.dialogs.messages().empty());
}

TYPED_TEST(Backends, LiveViewShowsTheBodysFramesUntilItIsSwitchedOff) {
    this->cameraOn();
    camera::Camera& cam = this->s.app.camera();
    test::CameraSpy spy(cam);
    ui::Form2& f2 = this->s.app.form2();
    f2.Command22.Click();  // "Live View ON"
    ASSERT_EQ(f2.Check24.Value(), 1) << f2.Text2.Text();
    ASSERT_TRUE(test::RunEventsUntil([&] { return spy.views.size() >= 3; }, 10));
    std::optional<std::string> comment;
    EXPECT_TRUE(imaging::ReadJpegComment(spy.views.back(), comment) && comment) << spy.views.back();
    EXPECT_EQ(fs::path(spy.views.back()).parent_path(), fs::path(f2.Text7.Text()) / "Live View");

    f2.Command23.Click();  // "Live View OFF"
    EXPECT_EQ(f2.Check24.Value(), 0);
    test::RunEventsFor(0.3);  // frames already on their way
    const size_t after = spy.views.size();
    test::RunEventsFor(0.5);
    EXPECT_EQ(spy.views.size(), after);
}

TYPED_TEST(Backends, CameraOffLetsTheBodyGoAndCameraOnConnectsAgain) {
    const test::BodyIdentity body = this->rig.Identity();
    ui::Form2& f2 = this->s.app.form2();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        this->cameraOn();
        ASSERT_TRUE(f2.Option1.Value()) << f2.Text2.Text();
        EXPECT_EQ(f2.Text14.Text(), body.serial);
        this->cameraOff();
        EXPECT_FALSE(f2.Option1.Value());
        f2.Text14.SetText("");
    }
    // After Camera Off the body is not answered for: every call says there is no session.
    EXPECT_FALSE(this->s.app.camera().GetShotsLeft());
    EXPECT_TRUE(this->s.dialogs.messages().empty());
}

TYPED_TEST(Backends, TheOwnerNameIsWrittenOnlyWhenTheOperatorTypedOne) {
    const struct {
        const char* typed;
        const char* shown;  // read back from the body
    } cases[] = {
        {"", "KORVA Studio"},
        {"New Owner Name", "KORVA Studio"},  // the field's own prompt
        {"Studio B", "Studio B"},
    };
    ui::Form2& f2 = this->s.app.form2();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f2.Text15.SetText(c.typed);
        this->cameraOn();
        EXPECT_TRUE(f2.Option1.Value()) << f2.Text2.Text();
        EXPECT_EQ(f2.Text13.Text(), c.shown);
        this->cameraOff();
    }
    EXPECT_TRUE(this->s.dialogs.messages().empty());
}

TYPED_TEST(Backends, OnTheCardTheRunMustFitInTheShotsLeft) {
    const std::int32_t left = this->rig.Identity().shotsLeft;
    const struct {
        std::int32_t shots;
        bool active;
    } cases[] = {{left, true}, {left + 1, false}};
    ui::Form2& f2 = this->s.app.form2();
    f2.Check4.SetValue(1);  // "CF Card"
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shots);
        this->s.dialogs.clear();
        this->cameraOn(std::to_string(c.shots).c_str());
        EXPECT_EQ(f2.Option1.Value(), c.active) << f2.Text2.Text();
        EXPECT_EQ(f2.Option2.Value(), !c.active);
        EXPECT_EQ(f2.Text27.Text(), std::to_string(left));
        if (c.active) {
            EXPECT_TRUE(this->s.dialogs.messages().empty());
        } else {
            EXPECT_EQ(f2.Text2.Text(), "No Memory Card");
            EXPECT_EQ(this->s.dialogs.messages(),
                      (std::vector<std::string>{
                          "Memory card in camera is not installed or has insufficient memory"}));
        }
        this->cameraOff();
    }
}

// The body sends the RAW file of a pair first; both are stored under one number.
TYPED_TEST(Backends, ARawPlusJpegRunStoresBothFilesOfEachExposureUnderOneNumber) {
    this->setUpRun("02", "360");
    ui::Form2& f2 = this->s.app.form2();
    this->s.app.form1().CameraSetup();
    ASSERT_TRUE(f2.Option1.Value()) << f2.Text2.Text();
    camera::Camera& cam = this->s.app.camera();
    ASSERT_TRUE(cam.SetSettingIndex(camera::kImageQuality, camera::kRawPlusJpeg));
    f2.Check9.SetValue(1);
    ASSERT_TRUE(this->runToTheEnd(30)) << f2.Text2.Text();
    for (const char* number : {"0001", "0002"}) {
        const fs::path jpeg = this->pictures / (std::string("Vase") + number + ".jpg");
        const fs::path raw = this->pictures / (std::string("Vase") + number + ".cr2");
        imaging::JpegInfo info;
        EXPECT_TRUE(imaging::ReadJpegInfo(jpeg.string(), info)) << jpeg;
        std::string bytes, error;
        ASSERT_TRUE(core::ReadWholeFile(raw, &bytes, &error)) << error;
        EXPECT_TRUE(camera::RawStandInStamp(bytes)) << raw << " is not the RAW file";
    }
    EXPECT_FALSE(fs::exists(this->pictures / "Vase0003.jpg"));
    EXPECT_FALSE(fs::exists(this->pictures / "Vase0003.cr2"));
    EXPECT_EQ(this->s.sent("-3200S"), 2);
    EXPECT_EQ(f2.Text24.Text(), "0");  // no pair left half stored
}

TYPED_TEST(Backends, AStopRequestStoresThePictureAndHaltsWithoutAMove) {
    this->setUpRun("04", "360");
    ui::Form2& f2 = this->s.app.form2();
    f2.Check10.SetValue(1);
    this->s.start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Check15.Value() == 1; }, 20))
        << f2.Text2.Text();
    // The transfer completes; nothing carries the run on.
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Check20.Value() == 0; }, 20));
    test::RunEventsFor(0.5);
    EXPECT_TRUE(fs::exists(this->pictures / "Vase0001.jpg"));
    EXPECT_FALSE(fs::exists(this->pictures / "Vase0002.jpg"));
    EXPECT_EQ(this->s.sent("-1600S"), 0);
    EXPECT_EQ(this->s.sent("I"), 0);
    EXPECT_EQ(this->s.app.form1().Text21.Text(), "4");  // the halted run keeps its count
    EXPECT_EQ(f2.Text6.Text(), "2");
}

TYPED_TEST(Backends, LiveViewPausesForEachRunPictureAndComesBackAfterTheRun) {
    this->setUpRun("03", "360");
    ui::Form2& f2 = this->s.app.form2();
    this->cameraOn("03");
    camera::Camera& cam = this->s.app.camera();
    test::CameraSpy spy(cam);
    this->liveViewOn(spy);
    // Every picture is announced with the live-view window out of the way.
    std::vector<bool> windowShown;
    QObject::connect(&cam, &camera::Camera::OnRemoteEvent, &cam, [&](int event, int, int, int) {
        if (event == 8) windowShown.push_back(this->s.app.liveWindow().isVisible());
    });
    ASSERT_TRUE(this->runToTheEnd(30)) << f2.Text2.Text();
    EXPECT_EQ(windowShown, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(fs::exists(this->pictures / "Vase0003.jpg"));
    // Live view is back on, with fresh frames.
    EXPECT_EQ(f2.Check24.Value(), 1);
    EXPECT_TRUE(this->s.app.liveWindow().isVisible());
    const size_t after = spy.views.size();
    EXPECT_TRUE(test::RunEventsUntil([&] { return spy.views.size() >= after + 2; }, 10));
    f2.Command23.Click();  // "Live View OFF"
}

// The camera parameters window: opened from the main window, it reads the
// body, sends what the operator chooses, and keeps and restores the body's
// settings as a parameter file. What the body cannot do is disabled.
TYPED_TEST(Backends, TheCameraParametersWindowReadsSetsSavesAndLoads) {
    ui::Form2& f2 = this->s.app.form2();
    f2.Combo2.SetText("08");
    f2.Command20.Click();  // "Save/Get Camera Parameters" connects first
    ASSERT_TRUE(f2.Option1.Value()) << f2.Text2.Text();
    ui::Form5& f5 = this->s.app.form5();
    ASSERT_TRUE(f5.isVisible());
    EXPECT_EQ(f5.Text5.Text(), "True");
    EXPECT_EQ(f5.ComboAV.Text(), "8.0");
    EXPECT_EQ(f5.ComboTv.Text(), "1/60");
    EXPECT_EQ(f5.ComboISO.Text(), "100");
    EXPECT_EQ(f5.listStyle.Text(), "Standard");
    EXPECT_EQ(f5.Text4.Text(), "Standard");

    camera::Camera& cam = this->s.app.camera();
    const auto body = [&cam](std::int32_t id) {
        EXPECT_TRUE(cam.ReadSettings());
        return cam.GetSettingIndex(id).value_or(-1);
    };
    f5.ComboAV.SetFieldValue("5.6");   // "Set Av / Tv"
    f5.ComboISO.SetFieldValue("400");  // "Set ISO"
    EXPECT_EQ(body(camera::kAperture), 16);
    EXPECT_EQ(body(camera::kIso), 11);
    f5.ComboTv.SetFieldValue("1/125");
    EXPECT_EQ(body(camera::kShutterTime), 38);
    f5.Command3.Click();  // "Get ISO"
    EXPECT_EQ(f5.ComboISO.Text(), "400");

    f5.Slider1.SetFieldValue("3");
    f5.Slider2.SetFieldValue("-2");
    ASSERT_TRUE(cam.ReadSettings());
    EXPECT_EQ(cam.GetWbShift(camera::kAmberBlue).value_or(0), 3);
    EXPECT_EQ(cam.GetWbShift(camera::kGreenMagenta).value_or(0), -2);

    EXPECT_TRUE(f5.listStyle.isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{&f5.Cont, &f5.Sharp, &f5.Sat, &f5.Tone}) {
        EXPECT_EQ(w->isEnabled(), TypeParam::kStyleValues) << w->objectName().toStdString();
        if (!TypeParam::kStyleValues) {
            EXPECT_EQ(w->toolTip().toStdString(),
                      "The camera does not offer picture-style contrast, sharpness, saturation "
                      "or colour tone");
        }
    }
    EXPECT_TRUE(f5.Slider1.isEnabled());

    const std::string folder = this->s.folder.path().string();
    f5.Text1.SetText(folder);
    f5.Dir1.SetPath(folder);
    f5.Text2.SetText("Studio1");
    f5.Command12.Click();  // "Save Parameters "
    ASSERT_TRUE(fs::exists(this->s.folder.path() / "Studio1.cam")) << f2.Text2.Text();

    f5.ComboAV.SetFieldValue("8.0");
    f5.ComboISO.SetFieldValue("100");
    f5.Slider1.SetFieldValue("0");
    ASSERT_EQ(body(camera::kAperture), 19);
    ASSERT_TRUE(f5.File1.Select("Studio1.cam"));
    f5.Command13.Click();  // "Load Parameters Iinto Camera", then all values read
    EXPECT_EQ(f5.ComboAV.Text(), "5.6");
    EXPECT_EQ(f5.ComboTv.Text(), "1/125");
    EXPECT_EQ(f5.ComboISO.Text(), "400");
    EXPECT_EQ(f5.Slider1.Value(), 3);
    EXPECT_EQ(body(camera::kAperture), 16);
    EXPECT_TRUE(f5.Text3.isHidden());
    EXPECT_TRUE(this->s.dialogs.messages().empty());
}

// Focusing from live view: the near and far steps reach the body's lens, by
// the step chosen, as the body counts them.
TYPED_TEST(Backends, LiveViewsFocusStepsDriveTheBodysLens) {
    this->cameraOn();
    test::CameraSpy spy(this->s.app.camera());
    this->liveViewOn(spy);
    ui::frmLive& live = this->s.app.liveWindow();
    ASSERT_TRUE(live.cmdNear.isEnabled()) << live.cmdNear.toolTip().toStdString();
    EXPECT_TRUE(live.cmdFar.isEnabled());
    const struct {
        int step;  // the list's row: small, medium, large
        bool near;
        std::int32_t at;  // the lens's travel after it
    } steps[] = {{0, true, -1}, {2, false, 8}, {2, false, 17}, {1, true, 14}};
    for (const auto& st : steps) {
        live.cmbFocusStep.SetListIndex(st.step);
        (st.near ? live.cmdNear : live.cmdFar).Click();
        EXPECT_EQ(this->rig.FocusPosition(), st.at) << live.lblInfo.Caption();
    }
    // Live view goes on with the body focused elsewhere.
    const size_t before = spy.views.size();
    EXPECT_TRUE(test::RunEventsUntil([&] { return spy.views.size() >= before + 2; }, 10));
    this->s.app.form2().Command23.Click();
    EXPECT_TRUE(this->s.dialogs.messages().empty());
}

template <class Rig>
class BodyWithoutFocusDrive : public Backends<Rig> {
  protected:
    BodyWithoutFocusDrive() : Backends<Rig>(false) {}
};
TYPED_TEST_SUITE(BodyWithoutFocusDrive, Rigs, RigNames);

TYPED_TEST(BodyWithoutFocusDrive, TheFocusButtonsAreDisabledAndSayWhy) {
    this->cameraOn();
    test::CameraSpy spy(this->s.app.camera());
    this->liveViewOn(spy);
    ui::frmLive& live = this->s.app.liveWindow();
    for (ui::ButtonField* b : {&live.cmdNear, &live.cmdFar}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip().toStdString(),
                  "This camera cannot drive its focus from the computer");
    }
    // Asked all the same, the body says it cannot, and nothing moves.
    const camera::CamResult<> r =
        this->s.app.camera().DriveFocus(camera::FocusDirection::Near, camera::FocusStepSize::Small);
    EXPECT_TRUE(r.unsupported());
    EXPECT_EQ(r.error().message, "This camera cannot drive its focus");
    EXPECT_EQ(this->rig.FocusPosition(), 0);
    this->s.app.form2().Command23.Click();
}

}  // namespace
}  // namespace korva
