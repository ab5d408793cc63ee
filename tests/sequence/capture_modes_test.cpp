// Capture runs in their other modes: bracketed exposures, RAW+JPEG pairs, the
// stop request, the operator's own release, test shots, and pictures the body
// takes on its own.

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "camera/raw_standin.h"
#include "camera/setting_ids.h"
#include "camera/studio_stamp.h"
#include "capture_fixture.h"
#include "core/atomic_file.h"
#include "imaging/jpeg_file.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// The exposure offset the simulated body gave a picture, from its stamp.
double EvOf(const fs::path& file) {
    std::optional<std::string> comment;
    if (!imaging::ReadJpegComment(file.string(), comment) || !comment) return -99;
    const auto stamp = camera::ParseStudioStamp(*comment);
    return stamp ? stamp->ev : -99;
}

TEST_F(CaptureRun, BracketingStoresThreeNumberedExposuresPerPositionAndMovesOnce) {
    setUp("02", "360");
    ui::Form2& f2 = s.app.form2();
    s.app.form1().CameraSetup();
    ASSERT_TRUE(camera->SetSettingIndex(camera::kBracketing, 1));
    f2.Check6.SetValue(1);
    f2.Text6.SetText("7");
    start();
    ASSERT_TRUE(waitDone());
    const struct {
        const char* name;
        double angle, ev;
    } expected[] = {
        {"Vase00070.jpg", 0, 0},   {"Vase00081.jpg", 0, -1},   {"Vase00092.jpg", 0, 1},
        {"Vase00100.jpg", 180, 0}, {"Vase00111.jpg", 180, -1}, {"Vase00122.jpg", 180, 1},
    };
    for (const auto& e : expected) {
        const fs::path file = pictures / e.name;
        ASSERT_TRUE(fs::exists(file)) << e.name;
        EXPECT_NEAR(StudioAngleOf(file), e.angle, 0.5) << e.name;
        EXPECT_EQ(EvOf(file), e.ev) << e.name;
    }
    EXPECT_EQ(s.sent("-3200S"), 2);  // one move per position, after its third exposure
    EXPECT_EQ(s.sent("I"), 2);
    EXPECT_EQ(calls("ReleaseShutter"), 6);
    EXPECT_EQ(f2.Text19.Text(), "0");
    EXPECT_EQ(f2.ProgressBar2.Value(), 6);
}

// RAW+JPEG: the body sends the RAW file first, or the JPEG file first; the
// operator says which with "Reverse Raw+".
class RawPairs : public CaptureRun, public ::testing::WithParamInterface<bool> {
  protected:
    RawPairs() : CaptureRun(options(GetParam())) {}
    static camera::SimulatedCameraOptions options(bool jpegFirst) {
        camera::SimulatedCameraOptions o = QuickCamera();
        o.jpegFirstInPairs = jpegFirst;
        return o;
    }
};

TEST_P(RawPairs, EachExposureStoresARawAndAJpegFileUnderOneNumber) {
    const bool jpegFirst = GetParam();
    setUp("02", "360");
    ui::Form2& f2 = s.app.form2();
    s.app.form1().CameraSetup();
    ASSERT_TRUE(camera->SetSettingIndex(camera::kImageQuality, camera::kRawPlusJpeg));
    f2.Check9.SetValue(1);
    f2.Check28.SetValue(jpegFirst ? 1 : 0);
    start();
    ASSERT_TRUE(waitDone());
    for (const char* number : {"0001", "0002"}) {
        const fs::path jpeg = pictures / (std::string("Vase") + number + ".jpg");
        const fs::path raw = pictures / (std::string("Vase") + number + ".cr2");
        imaging::JpegInfo info;
        EXPECT_TRUE(imaging::ReadJpegInfo(jpeg.string(), info)) << jpeg;
        std::string bytes, error;
        ASSERT_TRUE(core::ReadWholeFile(raw, &bytes, &error)) << error;
        EXPECT_TRUE(camera::RawStandInStamp(bytes)) << raw << " is not the RAW file";
    }
    EXPECT_FALSE(fs::exists(pictures / "Vase0003.jpg"));
    EXPECT_FALSE(fs::exists(pictures / "Vase0003.cr2"));
    EXPECT_EQ(s.sent("-3200S"), 2);
    EXPECT_EQ(calls("ReleaseShutter"), 2);
    EXPECT_EQ(f2.Text24.Text(), "0");
    // The viewer shows the JPEG file of the last pair.
    EXPECT_TRUE(f2.Image1.HasPicture());
}

INSTANTIATE_TEST_SUITE_P(Order, RawPairs, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "JpegFirst" : "RawFirst"; });

TEST_F(CaptureRun, AStopRequestStoresThePictureButHaltsWithoutAMove) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Check10.SetValue(1);
    start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Check15.Value() == 1; }, 10));
    // The transfer completes; nothing carries the run on.
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Check20.Value() == 0; }, 10));
    test::RunEventsFor(0.3);
    EXPECT_TRUE(fs::exists(pictures / "Vase0001.jpg"));
    EXPECT_FALSE(fs::exists(pictures / "Vase0002.jpg"));
    EXPECT_EQ(s.sent("-1600S"), 0);
    EXPECT_EQ(s.sent("I"), 0);
    EXPECT_EQ(calls("ReleaseShutter"), 1);
    EXPECT_EQ(s.app.form1().Text21.Text(), "4");  // the halted run keeps its count
    EXPECT_EQ(f2.Text6.Text(), "2");
}

// A halted run reduces the picture it stored, and only that one: without
// "Auto Save" the picture goes to the scratch folder, and the file the fields
// would name (here an earlier picture under the same number) is not touched.
class HaltedReduction : public CaptureRun, public ::testing::WithParamInterface<bool> {};

TEST_P(HaltedReduction, ReducesOnlyThePictureTheRunStored) {
    const bool autoSave = GetParam();
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    const fs::path named = pictures / "Vase0001.jpg";
    QImage earlier(320, 240, QImage::Format_RGB32);
    earlier.fill(Qt::darkCyan);
    ASSERT_TRUE(earlier.save(QString::fromStdString(named.string()), "JPEG", 90));
    const auto before = fs::last_write_time(named);
    f2.Check3.SetValue(autoSave ? 1 : 0);
    f2.Check22.SetValue(1);
    f2.Text31.SetText("14");
    f2.Text32.SetText("2");
    f2.Check10.SetValue(1);
    // The picture is stored over the earlier one, as the operator allows.
    if (autoSave) s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Check15.Value() == 1; }, 10));
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Check20.Value() == 0; }, 10));
    test::RunEventsFor(0.3);
    EXPECT_EQ(s.app.shotPictures().StoredPath(), autoSave ? named.string() : "");
    imaging::JpegInfo info;
    ASSERT_TRUE(imaging::ReadJpegInfo(named, info));
    if (autoSave) {
        EXPECT_EQ(info.width, 150) << "the stored picture, reduced";
    } else {
        EXPECT_EQ(info.width, 320);
        EXPECT_EQ(fs::last_write_time(named), before);
    }
    EXPECT_EQ(s.dialogs.messages().size(), autoSave ? 1u : 0u) << "no failure told";
}

INSTANTIATE_TEST_SUITE_P(Stored, HaltedReduction, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AutoSave" : "NoAutoSave"; });

// A long shoot delay can be left: the stop request ends it, the run halts at
// the position the table has turned to, and "Shoot / Go" goes on from there.
TEST_F(CaptureRun, AStopRequestEndsTheShootDelayAndHaltsBeforeTheNextShot) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Combo1.SetText("25");
    // "Stop" is clicked once the first shot is counted, while the delay runs.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (s.app.form1().Text21.Text() != "3") return;
        stopper.stop();
        f2.Command17.Click();
    });
    stopper.start(20);
    start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Check15.Value() == 1; }, 20));
    test::RunEventsFor(0.3);
    EXPECT_EQ(calls("ReleaseShutter"), 1);
    EXPECT_EQ(f2.Text2.Text(), "Stopped in the shoot delay");
    EXPECT_EQ(s.app.form1().Text21.Text(), "3");
    EXPECT_EQ(s.sent("-1600S"), 1);
    EXPECT_TRUE(fs::exists(pictures / "Vase0001.jpg"));
    EXPECT_FALSE(fs::exists(pictures / "Vase0002.jpg"));

    f2.Combo1.SetText("0");
    f2.Command18.Click();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(calls("ReleaseShutter"), 4);
    EXPECT_TRUE(fs::exists(pictures / "Vase0004.jpg"));
}

TEST_F(CaptureRun, AManualDelayCountsTheShotDownAndLeavesTheReleaseToTheOperator) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Combo1.SetText("Manual");
    start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return s.app.form1().Text21.Text() == "3"; }, 10));
    test::RunEventsFor(0.3);
    EXPECT_TRUE(fs::exists(pictures / "Vase0001.jpg"));
    EXPECT_FALSE(fs::exists(pictures / "Vase0002.jpg"));
    EXPECT_EQ(calls("ReleaseShutter"), 1);
    EXPECT_EQ(s.sent("-1600S"), 1);  // the table has turned to the next position
    EXPECT_EQ(f2.Text21.Text(), "Start");
    EXPECT_EQ(f2.Text2.Text(), "Image Number2");
}

TEST_F(CaptureRun, ATestShotRunsTheTableWithoutSendingAndParksAfterwards) {
    const fs::path tests = s.folder.path() / "tests";
    fs::create_directory(tests);
    const struct {
        int keep;
        fs::path stored;
        const char* nextNumber;
    } cases[] = {
        {0, s.folder.path() / "Dump.jpg", "3"},
        {1, tests / "Try3.jpg", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setUp("04", "360");
        ui::Form2& f2 = s.app.form2();
        f2.Check7.SetValue(1);
        f2.Check18.SetValue(c.keep);
        f2.Text30.SetText(tests.string());
        f2.Text29.SetText("Try");
        f2.Text28.SetText("3");
        s.sim.clearReceived();
        camera->clearCalls();
        start();
        ASSERT_TRUE(waitDone());
        // The parking "1H" goes out once the transfer has completed.
        ASSERT_TRUE(test::RunEventsUntil([&] { return s.sent("1H") == 1; }, 10));
        EXPECT_EQ(s.sim.commands(), std::vector<std::string>{"1H"});
        EXPECT_TRUE(fs::exists(c.stored));
        EXPECT_FALSE(fs::exists(pictures / "Vase0001.jpg"));
        EXPECT_EQ(calls("ReleaseShutter"), 1);
        EXPECT_EQ(f2.Text28.Text(), c.nextNumber);
        EXPECT_EQ(f2.Text6.Text(), "1");  // a test shot takes no run number
        fs::remove(c.stored);
    }
}

TEST_F(CaptureRun, APictureTakenOnTheBodyOutsideARunStartsOne) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    s.app.form1().CameraSetup();
    ASSERT_EQ(f2.Text21.Text(), "Done");
    camera->clearCalls();
    ASSERT_TRUE(camera->ReleaseShutter());  // the operator presses the body's own button
    ASSERT_TRUE(test::RunEventsUntil([&] { return f2.Text21.Text() == "Start"; }, 10));
    ASSERT_TRUE(waitDone());
    for (const char* name : {"Vase0001.jpg", "Vase0002.jpg", "Vase0003.jpg", "Vase0004.jpg"})
        EXPECT_TRUE(fs::exists(pictures / name)) << name;
    EXPECT_FALSE(fs::exists(pictures / "Vase0005.jpg"));
    EXPECT_EQ(s.sent("-1600S"), 4);
    // The body's own release, then three by the run.
    EXPECT_EQ(calls("ReleaseShutter"), 4);
}

// The picture download does not take a base name that holds a folder either,
// nor one that hides the picture: a picture taken on the body's own button is
// not stored outside the folder, nor as a hidden file.
TEST_F(CaptureRun, APictureIsNeverStoredUnderABaseNameThatHoldsAFolderOrHidesIt) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    fs::create_directory(s.folder.path() / "esc");
    s.app.form1().CameraSetup();
    const struct {
        const char *base, *why;
    } cases[] = {
        {"../esc/x", "may not hold a folder or \"..\""},
        {".", "may not start with \".\": its pictures would be hidden files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        f2.Text2.SetText("");
        f2.Text5.SetText(c.base);
        ASSERT_TRUE(camera->ReleaseShutter());
        ASSERT_TRUE(test::RunEventsUntil(
            [&] { return f2.Text2.Text().starts_with("Picture not saved"); }, 10));
        test::RunEventsFor(0.3);
        EXPECT_EQ(f2.Text2.Text(),
                  "Picture not saved: File Name \"" + std::string(c.base) + "\" " + c.why);
        EXPECT_TRUE(fs::is_empty(s.folder.path() / "esc"));
        EXPECT_TRUE(fs::is_empty(pictures));
        EXPECT_EQ(f2.Text21.Text(), "Done");
    }
}

// "Mirror Lock" on both progress paths: EOS bodies report their transfers
// through OnProgressA, PowerShot bodies through OnProgressB. The lock-up
// pattern drives the release cable, plugged in as in the simulated studio, so
// a pattern that reached a body with nothing to expose would be taken as a
// release of its own: every picture must be the body's own next exposure, at
// its position, and every release the program makes must be taken.
struct MirrorLockCase {
    bool powerShot;
    int shots;
};
void PrintTo(const MirrorLockCase& c, std::ostream* os) {
    *os << (c.powerShot ? "PowerShot, " : "EOS, ") << c.shots << " shots";
}

class MirrorLockRun : public CaptureRun, public ::testing::WithParamInterface<MirrorLockCase> {
  protected:
    MirrorLockRun() : CaptureRun(options(GetParam().powerShot)) { s.cableTo(*camera); }
    static camera::SimulatedCameraOptions options(bool powerShot) {
        camera::SimulatedCameraOptions o = QuickCamera();
        o.eosCount = powerShot ? 0 : 1;
        o.powerShotCount = powerShot ? 1 : 0;
        return o;
    }
};

TEST_P(MirrorLockRun, AFullTurnStoresEveryPictureWithTheLockUpBeforeEachExposure) {
    const MirrorLockCase c = GetParam();
    const std::string shots = (c.shots < 10 ? "0" : "") + std::to_string(c.shots);
    setUp(shots.c_str(), "360");
    ui::Form2& f2 = s.app.form2();
    f2.Check16.SetValue(1);
    s.sim.clearReceived();
    start();
    ASSERT_TRUE(waitDone(90));
    EXPECT_EQ(f2.Text2.Text().find("did not fire"), std::string::npos) << f2.Text2.Text();
    EXPECT_EQ(f2.Text1.Text().find("No reply"), std::string::npos) << f2.Text1.Text();
    EXPECT_EQ(calls("ReleaseShutter"), c.shots);
    const long steps = std::lround(6400.0 / c.shots);
    for (int i = 1; i <= c.shots + 1; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i);
        if (i > c.shots) {
            EXPECT_FALSE(fs::exists(pictures / name)) << name;
            break;
        }
        std::optional<std::string> comment;
        ASSERT_TRUE(imaging::ReadJpegComment((pictures / name).string(), comment) && comment)
            << name;
        const auto stamp = camera::ParseStudioStamp(*comment);
        ASSERT_TRUE(stamp) << name;
        EXPECT_EQ(stamp->shot, i) << name;
        EXPECT_NEAR(stamp->angleDeg, std::fmod(360.0 - (i - 1) * steps * 360.0 / 6400, 360.0), 0.2)
            << name;
    }
    // The set-up rows; then per exposure the lock-up pattern, the move sent
    // at its picture and the stop wait; the EOS path parks the board at the end.
    std::vector<std::string> expected{"2V", "2W", "1H", "5K", "3000P", "2000R", "520D"};
    for (int i = 0; i < c.shots; ++i) {
        for (int twice = 0; twice < 2; ++twice)
            for (const char* output : {"522D", "526D", "520D"}) expected.push_back(output);
        expected.push_back("-" + std::to_string(steps) + "S");
        expected.push_back("I");
    }
    if (!c.powerShot) expected.push_back("1H");
    EXPECT_EQ(s.sim.commands(), expected);
}

INSTANTIATE_TEST_SUITE_P(Families, MirrorLockRun,
                         ::testing::Values(MirrorLockCase{false, 4}, MirrorLockCase{false, 8},
                                           MirrorLockCase{false, 24}, MirrorLockCase{true, 4},
                                           MirrorLockCase{true, 8}, MirrorLockCase{true, 24}),
                         [](const auto& info) {
                             return std::string(info.param.powerShot ? "PowerShot" : "Eos") +
                                    std::to_string(info.param.shots);
                         });

}  // namespace
}  // namespace korva
