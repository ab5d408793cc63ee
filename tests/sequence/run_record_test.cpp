// The run record a capture run keeps beside its pictures: its frames against
// the files on disk and the controller's log, how a run ended, the frame
// check's flags, and the record file's own checks.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "camera/run_record.h"
#include "camera/setting_ids.h"
#include "capture_fixture.h"
#include "core/atomic_file.h"
#include "core/vb.h"
#include "imaging/frame_check.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "ui/sequence/run_recorder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

std::string sha256Of(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return "unreadable";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

// Every file the record names is on disk with the recorded size and hash,
// and every picture of the run on disk is in the record.
void expectRecordAgreesWithDisk(const camera::rec::RunRecord& r, const fs::path& folder) {
    std::size_t named = 0;
    for (const camera::rec::Frame& f : r.frames) {
        ASSERT_FALSE(f.files.empty()) << "frame " << f.index;
        for (const camera::rec::StoredFile& file : f.files) {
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

camera::rec::RunRecord readRecord(const fs::path& folder) {
    std::string error;
    std::optional<camera::rec::RunRecord> r =
        camera::rec::ReadRecord(camera::rec::RecordPath(folder, "Vase"), &error);
    EXPECT_TRUE(r) << error;
    return r.value_or(camera::rec::RunRecord{});
}

class RunRecordRun : public CaptureRun {
  protected:
    // Starts the run set up; the camera drops off as exposure `shot` is
    // taken. Returns when the run has ended, with the camera answering again.
    void loseCameraAt(int shot) {
        camera->StopAnsweringAfterShot(shot);
        start();
        ASSERT_TRUE(waitDone());
        test::RunEventsUntil([] { return false; }, 0.3);
        camera->SetAnswering(true);
        ASSERT_EQ(readRecord(pictures).howItEnded, camera::rec::kCameraLost);
    }
};

// A file is hashed a piece at a time: the hash and size are the whole file's
// at every length around the pieces' edges, and an empty file is described too.
TEST(DescribeFileTest, HashesTheWholeFileWhateverItsLength) {
    const TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20,
                                   (std::size_t{1} << 20) + 1, std::size_t{5} << 19}) {
        SCOPED_TRACE(size);
        const fs::path path = dir.path() / "Vase0001.jpg";
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 31 + i / 977) & 0xFF);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::string error;
        const std::optional<camera::rec::StoredFile> d = camera::rec::DescribeFile(path, &error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(d->sha256, sha256Of(path));
        EXPECT_EQ(d->size, static_cast<std::int64_t>(size));
        EXPECT_EQ(d->name, "Vase0001.jpg");
    }
    std::string error;
    EXPECT_FALSE(camera::rec::DescribeFile(dir.path() / "Missing.jpg", &error));
    EXPECT_NE(error.find("Missing.jpg"), std::string::npos) << error;
}

TEST_F(RunRecordRun, ATwentyFourFrameRunIsRecordedFrameByFrameAsTheFilesAndTheControllerSawIt) {
    setUp("24", "360");
    s.sim.clearReceived();
    start();
    ASSERT_TRUE(waitDone(60));
    const camera::rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, "complete");
    EXPECT_FALSE(r.ended.empty());
    EXPECT_EQ(r.runner, "normal");
    EXPECT_EQ(r.shots, 24);
    ASSERT_EQ(r.frames.size(), 24u);
    expectRecordAgreesWithDisk(r, pictures);
    const std::string move = s.app.form1().Text20.Text();
    for (int i = 0; i < 24; ++i) {
        const camera::rec::Frame& f = r.frames[static_cast<std::size_t>(i)];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(f.index, i + 1);
        ASSERT_EQ(f.files.size(), 1u);
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i + 1);
        EXPECT_EQ(f.files[0].name, name);
        EXPECT_EQ(f.files[0].width, 300);
        EXPECT_EQ(f.files[0].height, 200);
        // The angle the record gives is the angle the camera saw.
        EXPECT_NEAR(WrappedDegrees(f.angleDeg), WrappedDegrees(StudioAngleOf(pictures / name)),
                    0.2);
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
    EXPECT_FALSE(fs::exists(camera::rec::RecordPath(pictures, "Vase")));
}

// How a run ended, for each way it can end early; the record parses and
// agrees with the files whatever happened.
enum class Strike { Controller, Garbled, Camera, Close };
struct Ending {
    const char* name;
    Strike strike;
    const char* how;
    std::size_t frames;  // frames the record keeps
};

class RunEndingTest : public CaptureRun, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunEndingTest, LeavesAValidRecordOfTheFinishedFrames) {
    const Ending e = GetParam();
    setUp("24", "360");
    // After seven set-up rows, frame k's announcement sends command 8 + 2(k - 1):
    // the controller vanishes as the move after frame 10 is sent.
    if (e.strike == Strike::Controller) s.sim.vanishAt(26);
    // ... or answers that move with a stray byte before its "*", and stays on its port.
    if (e.strike == Strike::Garbled)
        s.sim.faultAt(26, {sim::ScheduledFault::Kind::Garbage, 0, 0, 1, "x*"});
    // The camera drops off as frame 15 is exposed: its picture is never stored.
    if (e.strike == Strike::Camera) camera->StopAnsweringAfterShot(15);
    bool closed = false;
    // One turn of the event loop may count more than one shot, so the count
    // is watched as it changes rather than read between turns.
    bool seventh = false;
    ui::TextField& shots = s.app.form1().Text16;
    shots.onChange = [&] { seventh = seventh || shots.Text() == "7"; };
    start();
    ASSERT_TRUE(test::RunEventsUntil(
        [&] {
            if (e.strike == Strike::Close && !closed && seventh) {
                closed = true;
                s.app.form2().close();
            }
            return closed || s.app.form2().Text21.Text() == "Done";
        },
        60));
    test::RunEventsUntil([] { return false; }, 0.5);
    const camera::rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, e.how);
    const bool unanswered = e.strike == Strike::Controller || e.strike == Strike::Garbled;
    EXPECT_EQ(r.movesAcknowledged, r.movesSent - (unanswered ? 1 : 0));
    if (e.strike == Strike::Close) {
        // Closed once the count has passed seven: how many more shots the
        // same turn of the event loop finished depends on the machine, but
        // the run was cut short.
        EXPECT_GE(r.frames.size(), 5u);
        EXPECT_LT(r.frames.size(), 24u);
    } else {
        EXPECT_EQ(r.frames.size(), e.frames);
    }
    expectRecordAgreesWithDisk(r, pictures);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RunEndingTest,
    ::testing::Values(Ending{"ControllerLost", Strike::Controller, camera::rec::kControllerLost,
                             10},
                      Ending{"GarbledReply", Strike::Garbled, camera::rec::kGarbledReply, 10},
                      Ending{"CameraLost", Strike::Camera, camera::rec::kCameraLost, 14},
                      Ending{"ProgramClosed", Strike::Close, camera::rec::kProgramClosed, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Resume after the camera was lost at frame 15: the run goes on at the first
// frame not finished, or at the first whose file changed, and the pictures
// are those an uninterrupted run makes, under the same names at the same angles.
struct ResumeCase {
    const char* name;
    const char* changedFile;  // made different on disk before the resume, or null
    int resumeAt;
};

class ResumeTest : public RunRecordRun, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeTest, MakesTheRemainingFramesAsAnUninterruptedRunWould) {
    const ResumeCase c = GetParam();
    setUp("24", "360");
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(15));
    if (c.changedFile) {
        std::ofstream out(pictures / c.changedFile, std::ios::binary | std::ios::app);
        out << "changed";
    }
    const std::size_t boxes = s.dialogs.shown().size();
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(waitDone(60));
    ASSERT_GT(s.dialogs.shown().size(), boxes);
    const std::string question = s.dialogs.shown()[boxes].text;
    EXPECT_EQ(
        question.rfind("Resume the run at frame " + std::to_string(c.resumeAt) + " of 24?", 0), 0u)
        << question;
    const camera::rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, camera::rec::kComplete);
    ASSERT_EQ(r.frames.size(), 24u);
    expectRecordAgreesWithDisk(r, pictures);
    for (int i = 1; i <= 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i);
        // As the uninterrupted run: 24 moves of 267 steps of a 6400-step turn.
        EXPECT_NEAR(StudioAngleOf(pictures / name), WrappedDegrees(-(i - 1) * 267 * 360.0 / 6400),
                    0.2)
            << name;
    }
    EXPECT_FALSE(fs::exists(pictures / "Vase0025.jpg"));
    // The first frame after the break is checked against the one before it.
    const camera::rec::FrameCheck& first = r.frames[static_cast<std::size_t>(c.resumeAt - 1)].check;
    EXPECT_GE(first.difference, 0);
    EXPECT_TRUE(first.flags.empty()) << first.flags.front();
}

INSTANTIATE_TEST_SUITE_P(Resume, ResumeTest,
                         ::testing::Values(ResumeCase{"AtTheFirstUnfinishedFrame", nullptr, 15},
                                           ResumeCase{"AtAChangedFile", "Vase0005.jpg", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pictures an uninterrupted run of `frames` exposures makes: frame k is
// `name(k)`, taken at its position's angle as the record's table figures give it.
void expectTheUninterruptedRunsPictures(const fs::path& folder, int frames, int bracket,
                                        const std::function<std::string(int)>& name) {
    const camera::rec::RunRecord r = readRecord(folder);
    EXPECT_EQ(r.howItEnded, camera::rec::kComplete);
    ASSERT_EQ(r.frames.size(), static_cast<std::size_t>(frames));
    expectRecordAgreesWithDisk(r, folder);
    ASSERT_GT(r.stepsPerTurn, 0);
    for (int k = 1; k <= frames; ++k) {
        const camera::rec::Frame& f = r.frames[static_cast<std::size_t>(k - 1)];
        ASSERT_EQ(f.files.size(), 1u);
        EXPECT_EQ(f.files[0].name, name(k));
        const int position = (k - 1) / bracket + 1;
        EXPECT_EQ(f.position, position) << name(k);
        const double angle = static_cast<double>((position - 1) * r.stepsPerMove) * 360.0 /
                             static_cast<double>(r.stepsPerTurn);
        EXPECT_NEAR(StudioAngleOf(folder / name(k)), WrappedDegrees(angle), 0.2) << name(k);
    }
    EXPECT_FALSE(fs::exists(folder / name(frames + 1)));
}

// A bracketed run lost in the middle of a position's exposures takes that
// position again from its first exposure, under the same names.
TEST_F(RunRecordRun, ABracketedRunResumesAtTheFirstExposureOfItsPosition) {
    setUp("08", "360");
    s.app.form2().Check6.SetValue(1);
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(14));
    ASSERT_EQ(readRecord(pictures).frames.size(), 13u);
    const std::size_t boxes = s.dialogs.shown().size();
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(waitDone(60));
    ASSERT_GT(s.dialogs.shown().size(), boxes);
    EXPECT_EQ(s.dialogs.shown()[boxes].text, "Resume the run at frame 13 of 24?");
    expectTheUninterruptedRunsPictures(pictures, 24, 3, [](int k) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d%d.jpg", k, (k - 1) % 3);
        return std::string(name);
    });
}

// A wire-release run stopped at a position is taken up at its first
// unfinished frame: the table is turned there and runs the positions left.
TEST_F(RunRecordRun, AWireReleaseRunResumesWithTheNamesAndAnglesOfAnUninterruptedOne) {
    setUp("24", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Check8.SetValue(1);
    // The body has finished its exposure before the table turns on.
    f2.Combo7.SetText(".25");
    s.cableTo(*camera);
    s.app.form1().CameraSetup();
    ASSERT_TRUE(f2.Option1.Value());
    ui::TextField& taken = s.app.form1().Text16;
    taken.onChange = [&] {
        if (taken.Text() == "9") f2.Check10.SetValue(1);
    };
    start();
    taken.onChange = nullptr;
    test::RunEventsUntil([] { return false; }, 0.5);
    const camera::rec::RunRecord stopped = readRecord(pictures);
    ASSERT_NE(stopped.howItEnded, camera::rec::kComplete);
    ASSERT_GE(stopped.frames.size(), 9u);
    ASSERT_LT(stopped.frames.size(), 24u);
    const std::size_t k = stopped.frames.size() + 1;
    // Positions listed after the count are passed over: no resume is offered.
    const std::size_t before = s.dialogs.shown().size();
    f2.Combo2.SetText("24 7");
    EXPECT_EQ(s.app.form1().Recorder().OfferResume(), ui::ResumeChoice::Fresh);
    EXPECT_EQ(s.dialogs.shown().size(), before);
    f2.Combo2.SetText("24");

    f2.Check10.SetValue(0);
    s.sim.clearReceived();
    const std::size_t boxes = s.dialogs.shown().size();
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(waitDone(30));
    ASSERT_GT(s.dialogs.shown().size(), boxes);
    EXPECT_EQ(s.dialogs.shown()[boxes].text,
              "Resume the run at frame " + std::to_string(k) + " of 24?");
    // Only the positions left are released.
    EXPECT_EQ(s.sent("526D"), static_cast<long>(24 - k + 1));
    expectTheUninterruptedRunsPictures(pictures, 24, 1, [](int k) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", k);
        return std::string(name);
    });
}

TEST_F(RunRecordRun, TheResumeQuestionsDefaultStartsNothingAndNoAsksToOverwrite) {
    setUp("08", "360");
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(5));
    const std::string before = camera::rec::RecordJson(readRecord(pictures));
    s.sim.clearReceived();
    const std::size_t boxes = s.dialogs.shown().size();
    start();  // no answer queued: the question takes its default
    test::RunEventsUntil([] { return false; }, 0.3);
    ASSERT_EQ(s.dialogs.shown().size(), boxes + 1);
    EXPECT_EQ(s.dialogs.shown()[boxes].text, "Resume the run at frame 5 of 8?");
    EXPECT_EQ(s.dialogs.shown()[boxes].buttons, core::MsgButtons::YesNoCancel);
    EXPECT_TRUE(s.sim.commands().empty());
    EXPECT_EQ(camera::rec::RecordJson(readRecord(pictures)), before);
    EXPECT_EQ(s.app.form2().Text21.Text(), "Done");
    // No: a run of its own, numbered on from the file number, with a record of its own.
    s.dialogs.queue(core::MsgResult::No);
    start();
    ASSERT_TRUE(waitDone());
    const camera::rec::RunRecord fresh = readRecord(pictures);
    EXPECT_EQ(fresh.howItEnded, camera::rec::kComplete);
    ASSERT_EQ(fresh.frames.size(), 8u);
    EXPECT_EQ(fresh.frames[0].files.at(0).name, "Vase0005.jpg");
}

// A resume answered Yes whose run then could not start is not taken up by a
// later start that asked nothing: the table run of a picture taken outside a
// run begins a record of its own.
TEST_F(RunRecordRun, AResumeWhoseRunDidNotStartIsNotTakenUpLater) {
    setUp("08", "360");
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(5));
    const fs::path table = s.folder.path() / "Seq404.txt";
    fs::rename(table, s.folder.path() / "away.txt");
    s.dialogs.queue(core::MsgResult::Yes);
    start();  // no motion file: the run ends before it shoots
    fs::rename(s.folder.path() / "away.txt", table);
    ASSERT_EQ(s.app.form2().Text21.Text(), "Done");
    s.app.form1().Command5_Click();
    EXPECT_EQ(s.app.form2().Text2.Text().rfind("Run resumed", 0), std::string::npos);
    EXPECT_EQ(readRecord(pictures).frames.size(), 0u);
}

TEST_F(RunRecordRun, AChangedOrMissingFileIsFoundAtItsFrame) {
    setUp("06", "360");
    start();
    ASSERT_TRUE(waitDone());
    const camera::rec::RunRecord r = readRecord(pictures);
    ASSERT_EQ(r.frames.size(), 6u);
    std::string why;
    EXPECT_EQ(camera::rec::FirstChangedFrame(r, pictures, &why), 6u) << why;
    {
        std::ofstream out(pictures / "Vase0004.jpg", std::ios::binary | std::ios::app);
        out << 'x';
    }
    EXPECT_EQ(camera::rec::FirstChangedFrame(r, pictures, &why), 3u);
    EXPECT_EQ(why, "Vase0004.jpg changed size");
    fs::remove(pictures / "Vase0002.jpg");
    EXPECT_EQ(camera::rec::FirstChangedFrame(r, pictures, &why), 1u);
    EXPECT_EQ(why, "Vase0002.jpg missing");
}

// A RAW+JPEG run keeps both files of every frame, of different sizes: with
// both intact the run resumes at its first unfinished frame, and with one
// byte added to a JPEG file at that file's frame; either way it ends with
// both files of all eight frames as the record describes them.
struct PairResumeCase {
    const char* name;
    const char* changedFile;  // one byte is appended to it before the resume, or null
    int resumeAt;
};

class PairResumeTest : public RunRecordRun, public ::testing::WithParamInterface<PairResumeCase> {};

TEST_P(PairResumeTest, ResumesAtTheFirstFrameWithAMissingOrChangedFile) {
    const PairResumeCase c = GetParam();
    setUp("08", "360");
    s.app.form1().CameraSetup();
    ASSERT_TRUE(camera->SetSettingIndex(camera::kImageQuality, camera::kRawPlusJpeg));
    s.app.form2().Check9.SetValue(1);
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(5));
    const camera::rec::RunRecord lost = readRecord(pictures);
    ASSERT_EQ(lost.frames.size(), 4u);
    for (const camera::rec::Frame& f : lost.frames) {
        ASSERT_EQ(f.files.size(), 2u) << "frame " << f.index;
        EXPECT_NE(f.files[0].size, f.files[1].size) << "frame " << f.index;
    }
    if (c.changedFile)
        std::ofstream(pictures / c.changedFile, std::ios::binary | std::ios::app) << 'x';
    // The body dropped off holding the pair's second file: the operator lets
    // it go, and START connects it again.
    s.app.form2().Command8.Click();
    const std::size_t boxes = s.dialogs.shown().size();
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(waitDone(60));
    ASSERT_GT(s.dialogs.shown().size(), boxes);
    const std::string question = s.dialogs.shown()[boxes].text;
    EXPECT_EQ(question.rfind("Resume the run at frame " + std::to_string(c.resumeAt) + " of 8?", 0),
              0u)
        << question;
    if (c.changedFile) {
        EXPECT_NE(question.find(std::string(c.changedFile) + " changed size"), std::string::npos)
            << question;
    }
    const camera::rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, camera::rec::kComplete);
    ASSERT_EQ(r.frames.size(), 8u);
    std::string why;
    EXPECT_EQ(camera::rec::FirstChangedFrame(r, pictures, &why), 8u) << why;
    for (int k = 1; k <= 8; ++k) {
        const camera::rec::Frame& f = r.frames[static_cast<std::size_t>(k - 1)];
        char jpeg[32], raw[32];
        std::snprintf(jpeg, sizeof jpeg, "Vase%04d.jpg", k);
        std::snprintf(raw, sizeof raw, "Vase%04d.cr2", k);
        ASSERT_EQ(f.files.size(), 2u) << "frame " << k;
        EXPECT_EQ(f.files[0].name, raw);
        EXPECT_EQ(f.files[1].name, jpeg);
        EXPECT_NEAR(StudioAngleOf(pictures / jpeg), WrappedDegrees(-(k - 1) * 800 * 360.0 / 6400),
                    0.2)
            << jpeg;
    }
    EXPECT_FALSE(fs::exists(pictures / "Vase0009.jpg"));
}

INSTANTIATE_TEST_SUITE_P(RawAndJpeg, PairResumeTest,
                         ::testing::Values(PairResumeCase{"IntactFiles", nullptr, 5},
                                           PairResumeCase{"AByteAddedToAJpeg", "Vase0003.jpg", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pictures of a folder and their contents.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = sha256Of(e.path());
    return files;
}

// A record's text with values changed: each path names a value through the
// record's objects and lists ("table/steps_per_move", "frames/2/files/0/name").
QJsonValue withValue(const QJsonValue& node, const QStringList& keys, qsizetype at,
                     const QJsonValue& value) {
    if (at == keys.size()) return value;
    if (node.isArray()) {
        QJsonArray a = node.toArray();
        const qsizetype i = keys[at].toInt();
        a[i] = withValue(a[i], keys, at + 1, value);
        return a;
    }
    QJsonObject o = node.toObject();
    o[keys[at]] = withValue(o.value(keys[at]), keys, at + 1, value);
    return o;
}

std::string edited(const std::string& json,
                   const std::vector<std::pair<const char*, QJsonValue>>& edits) {
    QJsonValue root = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    for (const auto& [path, value] : edits)
        root = withValue(root, QString(path).split('/'), 0, value);
    return QJsonDocument(root.toObject()).toJson().toStdString();
}

// A record edited by hand, or of a run this program did not make, is never
// taken up: START names the value that fits no run and why, and asks whether
// to start a fresh run instead. Its default sends nothing, and writes and
// deletes no file; Yes starts a run of its own, numbered on.
TEST_F(RunRecordRun, ARecordWhoseValuesFitNoRunIsRefusedBeforeAnythingIsSent) {
    setUp("12", "360");
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(7));
    const fs::path file = camera::rec::RecordPath(pictures, "Vase");
    std::string pristine, error;
    ASSERT_TRUE(core::ReadWholeFile(file, &pristine, &error)) << error;
    const camera::rec::RunRecord lost = readRecord(pictures);
    ASSERT_EQ(lost.frames.size(), 6u);
    ASSERT_EQ(lost.stepsPerMove, -533);
    ASSERT_EQ(lost.movesSent, 7);
    const std::string ofAnother = "Vase.run.json is of another run: ";
    const struct {
        const char* what;
        std::vector<std::pair<const char*, QJsonValue>> edits;
        std::string says;  // the box's text before its question
    } cases[] = {
        {"a move beyond any integer",
         {{"table/steps_per_move", 1e30}},
         ofAnother + "steps_per_move 1e+30 is not a whole number."},
        {"a move of half a step",
         {{"table/steps_per_move", -533.5}},
         ofAnother + "steps_per_move -533.5 is not a whole number."},
        {"a move larger than a turn of none",
         {{"table/steps_per_move", 30001}, {"table/steps_per_turn", 0}},
         ofAnother + "steps_per_turn 0 is not the steps of a table's turn."},
        {"a move larger than the turn",
         {{"table/steps_per_move", 30001}},
         ofAnother + "steps_per_move 30001 is more than the table's turn of 6400 steps."},
        {"a move the move command does not make",
         {{"table/steps_per_move", -267}},
         ofAnother + "steps_per_move -267 is not the move of the record's move command \"-533S\"."},
        {"more moves than positions",
         {{"table/moves_sent", 1e15}},
         ofAnother + "moves_sent 1000000000000000 is not a count of the run's moves (0 to 12)."},
        {"a negative first number",
         {{"first_number", "-5"}},
         ofAnother + "first_number \"-5\" is not a file number (0 to 999999999)."},
        {"a first number without room for the run",
         {{"first_number", "999999999"}},
         ofAnother + "first_number \"999999999\" leaves no file numbers for the run's 12 frames: "
                     "the last would be 1000000010, beyond 999999999."},
        {"a first number its files do not carry",
         {{"first_number", "0002"}},
         ofAnother + "frame 1's file \"Vase0001.jpg\" is not \"Vase0002.jpg\" or its RAW file, "
                     "as first_number \"0002\" names it."},
        {"a file outside the folder",
         {{"frames/2/files/0/name", "../Vase0003.jpg"}},
         ofAnother + "frame 3's file \"../Vase0003.jpg\" is not \"Vase0003.jpg\" or its RAW "
                     "file, as first_number \"0001\" names it."},
        {"frames out of order", {{"frames/3/index", 9}}, ofAnother + "frame 4 has the index 9."},
    };
    const auto refused = [&](const std::string& what, const std::string& text,
                             const std::string& says, bool whole) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(core::WriteFileAtomically(file, text, &error)) << error;
        const std::map<std::string, std::string> before = folderContents(pictures);
        s.sim.clearReceived();
        const std::size_t boxes = s.dialogs.shown().size();
        start();  // no answer queued: the question takes its default
        test::RunEventsUntil([] { return false; }, 0.2);
        ASSERT_EQ(s.dialogs.shown().size(), boxes + 1);
        const core::ShownBox& box = s.dialogs.shown()[boxes];
        if (whole)
            EXPECT_EQ(box.text, says + "\n\nStart a fresh run instead?");
        else
            EXPECT_EQ(box.text.rfind(says, 0), 0u) << box.text;
        EXPECT_EQ(box.buttons, core::MsgButtons::YesNo);
        EXPECT_TRUE(s.sim.commands().empty());
        EXPECT_EQ(folderContents(pictures), before);
        EXPECT_EQ(s.app.form2().Text21.Text(), "Done");
    };
    for (const auto& c : cases) refused(c.what, edited(pristine, c.edits), c.says, true);
    refused("not JSON", pristine.substr(0, pristine.size() / 2),
            "Vase.run.json cannot be read: not JSON: ", false);

    // Yes: a run of its own from the file number after the sixth picture.
    ASSERT_TRUE(core::WriteFileAtomically(file, edited(pristine, cases[0].edits), &error)) << error;
    std::map<std::string, std::string> firstHalf = folderContents(pictures);
    firstHalf.erase("Vase.run.json");
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(waitDone(60));
    const camera::rec::RunRecord fresh = readRecord(pictures);
    EXPECT_EQ(fresh.howItEnded, camera::rec::kComplete);
    EXPECT_EQ(fresh.firstNumber, "0007");
    ASSERT_EQ(fresh.frames.size(), 12u);
    EXPECT_EQ(fresh.frames.back().files.at(0).name, "Vase0018.jpg");
    for (const auto& [name, hash] : firstHalf) EXPECT_EQ(sha256Of(pictures / name), hash) << name;
}

// A run goes on only with the settings it was shot with. START names every
// setting of the window that would turn the table otherwise, and offers a
// fresh run instead (its default starts nothing); with them set back the run
// resumes, and its second half turns as its first did.
TEST_F(RunRecordRun, ARunResumesOnlyWithTheSettingsItWasShotWith) {
    setUp("12", "360");
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(7));
    const std::string before = camera::rec::RecordJson(readRecord(pictures));
    ui::Form2& f2 = s.app.form2();
    const struct {
        const char* what;
        std::function<void(bool)> change;  // true: as the case has it; false: back
        std::vector<std::string> lines;
    } cases[] = {
        {"half a turn",
         [&f2](bool on) { f2.Combo3.SetText(on ? "180" : "360"); },
         {"Deg of Rotation: 360 in the run, 180 in the window",
          "move command: -533S in the run, -291S in the window"}},
        {"reversed",
         [&f2](bool on) { f2.Check13.SetValue(on ? 1 : 0); },
         {"Reverse: not checked in the run, checked in the window",
          "move command: -533S in the run, 533S in the window"}},
        {"fast",
         [&f2](bool on) { f2.Check2.SetValue(on ? 1 : 0); },
         {"Fast Mode: not checked in the run, checked in the window"}},
        {"a table with another turn",
         [&f2](bool on) { f2.Combo5.SetText(on ? "Gyra-C" : "Gyra-A"); },
         {"turntable model: Gyra-A in the run, Gyra-C in the window",
          "move command: -533S in the run, -267S in the window",
          "steps per turn: 6400 in the run, 3200 in the window"}},
        {"a table of the same turn",
         [&f2](bool on) { f2.Combo5.SetText(on ? "Gyra-B" : "Gyra-A"); },
         {"turntable model: Gyra-A in the run, Gyra-B in the window"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(true);
        s.sim.clearReceived();
        const std::size_t boxes = s.dialogs.shown().size();
        start();
        test::RunEventsUntil([] { return false; }, 0.2);
        c.change(false);
        ASSERT_EQ(s.dialogs.shown().size(), boxes + 1);
        std::string want =
            "The unfinished run of Vase.run.json was shot with other settings "
            "than the window's:";
        for (const std::string& line : c.lines) want += "\n" + line;
        want += "\nSet them back to resume it.\n\nStart a fresh run instead?";
        EXPECT_EQ(s.dialogs.shown()[boxes].text, want);
        EXPECT_TRUE(s.sim.commands().empty());
        EXPECT_EQ(camera::rec::RecordJson(readRecord(pictures)), before);
    }

    s.sim.clearReceived();
    const std::size_t boxes = s.dialogs.shown().size();
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(waitDone(60));
    ASSERT_GT(s.dialogs.shown().size(), boxes);
    EXPECT_EQ(s.dialogs.shown()[boxes].text, "Resume the run at frame 7 of 12?");
    EXPECT_EQ(s.sent("-291S"), 0);
    expectTheUninterruptedRunsPictures(pictures, 12, 1, [](int k) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", k);
        return std::string(name);
    });
    // Twelve moves of 533 steps: 30 degrees apart in both halves.
    EXPECT_EQ(readRecord(pictures).stepsPerMove, -533);
}

TEST_F(RunRecordRun, AnExposureJumpIsFlaggedAtItsFrameOnly) {
    setUp("08", "360");
    camera->JumpExposure(5, -1.0);
    start();
    ASSERT_TRUE(waitDone());
    const camera::rec::RunRecord r = readRecord(pictures);
    ASSERT_EQ(r.frames.size(), 8u);
    for (const camera::rec::Frame& f : r.frames) {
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
    const camera::rec::RunRecord r = readRecord(pictures);
    ASSERT_EQ(r.frames.size(), 8u);
    for (const camera::rec::Frame& f : r.frames) {
        const std::vector<std::string> want =
            f.index == 4 ? std::vector<std::string>{imaging::kTableDidNotTurn}
                         : std::vector<std::string>{};
        EXPECT_EQ(f.check.flags, want)
            << "frame " << f.index << " difference " << f.check.difference;
    }
}

// The move to frame 6 is acknowledged without turning as the camera is lost
// at frame 5, so the record counts the table one position further than it
// stands; the resume's turn then leaves it at frame 4's angle, and frame 5,
// the first after the break, is flagged against frame 4's stored picture.
TEST_F(RunRecordRun, ATableThatDoesNotTurnRightAfterAResumeIsFlagged) {
    setUp("08", "360");
    // Seven set-up rows, then a move and "I" for each of frames 1 to 4: the
    // sixteenth command is the move sent as frame 5 is announced.
    s.sim.acknowledgeWithoutRunning(16);
    ASSERT_NO_FATAL_FAILURE(loseCameraAt(5));
    ASSERT_EQ(readRecord(pictures).frames.size(), 4u);
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_TRUE(waitDone());
    const camera::rec::RunRecord r = readRecord(pictures);
    ASSERT_EQ(r.frames.size(), 8u);
    EXPECT_NEAR(StudioAngleOf(pictures / "Vase0005.jpg"), StudioAngleOf(pictures / "Vase0004.jpg"),
                0.2);
    const camera::rec::FrameCheck& fifth = r.frames[4].check;
    EXPECT_GE(fifth.difference, 0);
    EXPECT_EQ(fifth.flags, std::vector<std::string>{imaging::kTableDidNotTurn})
        << "difference " << fifth.difference;
    EXPECT_TRUE(r.frames[5].check.flags.empty());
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
    const camera::rec::RunRecord r = readRecord(pictures);
    EXPECT_EQ(r.howItEnded, camera::rec::kStoppedByOperator);
    ASSERT_EQ(r.frames.size(), 4u);
    // "Shoot / Go" goes on, and the run ends complete.
    s.app.form2().Command18_Click();
    ASSERT_TRUE(waitDone());
    const camera::rec::RunRecord done = readRecord(pictures);
    EXPECT_EQ(done.howItEnded, camera::rec::kComplete);
    EXPECT_EQ(done.frames.size(), 8u);
}

TEST(FrameFlags, AreRaisedAgainstTheRunSoFar) {
    struct Case {
        const char* what;
        double difference, luminance, clipped;
        bool moved;
        imaging::RunFigures run;
        std::vector<std::string> flags;
    };
    const imaging::RunFigures steady{{4, 5, 6}, {100, 104, 102}};
    const Case cases[] = {
        {"an ordinary frame", 5, 103, 0.001, true, steady, {}},
        {"still after a move", 0.9, 103, 0.001, true, steady, {imaging::kTableDidNotTurn}},
        {"still without a move", 0.9, 103, 0.001, false, steady, {}},
        {"the second frame, still",
         0.2,
         103,
         0.001,
         true,
         {{}, {102}},
         {imaging::kTableDidNotTurn}},
        {"the second frame, turned", 3, 103, 0.001, true, {{}, {102}}, {}},
        {"darker by a third", 5, 68, 0.001, true, steady, {imaging::kExposureJump}},
        {"a dark run's small step", 5, 13, 0.001, true, {{4, 5}, {10, 10}}, {}},
        {"clipped", 5, 103, 0.05, true, steady, {imaging::kClipped}},
        {"the first frame, clipped", -1, 200, 0.3, false, {}, {imaging::kClipped}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imaging::FrameFlags(c.difference, c.luminance, c.clipped, c.moved, c.run,
                                      imaging::FrameLimits{}),
                  c.flags)
            << c.what;
}

TEST(RunRecordFile, ParsesWhatItWritesAndRefusesWhatIsNoRecord) {
    camera::rec::RunRecord r;
    r.version = "4.6";
    r.runner = "normal";
    r.baseName = "Vase";
    r.shots = 2;
    r.howItEnded = camera::rec::kCameraLost;
    r.movesSent = 2;
    r.movesAcknowledged = 1;
    r.settings = {{"shots", "02"}};
    camera::rec::Frame f;
    f.index = 1;
    f.angleSteps = -800;
    f.angleDeg = -45;
    f.exchanges = {{"-800S", "*", "t0", "t1"}};
    f.files = {{"Vase0001.jpg", 1234, "ab12", 300, 200}};
    f.check = {true, 3.5, 120.25, 0.01, {imaging::kClipped}};
    r.frames = {f};
    std::string error;
    const std::optional<camera::rec::RunRecord> back =
        camera::rec::ParseRecord(camera::rec::RecordJson(r), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(camera::rec::RecordJson(*back), camera::rec::RecordJson(r));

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
        // A number no integer holds is refused, not narrowed.
        {"{\"record\": \"korva-imaging run\", \"base_name\": \"V\", \"shots\": 2, \"table\": {},"
         " \"frames\": [{\"index\": 1, \"files\": [{\"name\": \"a.jpg\", \"size\": 1e30,"
         " \"sha256\": \"ab\"}]}]}",
         "frame 1: size 1e+30 is not a whole number"},
        {"{\"record\": \"korva-imaging run\", \"base_name\": \"V\", \"shots\": 2,"
         " \"table\": {\"moves_sent\": \"3\"}, \"frames\": []}",
         "moves_sent \"3\" is not a whole number"},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(camera::rec::ParseRecord(b.json, &error)) << b.json;
        EXPECT_NE(error.find(b.why), std::string::npos) << b.json << " -> " << error;
    }
}

// The writer keeps each frame's text; what it writes is the whole record made
// at once, byte for byte, as the record grows, has a frame changed, and is cut
// back to a frame (a resume).
TEST(RunRecordWriter, WritesWhatAWholeRebuildWrites) {
    camera::rec::RunRecord r;
    r.version = "4.6";
    r.runner = "normal";
    r.baseName = "Vase";
    r.shots = 5;
    // Texts a writer could trip over: quotes, a line break, the list's own key.
    r.settings = {{"motion table", "1600S [Rotate]; \"frames\": [\n    ]"},
                  {"image folder", "/home/studio/Pi\u00f1a \"2\"\tx"}};
    r.camera = {{"model", "Canon EOS 5D Mark IV"}};
    camera::rec::RecordWriter writer;
    auto written = [&writer](const camera::rec::RunRecord& record) {
        std::string text;
        for (std::string_view piece : writer.Pieces(record)) text += piece;
        return text;
    };
    auto frame = [](int i) {
        camera::rec::Frame f;
        f.index = i;
        f.position = i;
        f.angleSteps = -267LL * (i - 1);
        f.angleDeg = -15.0 * (i - 1);
        f.exchanges = {{"-267S", "*", "t" + std::to_string(i), "u"}, {"I", "*", "v", "w"}};
        f.files = {{"Vase000" + std::to_string(i) + ".jpg", 1000 + i, "ab", 300, 200}};
        f.times = {{"move", "t"}, {"announcement", "a\"b"}};
        f.check = {true, 4.5 + i, 100.25, 0.001,
                   i == 2 ? std::vector<std::string>{"clipped"} : std::vector<std::string>{}};
        return f;
    };
    ASSERT_EQ(written(r), camera::rec::RecordJson(r)) << "no frames";
    for (int i = 1; i <= 4; ++i) {
        r.frames.push_back(frame(i));
        r.movesSent = r.movesAcknowledged = i;
        ASSERT_EQ(written(r), camera::rec::RecordJson(r)) << i << " frames";
    }
    r.frames[1].files[0].sha256 = "cd";  // a kept frame that changed is made again
    r.howItEnded = camera::rec::kCameraLost;
    EXPECT_EQ(written(r), camera::rec::RecordJson(r)) << "a changed frame";
    r.frames.resize(1);
    EXPECT_EQ(written(r), camera::rec::RecordJson(r)) << "cut back to one frame";
    r.frames.push_back(frame(7));
    EXPECT_EQ(written(r), camera::rec::RecordJson(r)) << "grown again";
    std::string error;
    const std::optional<camera::rec::RunRecord> back = camera::rec::ParseRecord(written(r), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(camera::rec::RecordJson(*back), written(r));
}

}  // namespace
}  // namespace korva
