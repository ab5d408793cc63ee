// The run record a capture run keeps beside its pictures: its frames against
// the files on disk and the controller's log, how a run ended, the frame
// check's flags, and the record file's own checks.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/run_record.h"
#include "capture_fixture.h"
#include "core/vb.h"
#include "imaging/frame_check.h"
#include "support/event_loop.h"
#include "ui/sequence/run_recorder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

std::string sha256Of(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return "unreadable";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

double wrapped(double degrees) {
    const double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Every file the record names is on disk with the recorded size and hash,
// and every picture of the run on disk is in the record.
void expectRecordAgreesWithDisk(const rec::RunRecord& r, const fs::path& folder) {
    std::size_t named = 0;
    for (const rec::Frame& f : r.frames) {
        ASSERT_FALSE(f.files.empty()) << "frame " << f.index;
        for (const rec::StoredFile& file : f.files) {
            ++named;
            const fs::path p = folder / file.name;
            ASSERT_TRUE(fs::exists(p)) << p;
            EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(p)), file.size) << p;
            EXPECT_EQ(sha256Of(p), file.sha256) << p;
        }
    }
    std::size_t pictures = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".jpg") ++pictures;
    // A killed or lost run may leave one picture stored whose frame never finished.
    EXPECT_LE(named, pictures);
    EXPECT_LE(pictures, named + 1);
}

rec::RunRecord readRecord(const fs::path& folder) {
    std::string error;
    std::optional<rec::RunRecord> r = rec::ReadRecord(rec::RecordPath(folder, "Vase"), &error);
    EXPECT_TRUE(r) << error;
    return r.value_or(rec::RunRecord{});
}

using RunRecordRun = CaptureRun;

TEST_F(RunRecordRun, ATwentyFourFrameRunIsRecordedFrameByFrameAsTheFilesAndTheControllerSawIt) {
    setUp("24", "360");
    s.sim.clearReceived();
    start();
    ASSERT_TRUE(waitDone(60));
    const rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, "complete");
    EXPECT_FALSE(r.ended.empty());
    EXPECT_EQ(r.runner, "normal");
    EXPECT_EQ(r.shots, 24);
    ASSERT_EQ(r.frames.size(), 24u);
    expectRecordAgreesWithDisk(r, pictures);
    const std::string move = s.app.form1().Text20.Text();
    for (int i = 0; i < 24; ++i) {
        const rec::Frame& f = r.frames[static_cast<std::size_t>(i)];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(f.index, i + 1);
        ASSERT_EQ(f.files.size(), 1u);
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i + 1);
        EXPECT_EQ(f.files[0].name, name);
        EXPECT_EQ(f.files[0].width, 300);
        EXPECT_EQ(f.files[0].height, 200);
        // The angle the record gives is the angle the camera saw.
        EXPECT_NEAR(wrapped(f.angleDeg), wrapped(StudioAngleOf(pictures / name)), 0.2);
        EXPECT_TRUE(f.check.measured);
        EXPECT_TRUE(f.check.flags.empty());
        if (i == 0) continue;
        // The move that brought the table here and the stop wait, both answered.
        ASSERT_EQ(f.exchanges.size(), 2u);
        EXPECT_EQ(f.exchanges[0].command, move);
        EXPECT_EQ(f.exchanges[0].reply, "*");
        EXPECT_EQ(f.exchanges[1].command, "I");
        EXPECT_EQ(f.exchanges[1].reply, "*");
    }
    // The controller's log holds exactly the moves the record counts.
    EXPECT_EQ(s.sent(move), r.movesSent);
    EXPECT_EQ(r.movesAcknowledged, r.movesSent);
}

TEST_F(RunRecordRun, ATestShotAndARunWithoutAutoSaveWriteNoRecord) {
    setUp("02", "360");
    s.app.form2().Check3.SetValue(0);
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_FALSE(fs::exists(rec::RecordPath(pictures, "Vase")));
}

// How a run ended, for each way it can end early; the record parses and
// agrees with the files whatever happened.
struct Ending {
    const char* name;
    int atFrame;  // the interruption comes when this frame is announced
    const char* how;
};

class RunEndingTest : public CaptureRun, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunEndingTest, LeavesAValidRecordOfTheFinishedFrames) {
    const Ending e = GetParam();
    setUp("24", "360");
    const std::string how = e.how;
    bool struck = false;
    test::RunEventsUntil([] { return false; }, 0);
    start();
    const bool ended = test::RunEventsUntil(
        [&] {
            const long taken = WholeWithin(Val(s.app.form1().Text16.Text()), 0, 99);
            if (!struck && taken >= e.atFrame) {
                struck = true;
                if (how == rec::kControllerLost) s.sim.vanish();
                if (how == rec::kCameraLost) camera->SetAnswering(false);
                if (how == rec::kProgramClosed) s.app.form2().close();
            }
            return struck && (s.app.form2().Text21.Text() == "Done" || how == rec::kProgramClosed);
        },
        60);
    ASSERT_TRUE(ended);
    test::RunEventsUntil([] { return false; }, 0.5);
    const rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, how);
    EXPECT_GE(r.frames.size(), static_cast<std::size_t>(e.atFrame - 2));
    EXPECT_LE(r.frames.size(), static_cast<std::size_t>(e.atFrame));
    expectRecordAgreesWithDisk(r, pictures);
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEndingTest,
                         ::testing::Values(Ending{"ControllerLost", 10, rec::kControllerLost},
                                           Ending{"CameraLost", 15, rec::kCameraLost},
                                           Ending{"ProgramClosed", 7, rec::kProgramClosed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunRecordRun, AChangedOrMissingFileIsFoundAtItsFrame) {
    setUp("06", "360");
    start();
    ASSERT_TRUE(waitDone());
    const rec::RunRecord r = readRecord(pictures);
    ASSERT_EQ(r.frames.size(), 6u);
    std::string why;
    EXPECT_EQ(rec::FirstChangedFrame(r, pictures, &why), 6u) << why;
    {
        std::ofstream out(pictures / "Vase0004.jpg", std::ios::binary | std::ios::app);
        out << 'x';
    }
    EXPECT_EQ(rec::FirstChangedFrame(r, pictures, &why), 3u);
    EXPECT_EQ(why, "Vase0004.jpg changed size");
    fs::remove(pictures / "Vase0002.jpg");
    EXPECT_EQ(rec::FirstChangedFrame(r, pictures, &why), 1u);
    EXPECT_EQ(why, "Vase0002.jpg missing");
}

TEST_F(RunRecordRun, AnExposureJumpIsFlaggedAtItsFrameOnly) {
    setUp("08", "360");
    camera->JumpExposure(5, -1.0);
    start();
    ASSERT_TRUE(waitDone());
    const rec::RunRecord r = readRecord(pictures);
    ASSERT_EQ(r.frames.size(), 8u);
    for (const rec::Frame& f : r.frames) {
        const std::vector<std::string> want = f.index == 5
                                                  ? std::vector<std::string>{imaging::kExposureJump}
                                                  : std::vector<std::string>{};
        EXPECT_EQ(f.check.flags, want) << "frame " << f.index << " luminance " << f.check.luminance;
    }
}

TEST_F(RunRecordRun, AMoveAcknowledgedWithoutTurningIsFlaggedAtThatFrame) {
    setUp("08", "360");
    // After the table's seven set-up rows each frame sends its move and "I":
    // the twelfth command from here is the move to frame 4.
    s.sim.acknowledgeWithoutRunning(12);
    start();
    ASSERT_TRUE(waitDone());
    const rec::RunRecord r = readRecord(pictures);
    ASSERT_EQ(r.frames.size(), 8u);
    for (const rec::Frame& f : r.frames) {
        const std::vector<std::string> want =
            f.index == 4 ? std::vector<std::string>{imaging::kTableDidNotTurn}
                         : std::vector<std::string>{};
        EXPECT_EQ(f.check.flags, want)
            << "frame " << f.index << " difference " << f.check.difference;
    }
}

TEST_F(RunRecordRun, PauseOnAFlaggedFrameHaltsTheRunThere) {
    setUp("08", "360");
    s.sim.acknowledgeWithoutRunning(12);
    s.app.form2().Check30.SetValue(1);
    start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return s.app.form2().Check15.Value() == 1; }, 20));
    test::RunEventsUntil([] { return false; }, 0.3);
    EXPECT_EQ(calls("ReleaseShutter"), 4);  // no fifth exposure
    EXPECT_EQ(s.app.form2().Text2.Text(), "Frame 4: table did not turn");
    const rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, rec::kStoppedByOperator);
    ASSERT_EQ(r.frames.size(), 4u);
    // "Shoot / Go" goes on, and the run ends complete.
    s.app.form2().Command18_Click();
    ASSERT_TRUE(waitDone());
    const rec::RunRecord done = readRecord(pictures);
    EXPECT_EQ(done.howItEnded, rec::kComplete);
    EXPECT_EQ(done.frames.size(), 8u);
}

TEST(RunRecordFile, ParsesWhatItWritesAndRefusesWhatIsNoRecord) {
    rec::RunRecord r;
    r.version = "4.6";
    r.runner = "normal";
    r.baseName = "Vase";
    r.shots = 2;
    r.howItEnded = rec::kCameraLost;
    r.movesSent = 2;
    r.movesAcknowledged = 1;
    r.settings = {{"shots", "02"}};
    rec::Frame f;
    f.index = 1;
    f.angleSteps = -800;
    f.angleDeg = -45;
    f.exchanges = {{"-800S", "*", "t0", "t1"}};
    f.files = {{"Vase0001.jpg", 1234, "ab12", 300, 200}};
    f.check = {true, 3.5, 120.25, 0.01, {imaging::kClipped}};
    r.frames = {f};
    std::string error;
    const std::optional<rec::RunRecord> back = rec::ParseRecord(rec::RecordJson(r), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(rec::RecordJson(*back), rec::RecordJson(r));

    struct Bad {
        const char* json;
        const char* why;
    };
    const Bad bad[] = {
        {"", "not JSON"},
        {"{\"record\": \"korva-imaging run\", ", "not JSON"},
        {"[1, 2]", "not a run record"},
        {"{\"record\": \"something else\"}", "not a run record"},
        {"{\"record\": \"korva-imaging run\", \"base_name\": \"V\", \"shots\": 2, \"table\": {}}",
         "without its base name, shots, table or frames"},
        {"{\"record\": \"korva-imaging run\", \"base_name\": \"V\", \"shots\": 2, \"table\": {},"
         " \"frames\": [{\"index\": 1, \"files\": [{\"name\": \"a.jpg\", \"size\": 3}]}]}",
         "a file without name, size or hash"},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(rec::ParseRecord(b.json, &error)) << b.json;
        EXPECT_NE(error.find(b.why), std::string::npos) << b.json << " -> " << error;
    }
}

}  // namespace
}  // namespace korva
