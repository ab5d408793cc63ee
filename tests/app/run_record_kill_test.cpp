// A program killed with SIGKILL at any moment of a run leaves a run record
// that parses, fits its run and agrees with the pictures on disk: the record
// is replaced whole after each frame, never written in place. A turn shot in
// rows, killed again and again and resumed each time, ends with every
// picture of every row once, at its angle.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "camera/run_record.h"
#include "support/data_dir.h"
#include "support/studio.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCapture =
    "set Form2.VScroll1 2\nwait Form2.Text1 \"Gyra Found\" 10\nset Form2.Combo5 Gyra-A\n"
    "set Form2.Combo2 12\nset Form2.Combo3 360\nset Form2.Text5 Vase\nset Form2.Dir1 pictures\n"
    "click Form2.Command10\nset Form2.Check3 1\nclick Form2.Command4\n"
    "wait Form2.Text21 Done 60\n";

std::string sha256Of(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return "unreadable";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(RunRecordKill, ARunKilledAtAnyMomentLeavesARecordThatAgreesWithTheDisk) {
    std::mt19937 random(20261214);
    // Kill points spread over the run (about 2.5 s at this speed), each moved
    // by a random part of its step so they fall on every phase of a frame.
    constexpr int kPoints = 24;
    int midRun = 0;
    for (int k = 0; k < kPoints; ++k) {
        TempDir folder;
        for (const char* f : {"Seq404.txt", "Fast404.txt"})
            fs::copy_file(TestDataDir() / f, folder.path() / f);
        const fs::path pictures = folder.path() / "pictures";
        fs::create_directory(pictures);
        std::ofstream(folder.path() / "capture.txt") << kCapture;
        const int killAfterMs = 400 + k * 110 + std::uniform_int_distribution<int>(0, 109)(random);
        SCOPED_TRACE("killed after " + std::to_string(killAfterMs) + " ms");
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        p.start(KORVA_IMAGING_EXE,
                {"--simulate", "--offscreen", "--sim-time-scale", "50", "--script", "capture.txt"});
        ASSERT_TRUE(p.waitForStarted(5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        p.kill();  // SIGKILL
        ASSERT_TRUE(p.waitForFinished(5000));
        const fs::path recordFile = camera::rec::RecordPath(pictures, "Vase");
        if (!fs::exists(recordFile)) {
            // Killed before the run began: no picture either.
            EXPECT_TRUE(fs::is_empty(pictures) || !fs::exists(pictures / "Vase0001.jpg"));
            continue;
        }
        std::string error;
        const std::optional<camera::rec::RunRecord> r = camera::rec::ReadRecord(recordFile, &error);
        ASSERT_TRUE(r) << error;
        if (r->howItEnded.empty()) ++midRun;
        // Whatever moment it was cut at, the record is one a resume takes up.
        EXPECT_EQ(camera::rec::RecordMisfit(*r), "");
        std::size_t named = 0;
        for (const camera::rec::Frame& f : r->frames) {
            for (const camera::rec::StoredFile& file : f.files) {
                ++named;
                const fs::path path = pictures / file.name;
                ASSERT_TRUE(fs::exists(path)) << path;
                EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(path)), file.size) << path;
                EXPECT_EQ(sha256Of(path), file.sha256) << path;
            }
        }
        std::size_t stored = 0;
        for (const auto& e : fs::directory_iterator(pictures))
            stored += e.path().extension() == ".jpg";
        // At most the picture whose frame was in progress is not in the record yet.
        EXPECT_LE(named, stored);
        EXPECT_LE(stored, named + 1);
    }
    // Most kill points must land inside a run, or this tells little.
    EXPECT_GE(midRun, kPoints / 2);
}

// Three rows of 24, nothing between them, so a run goes on unattended; a
// resume offered is taken.
constexpr const char* kRows =
    "set Form2.VScroll1 2\nwait Form2.Text1 \"Gyra Found\" 10\nset Form2.Combo5 Gyra-A\n"
    "set Form2.Combo2 24\nset Form2.Combo3 360\nset Form2.Text5 Vase\nset Form2.Dir1 pictures\n"
    "click Form2.Command10\nset Form2.Check3 1\nset frmRows.Check1 1\nset frmRows.Text1(0) 24\n"
    "set frmRows.Text1(1) 24\nset frmRows.Text1(2) 24\nanswer Yes\nclick Form2.Command4\n"
    "wait Form2.Text21 Done 120\n";

TEST(RunRecordKill, ATurnInRowsKilledAgainAndAgainResumesToEveryPictureOnce) {
    std::mt19937 random(20270103);
    TempDir folder;
    for (const char* f : {"Seq404.txt", "Fast404.txt"})
        fs::copy_file(TestDataDir() / f, folder.path() / f);
    const fs::path pictures = folder.path() / "pictures";
    fs::create_directory(pictures);
    std::ofstream(folder.path() / "rows.txt") << kRows;
    const auto start = [&](QProcess& p) {
        p.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        p.start(KORVA_IMAGING_EXE,
                {"--simulate", "--offscreen", "--sim-time-scale", "50", "--script", "rows.txt"});
        return p.waitForStarted(5000);
    };
    const fs::path recordFile = camera::rec::RecordPath(pictures, "Vase");
    const auto framesDone = [&] {
        const std::optional<camera::rec::RunRecord> r =
            camera::rec::ReadRecord(recordFile, nullptr);
        return r ? static_cast<int>(r->frames.size()) : 0;
    };
    // Each program is killed once the record holds a given number of frames,
    // a random moment later, so the kills fall all over the turn and its
    // rows' ends (frames 24 and 48), whatever the machine's speed.
    const int targets[] = {2, 11, 23, 24, 35, 47, 48, 61};
    std::vector<int> framesAtKill;
    for (const int target : targets) {
        QProcess p;
        ASSERT_TRUE(start(p));
        const int extraMs = std::uniform_int_distribution<int>(0, 300)(random);
        SCOPED_TRACE("killed " + std::to_string(extraMs) + " ms after frame " +
                     std::to_string(target));
        for (int waited = 0; framesDone() < target && waited < 60000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(extraMs));
        p.kill();
        ASSERT_TRUE(p.waitForFinished(5000));
        std::string error;
        const std::optional<camera::rec::RunRecord> r = camera::rec::ReadRecord(recordFile, &error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(camera::rec::RecordMisfit(*r), "");
        EXPECT_EQ(r->rows.size(), 3u);
        EXPECT_EQ(r->howItEnded, "");
        framesAtKill.push_back(static_cast<int>(r->frames.size()));
    }
    // The kills left the turn unfinished, each one further on.
    EXPECT_LT(framesAtKill.back(), 72);
    EXPECT_TRUE(std::is_sorted(framesAtKill.begin(), framesAtKill.end()));

    QProcess last;
    ASSERT_TRUE(start(last));
    ASSERT_TRUE(last.waitForFinished(120000));
    EXPECT_EQ(last.exitCode(), 0) << last.readAllStandardError().toStdString();
    const std::string out = last.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("message box \"Resume the run at row "), std::string::npos) << out;

    std::string error;
    const std::optional<camera::rec::RunRecord> r = camera::rec::ReadRecord(recordFile, &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->howItEnded, camera::rec::kComplete);
    ASSERT_EQ(r->frames.size(), 72u);
    EXPECT_EQ(camera::rec::RecordMisfit(*r), "");
    std::set<std::string> named;
    for (const camera::rec::Frame& f : r->frames)
        for (const camera::rec::StoredFile& file : f.files) {
            named.insert(file.name);
            EXPECT_EQ(sha256Of(pictures / file.name), file.sha256) << file.name;
        }
    std::set<std::string> stored;
    for (const auto& e : fs::directory_iterator(pictures))
        if (e.path().extension() == ".jpg") stored.insert(e.path().filename().string());
    EXPECT_EQ(stored, named);
    // Each row's 24 pictures, each at its position from the table's start:
    // no picture is missing, none is there twice under another number.
    for (int row = 1; row <= 3; ++row)
        for (int i = 1; i <= 24; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Vase_r%d_%04d.jpg", row, i);
            ASSERT_EQ(stored.count(name), 1u) << name;
            const double want = std::fmod(360.0 - (i - 1) * 267 * 360.0 / 6400, 360.0);
            const double got = StudioAngleOf(pictures / name);
            EXPECT_LT(std::min(std::fabs(got - want), 360.0 - std::fabs(got - want)), 0.2) << name;
        }
}

}  // namespace
}  // namespace korva
