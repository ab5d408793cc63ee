// A program killed with SIGKILL at any moment of a run leaves a run record
// that parses, fits its run and agrees with the pictures on disk: the record
// is replaced whole after each frame, never written in place.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "camera/run_record.h"
#include "support/data_dir.h"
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
        const fs::path recordFile = rec::RecordPath(pictures, "Vase");
        if (!fs::exists(recordFile)) {
            // Killed before the run began: no picture either.
            EXPECT_TRUE(fs::is_empty(pictures) || !fs::exists(pictures / "Vase0001.jpg"));
            continue;
        }
        std::string error;
        const std::optional<rec::RunRecord> r = rec::ReadRecord(recordFile, &error);
        ASSERT_TRUE(r) << error;
        if (r->howItEnded.empty()) ++midRun;
        // Whatever moment it was cut at, the record is one a resume takes up.
        EXPECT_EQ(rec::RecordMisfit(*r), "");
        std::size_t named = 0;
        for (const rec::Frame& f : r->frames) {
            for (const rec::StoredFile& file : f.files) {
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

}  // namespace
}  // namespace korva
