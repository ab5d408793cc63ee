// The simulated studio camera as a body: notifications through the event loop,
// pictures of the stage at its angle, RAW+JPEG pairs, bracketing, settings and
// parameter files, live view and faults.

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "camera/camera_spy.h"
#include "camera/raw_standin.h"
#include "camera/setting_ids.h"
#include "camera/simulated_camera.h"
#include "camera/studio_scene.h"
#include "camera/studio_stamp.h"
#include "core/atomic_file.h"
#include "imaging/jpeg_file.h"
#include "imaging/labels/label_reader.h"
#include "imaging/shown_picture.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

using test::CameraSpy;
using test::RunEventsFor;
using test::RunEventsUntil;

// Small pictures keep rendering, compressing and comparing them quick.
constexpr int kW = 300, kH = 200;

// No exposure time unless a test sets one, so announcements do not have to wait for it. A test
// that needs other options changes the returned copy before it calls open.
camera::SimulatedCameraOptions SmallStudio(int eos = 1, int powerShots = 0) {
    camera::SimulatedCameraOptions o;
    o.eosCount = eos;
    o.powerShotCount = powerShots;
    o.pictureSize = {kW, kH};
    o.liveViewSize = {120, 80};
    o.exposureMs = 0;
    return o;
}

class StudioCamera : public ::testing::Test {
  protected:
    // Creates a new camera and a new spy, so a second call in one test starts its counts from zero
    // again. An ASSERT that fails in here ends this helper, not the test that called it.
    void open(camera::SimulatedCameraOptions options = SmallStudio(),
              camera::Family family = camera::Family::Eos) {
        camera.emplace(options);
        // The angle is read through the fixture whenever the camera asks, so a test turns the
        // table simply by assigning to it.
        camera->SetStageSource([this] { return angle; });
        // The spy is attached before the first call, so that notifications from the initialisation
        // on are recorded.
        spy.emplace(*camera);
        ASSERT_TRUE(camera->InitCamera());
        ASSERT_TRUE(camera->SelectCamera(family, 0));
    }
    // Runs the event loop until `n` pictures have been announced in all.
    bool announced(size_t n) {
        // The total counts from when the spy was made, not from the last wait: the second picture
        // is awaited with 2. If the total is already reached, the condition holds at once.
        return RunEventsUntil([&] { return pictures() >= n; });
    }
    // The two families announce a picture with different events, so both are counted.
    size_t pictures() const {
        return spy->count("RemoteEvent 8 2 0 2") + spy->count("RemoteEvent 2 1 1 0");
    }
    std::filesystem::path file(const std::string& name) const { return folder.path() / name; }
    std::string read(const std::filesystem::path& p) const {
        std::string bytes, error;
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(core::ReadWholeFile(p, &bytes, &error)) << error;
        return bytes;
    }
    // Empty when the file cannot be read, has no comment, or has a comment that does not parse as
    // a stamp.
    std::optional<camera::StudioStamp> jpegStamp(const std::filesystem::path& p) const {
        std::optional<std::string> comment;
        if (!imaging::ReadJpegComment(p, comment) || !comment) return std::nullopt;
        return camera::ParseStudioStamp(*comment);
    }

    // The order matters: the spy is declared after the camera it watches, so it is destroyed
    // first, and the folder outlives both.
    TempDir folder;
    double angle = 0;
    std::optional<camera::SimulatedCamera> camera;
    std::optional<CameraSpy> spy;
};

struct FamilyCase {
    camera::Family family;
    const char* announcement;
    const char* progress;
};

class EachFamily : public StudioCamera, public ::testing::WithParamInterface<FamilyCase> {};

// What is checked is when notifications come: the lists must still be empty when a call returns,
// and fill once the event loop runs.
TEST_P(EachFamily, NotificationsArriveThroughTheEventLoopNeverInsideTheCall) {
    const FamilyCase& c = GetParam();
    // Both bodies are attached, so that either family can be selected.
    open(SmallStudio(1, 1), c.family);
    ASSERT_TRUE(camera->ReleaseShutter());
    EXPECT_TRUE(spy->events.empty());
    ASSERT_TRUE(announced(1));
    EXPECT_EQ(spy->events, (std::vector<std::string>{"RemoteEvent 1 1 0 0", c.announcement}));

    spy->events.clear();
    // The file is complete on return, while its progress notifications are still to come. A host
    // therefore cannot count on having seen 100 percent when the call ends.
    ASSERT_TRUE(camera->SaveImage(file("a.jpg").string(), 1));
    EXPECT_TRUE(std::filesystem::exists(file("a.jpg")));
    EXPECT_TRUE(spy->events.empty());
    const std::string p = c.progress;
    ASSERT_TRUE(RunEventsUntil([&] { return spy->count(p + " 100") == 1; }));
    EXPECT_EQ(spy->events, (std::vector<std::string>{p + " 25", p + " 50", p + " 75", p + " 100"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EachFamily,
    ::testing::Values(FamilyCase{camera::Family::Eos, "RemoteEvent 8 2 0 2", "ProgressA"},
                      FamilyCase{camera::Family::PowerShot, "RemoteEvent 2 1 1 0", "ProgressB"}));

// Mean absolute difference per colour sample, with three samples to a pixel. The second picture is
// read at the positions of the first, so both must have the same size.
double MeanDifference(const imaging::PixelArray& a, const imaging::PixelArray& b) {
    double sum = 0;
    for (int line = 0; line < a.Height(); ++line)
        for (int i = 0; i < 3 * a.Width(); ++i) sum += std::abs(a(i, line) - b(i, line));
    return sum / (3.0 * a.Width() * a.Height());
}

TEST_F(StudioCamera, SaveImageWritesAJpegOfTheStageAtTheAngleOfTheRelease) {
    open();
    angle = 123.4;
    ASSERT_TRUE(camera->ReleaseShutter());
    // Moved after the release but before the picture is announced. A camera that rendered at the
    // announcement or at the save would show 200 degrees.
    angle = 200;  // the table turns on while the picture waits
    ASSERT_TRUE(announced(1));
    ASSERT_TRUE(camera->SaveImage(file("shot.jpg").string(), 1));

    imaging::PixelArray saved;
    ASSERT_TRUE(imaging::ReadJpegFile(saved, file("shot.jpg"), imaging::kReadWholeImage));
    ASSERT_EQ(saved.Width(), kW);
    ASSERT_EQ(saved.Height(), kH);
    const std::optional<camera::StudioStamp> stamp = jpegStamp(file("shot.jpg"));
    ASSERT_TRUE(stamp);
    EXPECT_DOUBLE_EQ(stamp->angleDeg, 123.4);
    EXPECT_EQ(stamp->shot, 1);

    // The stamp could be right on a wrong picture, so the pixels are compared too. JPEG is lossy,
    // so the match with the stage at 123.4 degrees is near, not exact; the stage at 200 degrees
    // has to be clearly further off.
    imaging::PixelArray at, away;
    ASSERT_TRUE(camera::RenderStudio(at, kW, kH, 123.4, {}));
    ASSERT_TRUE(camera::RenderStudio(away, kW, kH, 200, {}));
    EXPECT_LT(MeanDifference(saved, at), 3.0);
    EXPECT_GT(MeanDifference(saved, away), 6.0);
}

// The label a stored picture shows; empty when none can be read.
std::string LabelIn(const std::filesystem::path& file) {
    const QImage image = imaging::ReadShownPicture(file);
    // The view merely points into the image, which therefore has to live until the label is read.
    // The line length is passed separately because QImage may pad its lines.
    imaging::labels::LabelPicture view;
    view.pixels = image.constBits();
    view.width = image.width();
    view.height = image.height();
    view.bytesPerLine = static_cast<int>(image.bytesPerLine());
    return imaging::labels::ReadLabel(view).text;
}

TEST_F(StudioCamera, TheLabelCardStandsInFrontOfTheProductUntilTheTableTurns) {
    camera::SimulatedCameraOptions o = SmallStudio();
    // Larger than the fixture's usual 300 by 200, as the label has to be read back from the
    // pixels.
    o.pictureSize = {1500, 1000};
    o.labelText = "VASE-0042";
    open(o);
    // Two test shots and a run's first frame at the table's rest, then the
    // turn; the card does not come back when the table does.
    const struct {
        // The last row returns to 350 degrees and still expects no label: the camera must remember
        // that the table has turned, not just compare the present angle with the first.
        double angle;
        const char* label;
    } shots[] = {{350, "VASE-0042"}, {350, "VASE-0042"}, {350, "VASE-0042"},
                 {20, ""},           {80, ""},           {350, ""}};
    for (std::size_t i = 0; i < std::size(shots); ++i) {
        SCOPED_TRACE(i);
        angle = shots[i].angle;
        ASSERT_TRUE(camera->ReleaseShutter());
        ASSERT_TRUE(announced(i + 1));
        const std::filesystem::path shot = file("shot" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(camera->SaveImage(shot.string(), 1));
        EXPECT_EQ(LabelIn(shot), shots[i].label);
    }
    // Without a text the studio has no card.
    o.labelText.clear();
    // The new camera and spy count from zero, which is why the wait below is for one picture and
    // not for a seventh.
    open(o);
    ASSERT_TRUE(camera->ReleaseShutter());
    ASSERT_TRUE(RunEventsUntil([&] { return spy->count("RemoteEvent 8 2 0 2") == 1; }));
    ASSERT_TRUE(camera->SaveImage(file("plain.jpg").string(), 1));
    EXPECT_EQ(LabelIn(file("plain.jpg")), "");
}

TEST_F(StudioCamera, SaveImageWithoutAnAnnouncedPictureSaysSo) {
    open();
    const camera::CamResult<> r = camera->SaveImage(file("none.jpg").string(), 1);
    ASSERT_FALSE(r);
    // Nothing was released, so there is no picture to hand over. The failed call must not leave an
    // empty file behind either.
    EXPECT_EQ(r.error().code, camera::CamErrc::NoPicture);
    EXPECT_FALSE(std::filesystem::exists(file("none.jpg")));
}

class Pairs : public StudioCamera, public ::testing::WithParamInterface<bool> {};

// Runs with both orders of the pair. The files are saved without an extension, because which of
// them is the RAW one depends on the parameter and is sorted out afterwards.
TEST_P(Pairs, QualityFiveDeliversALabelledRawStandInAndAJpegPerExposure) {
    const bool jpegFirst = GetParam();
    camera::SimulatedCameraOptions o = SmallStudio();
    o.jpegFirstInPairs = jpegFirst;
    open(o);
    ASSERT_TRUE(camera->SetSettingIndex(camera::kImageQuality, camera::kRawPlusJpeg));
    angle = 45;
    ASSERT_TRUE(camera->ReleaseShutter());
    ASSERT_TRUE(announced(1));
    ASSERT_TRUE(camera->SaveImage(file("first").string(), 1));
    // The second file of the pair is awaited after the first has been saved.
    ASSERT_TRUE(announced(2));
    ASSERT_TRUE(camera->SaveImage(file("second").string(), 1));
    // A little more time in the loop, so that a third announcement would show up in the exact
    // counts below.
    RunEventsFor(0.05);
    EXPECT_EQ(pictures(), 2u);
    EXPECT_EQ(spy->count("ProgressA 100"), 2u);

    const auto raw = file(jpegFirst ? "second" : "first");
    const auto jpeg = file(jpegFirst ? "first" : "second");
    const std::optional<std::string> rawStamp = camera::RawStandInStamp(read(raw));
    ASSERT_TRUE(rawStamp);
    const std::optional<camera::StudioStamp> jpegStampRead = jpegStamp(jpeg);
    ASSERT_TRUE(jpegStampRead);
    // Both files come from one exposure, so the stamp in the RAW file has to equal the JPEG file's
    // stamp, written out again as text.
    EXPECT_EQ(*rawStamp, camera::FormatStudioStamp(*jpegStampRead));
    EXPECT_DOUBLE_EQ(jpegStampRead->angleDeg, 45);
}

INSTANTIATE_TEST_SUITE_P(Order, Pairs, ::testing::Values(false, true));

// A host may release again before the body has handled the save of the last
// pair's second file. The new release's pictures are announced only once its
// exposure has ended, and each stays the picture to save until it is saved:
// the new JPEG file is not taken over by its RAW file while the host is slow.
TEST_F(StudioCamera, ANewReleaseIsAnnouncedOnlyOnceItsExposureHasEnded) {
    camera::SimulatedCameraOptions o = SmallStudio();
    o.jpegFirstInPairs = true;
    // Long enough that the 20 ms wait below ends inside the exposure and the 150 ms wait ends well
    // after it.
    o.exposureMs = 60;
    open(o);
    ASSERT_TRUE(camera->SetSettingIndex(camera::kImageQuality, camera::kRawPlusJpeg));
    ASSERT_TRUE(camera->ReleaseShutter());
    ASSERT_TRUE(announced(1));
    ASSERT_TRUE(camera->SaveImage(file("1.jpg").string(), 1));
    ASSERT_TRUE(announced(2));
    ASSERT_TRUE(camera->SaveImage(file("1.cr2").string(), 1));
    // Released again before the events of that save are handled.
    ASSERT_TRUE(camera->ReleaseShutter());
    RunEventsFor(0.02);
    EXPECT_EQ(pictures(), 2u) << "announced before its exposure ended";
    ASSERT_TRUE(announced(3));
    // The host takes longer than the exposure to get to the announced file.
    RunEventsFor(0.15);
    // Still three: the RAW file of the new pair is held back while its JPEG file has not been
    // saved, however long the host takes.
    EXPECT_EQ(pictures(), 3u);
    ASSERT_TRUE(camera->SaveImage(file("2.jpg").string(), 1));
    EXPECT_TRUE(jpegStamp(file("2.jpg"))) << "the JPEG file's name holds another file";
    ASSERT_TRUE(announced(4));
    ASSERT_TRUE(camera->SaveImage(file("2.cr2").string(), 1));
    EXPECT_TRUE(camera::RawStandInStamp(read(file("2.cr2"))));
}

// The studio's faults for the retakes: a light that does not fire at an
// exposure, a release answered "busy" once, and each exposure told as its
// first picture is announced (a RAW+JPEG pair's second file is not another).
TEST_F(StudioCamera, TheStudiosFaultsComeAtTheirExposureOnly) {
    open();
    ASSERT_TRUE(camera->SetSettingIndex(camera::kImageQuality, camera::kRawPlusJpeg));
    // Collects the number of each exposure as it is told, so that a repeat or a gap shows.
    std::vector<int> told;
    camera->OnExposureAnnounced([&told](int shot) { told.push_back(shot); });
    camera->DarkenExposure(2);
    camera->BusyAtRelease(3);
    // Mean grey value of a picture, which makes the dark exposure comparable with the lit ones.
    const auto luminance = [](const std::filesystem::path& p) {
        const QImage picture(QString::fromStdString(p.string()));
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) sum += qGray(picture.pixel(x, y));
        return sum / (picture.width() * picture.height());
    };
    std::vector<double> light;
    for (int shot = 1; shot <= 3; ++shot) {
        SCOPED_TRACE(shot);
        camera::CamResult<> fired = camera->ReleaseShutter();
        // The refused release takes no picture and uses up no number: the retry is still exposure
        // 3, and the list of told exposures stays 1, 2, 3.
        if (shot == 3) {
            ASSERT_FALSE(fired);
            EXPECT_EQ(fired.error().code, camera::CamErrc::Busy);
            fired = camera->ReleaseShutter();
        }
        ASSERT_TRUE(fired);
        // Each exposure gives two files, so exposure n brings the totals to 2n - 1 and 2n; the
        // third one waits for 5 and then 6.
        ASSERT_TRUE(announced(2 * shot - 1));
        ASSERT_TRUE(camera->SaveImage(file("raw").string(), 1));
        ASSERT_TRUE(announced(2 * shot));
        ASSERT_TRUE(camera->SaveImage(file("shot.jpg").string(), 1));
        RunEventsFor(0.02);
        light.push_back(luminance(file("shot.jpg")));
    }
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
    // The second exposure has less than a quarter of the light of the first, and the third is back
    // within 5 percent, so the fault did not stay on.
    EXPECT_LT(light[1], light[0] / 4);
    EXPECT_NEAR(light[2], light[0], light[0] * 0.05);
}

TEST_F(StudioCamera, BracketingInContinuousDriveTakesAllThreeAtOneReleaseAndIsBusyUntilOut) {
    open();
    ASSERT_TRUE(camera->SetSettingIndex(camera::kBracketing, 1));
    ASSERT_TRUE(camera->SetSettingIndex(camera::kDriveMode, 1));
    ASSERT_TRUE(camera->ReleaseShutter());
    ASSERT_TRUE(announced(1));
    // The first picture is announced, but the other two of the same release are still to come, so
    // the body has to refuse.
    const camera::CamResult<> again = camera->ReleaseShutter();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, camera::CamErrc::Busy);

    std::vector<double> evs;
    for (size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(announced(n));
        const auto path = file("b" + std::to_string(n) + ".jpg");
        ASSERT_TRUE(camera->SaveImage(path.string(), 1));
        // A missing stamp makes value() throw, which GoogleTest reports as a failure of the test.
        evs.push_back(jpegStamp(path).value().ev);
    }
    // The order is normal, darker, brighter. With the third picture saved the body is free again,
    // and the next release is accepted.
    EXPECT_EQ(evs, (std::vector<double>{0, -1, 1}));
    EXPECT_TRUE(camera->ReleaseShutter());
}

// The drive mode is left as it was, so each release gives one picture. The place in the bracket is
// kept between releases, and the fourth one starts again at 0.
TEST_F(StudioCamera, BracketingInSingleDriveTakesTheNextExposureAtEachRelease) {
    open();
    ASSERT_TRUE(camera->SetSettingIndex(camera::kBracketing, 1));
    std::vector<double> evs;
    for (size_t n = 1; n <= 4; ++n) {
        ASSERT_TRUE(camera->ReleaseShutter()) << n;
        ASSERT_TRUE(announced(n));
        const auto path = file("s" + std::to_string(n) + ".jpg");
        ASSERT_TRUE(camera->SaveImage(path.string(), 1));
        evs.push_back(jpegStamp(path).value().ev);
    }
    EXPECT_EQ(evs, (std::vector<double>{0, -1, 1, 0}));
}

TEST_F(StudioCamera, AnUnsavedPictureHoldsBackTheNextOnlyForItsHoldTime) {
    camera::SimulatedCameraOptions o = SmallStudio();
    // Nothing is saved in this test. Without the limit, the second picture would wait for the
    // first to be saved and the count of three would never be reached.
    o.transferHoldMs = 20;
    open(o);
    ASSERT_TRUE(camera->SetSettingIndex(camera::kBracketing, 1));
    ASSERT_TRUE(camera->SetSettingIndex(camera::kDriveMode, 1));
    ASSERT_TRUE(camera->ReleaseShutter());
    ASSERT_TRUE(announced(3));
}

TEST_F(StudioCamera, SettingsAreReportedAsReadSettingsTookThem) {
    open();
    ASSERT_TRUE(camera->SetSettingIndex(camera::kIso, 11));
    // Still the value before the change: a setting is sent to the body at once but reported after
    // the next ReadSettings.
    EXPECT_EQ(camera->GetSettingIndex(camera::kIso).value(), 5);
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetSettingIndex(camera::kIso).value(), 11);

    int contrast = 9, sharpness = 2, saturation = 1, tone = -3;
    // The four values are passed as variables because the call writes back what it really set: a
    // contrast of 9 comes back as 4.
    ASSERT_TRUE(camera->SetPictureStyle(true, 5, contrast, sharpness, saturation, false, tone, true,
                                        0, false, 0, false));
    EXPECT_EQ(contrast, 4);    // held to its range
    EXPECT_EQ(saturation, 0);  // its switch was off
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetStyleValue(camera::kStyle).value(), 5);
    EXPECT_EQ(camera->GetStyleValue(camera::kColourTone).value(), -3);

    // An index outside a setting's range and an unknown setting number both give BadArgument.
    EXPECT_EQ(camera->SetSettingIndex(camera::kIso, 21).error().code, camera::CamErrc::BadArgument);
    EXPECT_EQ(camera->GetSettingIndex(4).error().code, camera::CamErrc::BadArgument);
}

TEST_F(StudioCamera, ThePictureSizeFollowsTheImageQuality) {
    // The fixture's open is not used, because it would select a body, and the next check needs the
    // state before that.
    camera.emplace(SmallStudio());
    ASSERT_TRUE(camera->InitCamera());
    EXPECT_EQ(camera->GetPictureSize().error().code, camera::CamErrc::NoSession);
    ASSERT_TRUE(camera->SelectCamera(camera::Family::Eos, 0));
    struct Case {
        std::int32_t jpegSize;
        // Size index 0 is the full picture; index 1 has to match what the size table gives for
        // medium fine.
        camera::PictureSize want;
    } cases[] = {{0, {kW, kH}}, {1, camera::SizeForQuality(camera::kMediumFine, {kW, kH})}};
    for (const Case& c : cases) {
        ASSERT_TRUE(camera->SetQuality(1, 5, c.jpegSize, 0));
        const camera::CamResult<camera::PictureSize> size = camera->GetPictureSize();
        ASSERT_TRUE(size);
        EXPECT_EQ(size.value().width, c.want.width) << c.jpegSize;
        EXPECT_EQ(size.value().height, c.want.height) << c.jpegSize;
    }
    // If the table gave the full width for medium fine as well, the loop would pass without
    // showing that the size follows the quality.
    EXPECT_NE(cases[1].want.width, kW);  // the table tells the two apart
}

TEST_F(StudioCamera, ParameterFilesRestoreTheSettingsAndABadOneChangesNothing) {
    open();
    ASSERT_TRUE(camera->SetExposure(2, 25, 40));
    ASSERT_TRUE(camera->SetWbShift(true, 3, -2));
    ASSERT_TRUE(camera->SaveParameters(file("Shoe.cam").string()));
    EXPECT_NE(read(file("Shoe.cam")).find("aperture = 25\n"), std::string::npos);

    // The values are changed after the save, so that finding 25 again can only come from the file.
    ASSERT_TRUE(camera->SetExposure(2, 1, 1));
    ASSERT_TRUE(camera->LoadParameters(file("Shoe.cam").string()));
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetSettingIndex(camera::kAperture).value(), 25);
    EXPECT_EQ(camera->GetWbShift(camera::kGreenMagenta).value(), -2);

    // The second line is good and the third is not. A loader that applied lines as it read them
    // would already have set the aperture to 25 before it failed.
    std::ofstream(file("bad.cam")) << "format = 1\naperture = 25\niso = loud\n";
    const camera::CamResult<> bad = camera->LoadParameters(file("bad.cam").string());
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message.find("line 3"), std::string::npos) << bad.error().message;
    // Set to 1 first, so that an aperture of 25 afterwards would betray a partly applied file.
    ASSERT_TRUE(camera->SetExposure(2, 1, 1));
    ASSERT_FALSE(camera->LoadParameters(file("bad.cam").string()));
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetSettingIndex(camera::kAperture).value(), 1);
    EXPECT_EQ(camera->LoadParameters(file("missing.cam").string()).error().code,
              camera::CamErrc::FileError);
}

TEST_F(StudioCamera, WhatABodyCannotDoIsReportedAsUnsupported) {
    open(SmallStudio(1, 1));
    // The EOS body is the selected one here. Selecting the PowerShot below changes which calls are
    // supported, so the auto-focus lock refused now is accepted then.
    EXPECT_TRUE(camera->SetAfLock(true).unsupported());
    EXPECT_TRUE(camera->SetZoom(3).unsupported());
    ASSERT_TRUE(camera->SelectCamera(camera::Family::PowerShot, 0));
    EXPECT_TRUE(camera->GetStyleValue(camera::kContrast).unsupported());
    // Having no picture styles is an ordinary answer of false, not an error, although asking for a
    // style value is unsupported.
    EXPECT_FALSE(camera->HasPictureStyle().value());
    ASSERT_TRUE(camera->SetAfLock(true));
    ASSERT_TRUE(RunEventsUntil([&] { return spy->count("FlagNotice true") == 1; }));
    // One PowerShot is attached, so index 1 is past the end.
    EXPECT_EQ(camera->SelectCamera(camera::Family::PowerShot, 1).error().code,
              camera::CamErrc::NoSession);
}

TEST_F(StudioCamera, LiveViewWritesFramesOfTheStageAndAnnouncesEach) {
    open();
    // A short interval, so that the frames the test waits for come quickly.
    camera->SetEOSViewfinderRefreshInterval(10);
    angle = 30;
    const std::string live = (folder.path() / "Live View").string();
    ASSERT_TRUE(camera->StartLiveView(0, false, live));
    ASSERT_TRUE(RunEventsUntil([&] { return spy->views.size() >= 3; }));
    ASSERT_TRUE(camera->StopLiveView());
    // Lets notifications that were already queued when live view stopped arrive before the count
    // is taken; after that no more may come.
    RunEventsFor(0.05);
    const size_t frames = spy->views.size();
    RunEventsFor(0.1);
    EXPECT_EQ(spy->views.size(), frames);

    const std::filesystem::path last = spy->views.back();
    EXPECT_EQ(last.parent_path(), live);
    imaging::JpegInfo info;
    ASSERT_TRUE(imaging::ReadJpegInfo(last, info));
    EXPECT_EQ(info.width, 120);
    // The frame carries the same stamp as a stored picture, which ties it to the angle of the
    // stage.
    EXPECT_DOUBLE_EQ(jpegStamp(last).value().angleDeg, 30);
}

// How much neighbouring pixels differ across a frame: a sharp stage has its
// edges, a blurred one loses them.
double Sharpness(const std::filesystem::path& jpeg) {
    imaging::PixelArray p;
    EXPECT_TRUE(imaging::ReadJpegFile(p, jpeg, imaging::kReadWholeImage)) << jpeg;
    double sum = 0;
    for (std::int32_t y = 0; y < p.Height(); ++y)
        for (std::int32_t x = 3; x < 3 * p.Width(); ++x) sum += std::abs(p(x, y) - p(x - 3, y));
    return sum / (static_cast<double>(p.Width()) * p.Height());
}

TEST_F(StudioCamera, LiveViewShowsTheStageBlurredAsTheFocusLeavesIt) {
    open(SmallStudio(1, 1));
    camera->SetEOSViewfinderRefreshInterval(10);
    const std::string live = (folder.path() / "Live View").string();
    ASSERT_TRUE(camera->StartLiveView(0, false, live));
    // Waits for two new frames, since the first to arrive may have been made before the focus
    // moved.
    const auto frameNow = [&] {
        const size_t n = spy->views.size();
        EXPECT_TRUE(RunEventsUntil([&] { return spy->views.size() >= n + 2; }));
        return std::filesystem::path(spy->views.back());
    };
    const double sharp = Sharpness(frameNow());
    // Large steps to the far end, then as far back to the near side.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(camera->DriveFocus(camera::FocusDirection::Far, camera::FocusStepSize::Large));
    // Two large steps make 18, so one is 9. A large step back leaves 9 and a medium one 6, so a
    // medium step is 3, and two more of them end at 0.
    EXPECT_EQ(camera->FocusPosition(), 18);
    const double far = Sharpness(frameNow());
    EXPECT_LT(far, sharp * 0.7);
    ASSERT_TRUE(camera->DriveFocus(camera::FocusDirection::Near, camera::FocusStepSize::Large));
    ASSERT_TRUE(camera->DriveFocus(camera::FocusDirection::Near, camera::FocusStepSize::Medium));
    EXPECT_EQ(camera->FocusPosition(), 6);
    const double nearer = Sharpness(frameNow());
    // Position 6 has to lie between the two: the blur grows with the distance from the stage
    // instead of being just on or off.
    EXPECT_GT(nearer, far);
    EXPECT_LT(nearer, sharp);
    // Back on the stage: as sharp as at the start.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            camera->DriveFocus(camera::FocusDirection::Near, camera::FocusStepSize::Medium));
    EXPECT_EQ(camera->FocusPosition(), 0);
    // Nearly equal rather than equal, but within one percent.
    EXPECT_NEAR(Sharpness(frameNow()), sharp, sharp * 0.01);
    ASSERT_TRUE(camera->StopLiveView());
    // The PowerShot body has no focus drive.
    ASSERT_TRUE(camera->SelectCamera(camera::Family::PowerShot, 0));
    EXPECT_FALSE(camera->HasFocusDrive().value());
}

TEST_F(StudioCamera, TheWireReleaseTakesAPictureAtTheAngleItFiredAt) {
    open();
    // The press comes from a second thread, as the wire is worked outside the event loop. It
    // brings its own angle, 77.5, while the fixture's angle stays 0, so the stamp shows which of
    // the two was used.
    std::thread controller([this] { camera->ReleaseFromWire(77.5); });
    controller.join();
    ASSERT_TRUE(announced(1));
    ASSERT_TRUE(camera->SaveImage(file("wire.jpg").string(), 1));
    EXPECT_DOUBLE_EQ(jpegStamp(file("wire.jpg")).value().angleDeg, 77.5);
}

// A press of the release cable made before a release the program asks for
// reaches the body behind that release, through its queue: it was overtaken,
// even when the loop hears of the exposure's end first (as it does when the
// release's handler runs past the exposure and a timer is due). A press made
// after the exposure is a release of its own.
TEST_F(StudioCamera, AWirePressMadeBeforeAReleaseIsOvertakenByIt) {
    camera::SimulatedCameraOptions o = SmallStudio();
    o.exposureMs = 5;
    open(o);
    // This timer is already due after the sleep below, which sets up the case where the loop turns
    // to timers before the queued press.
    QTimer::singleShot(1, [] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Queued so that the block runs as a handler inside the event loop, with the press, the
    // release and the whole exposure all falling within that one handler.
    QMetaObject::invokeMethod(
        &*camera,
        [this] {
            std::thread controller([this] { camera->ReleaseFromWire(10); });
            // Joining makes sure the press has been made before the program's release is asked
            // for.
            controller.join();
            angle = 20;
            EXPECT_TRUE(camera->ReleaseShutter());
            // Longer than the 5 ms exposure, so the exposure is over before the loop can deliver
            // the press.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(announced(1));
    RunEventsFor(0.1);
    EXPECT_EQ(pictures(), 1u);
    ASSERT_TRUE(camera->SaveImage(file("shot.jpg").string(), 1));
    // The angle tells which release took the picture: 20 is the program's and 10 would be the
    // cable's.
    EXPECT_DOUBLE_EQ(jpegStamp(file("shot.jpg")).value().angleDeg, 20);
    std::thread controller([this] { camera->ReleaseFromWire(30); });
    controller.join();
    ASSERT_TRUE(announced(2));
    ASSERT_TRUE(camera->SaveImage(file("wire.jpg").string(), 1));
    EXPECT_DOUBLE_EQ(jpegStamp(file("wire.jpg")).value().angleDeg, 30);
}

TEST_F(StudioCamera, ABodyThatStopsAnsweringFailsEveryCallAndSendsNothing) {
    open();
    ASSERT_TRUE(camera->ReleaseShutter());
    // Falls silent after a release that succeeded, so the picture already on its way must not be
    // announced either.
    camera->SetAnswering(false);
    RunEventsFor(0.1);
    EXPECT_TRUE(spy->events.empty());
    for (const camera::CamResult<>& r :
         {camera->InitCamera(), camera->ReleaseShutter(), camera->ReadSettings()})
        EXPECT_EQ(r.error().code, camera::CamErrc::NotAnswering);
    EXPECT_EQ(camera->GetShotsLeft().error().code, camera::CamErrc::NotAnswering);
}

TEST_F(StudioCamera, AFullCardRefusesPicturesKeptOnItButNotThoseSentToTheComputer) {
    open();
    // These arguments keep pictures on the card; the pair 0, 1 used further down sends them to the
    // computer, and then the full card no longer matters.
    ASSERT_TRUE(camera->SetStorage(1, 2, false, ""));
    camera->FillCard();
    EXPECT_EQ(camera->GetShotsLeft().value(), 0);
    EXPECT_EQ(camera->ReleaseShutter().error().code, camera::CamErrc::CardFull);
    ASSERT_TRUE(camera->SetStorage(0, 1, false, ""));
    EXPECT_TRUE(camera->ReleaseShutter());
}

TEST_F(StudioCamera, AFailedWriteKeepsTheOldFileAndNeverReachesOneHundredPercent) {
    open();
    // The stream is a temporary, so it is closed at the end of this statement and the text is in
    // the file before the camera tries to replace it.
    std::ofstream(file("keep.jpg")) << "the earlier picture";
    // One write fails and the next works, which lets the same test try the save again.
    camera->FailNextWrites(1);
    ASSERT_TRUE(camera->ReleaseShutter());
    ASSERT_TRUE(announced(1));
    const camera::CamResult<> r = camera->SaveImage(file("keep.jpg").string(), 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, camera::CamErrc::FileError);
    RunEventsFor(0.05);
    EXPECT_EQ(read(file("keep.jpg")), "the earlier picture");
    // The progress starts but stops short of 100, so a host may take 100 as the sign that the file
    // was stored.
    EXPECT_EQ(spy->count("ProgressA 50"), 1u);
    EXPECT_EQ(spy->count("ProgressA 100"), 0u);
    // The picture is still there to be saved again.
    ASSERT_TRUE(camera->SaveImage(file("keep.jpg").string(), 1));
    EXPECT_TRUE(jpegStamp(file("keep.jpg")));
}

TEST_F(StudioCamera, ADialTurnedOnTheBodyIsReported) {
    open();
    ASSERT_TRUE(camera->ChangeOnBody(camera::kShutterTime, 40));
    // A value the body does not have is refused, and the notice awaited below is the one for 40.
    EXPECT_FALSE(camera->ChangeOnBody(camera::kShutterTime, 60));
    ASSERT_TRUE(RunEventsUntil([&] { return spy->count("ValueNotice 23 40") == 1; }));
    // A notice tells the host that something changed; the reported settings are refreshed by
    // reading them again.
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetSettingIndex(camera::kShutterTime).value(), 40);
}

}  // namespace
}  // namespace korva
