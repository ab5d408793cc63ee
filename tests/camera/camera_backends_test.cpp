// The camera session, a capture run and live view on the real windows and the
// controller simulator, over both implementations of the camera component:
// the simulated studio camera and libgphoto2 driving the PTP/IP emulator.
// The expectations are the same for both.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>

#include "camera_rigs.h"
#include "camera_spy.h"
#include "imaging/jpeg_file.h"
#include "support/studio.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

template <class Rig>
class Backends : public ::testing::Test {
  protected:
    Backends()
        : s(FastBoard(), rig.MakeCamera([this] {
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
    Form2& f2 = this->s.app.form2();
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
    Form2& f2 = this->s.app.form2();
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
    Camera& cam = this->s.app.camera();
    test::CameraSpy spy(cam);
    Form2& f2 = this->s.app.form2();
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

}  // namespace
}  // namespace korva
