// The program run as an operator runs it, on what it must not trust or must
// not touch: a picture cut short, what a killed export left, a script that is
// no ordinary file, a picture folder holding the user's own backups, a file
// name that would hide the pictures.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/pictures.h"
#include "support/data_dir.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;  // -1 when it did not end by itself
    std::string out, err;
};

// The program started in `folder` with `args`, given `seconds` to end.
ProgramRun runProgram(const fs::path& folder, const QStringList& args, int seconds = 100) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder.string()));
    // A reader that took /dev/zero for a file would fill the memory: here it
    // runs out at 2 GB instead of taking the machine's. AddressSanitizer
    // reserves terabytes of address space for its shadow at start, so a
    // sanitized program runs without the limit; the guard matters only when
    // the refusal is lost, which the unsanitized run of the same test shows.
#if !defined(__SANITIZE_ADDRESS__)
    p.setChildProcessModifier([] {
        const rlim_t twoGigabytes = rlim_t{2} << 30;
        const struct rlimit limit { twoGigabytes, twoGigabytes };
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
    p.start(KORVA_IMAGING_EXE, args);
    ProgramRun r;
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "did not finish within " + std::to_string(seconds) + " s\n";
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.exitCode = p.exitCode();
    }
    r.out = p.readAllStandardOutput().toStdString();
    r.err += p.readAllStandardError().toStdString();
    return r;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// `count` pictures Vase0001.jpg ... of `width` × `height` in `folder`.
void makeSequence(const fs::path& folder, int count, int width, int height) {
    fs::create_directories(folder);
    const imaging::PixelArray picture = imaging::test::MakePicture(width, height, [](int x, int y) {
        return imaging::test::Pixel{x % 256, y % 256, 90};
    });
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(imaging::EncodeJpeg(picture, 90, 1, jpeg));
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
}

QStringList exportArgs(const QStringList& more = {}) {
    return QStringList{"--export-spin", "Vase", "--from", "shots",
                       "--to",          "out",  "--size", "1000"} +
           more;
}

// An export that cannot be made as asked says why and leaves nothing: 1 for a
// picture that cannot be used, 2 for a wrong option value.
TEST(CommandLine, AnExportThatCannotBeMadeSaysWhyAndPublishesNothing) {
    const struct {
        const char* what;
        QStringList args;
        bool cutShort;
        int exitCode;
        const char* message;
    } cases[] = {
        {"a picture cut short", exportArgs(), true, 1,
         "shots/Vase0003.jpg: the picture is damaged or cut short: "},
        {"a rectangle off the pictures", exportArgs({"--rect", "1000,0,200,200"}), false, 2,
         "the crop rectangle 1000,0,200,200 does not lie inside the 1100 x 700 pictures"},
        {"frames named as hidden files", exportArgs({"--name", ".{frame}"}), false, 2,
         "the frame name \".001.jpg\" starts with \".\" and would make hidden files"},
        {"an output folder named as a hidden one",
         QStringList{"--export-spin", ".", "--from", "shots", "--to", "out"}, false, 2,
         "the base name \".\" starts with \".\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        makeSequence(dir.path() / "shots", 4, 1100, 700);
        const fs::path damaged = dir.path() / "shots" / "Vase0003.jpg";
        if (c.cutShort) fs::resize_file(damaged, fs::file_size(damaged) / 4);
        const ProgramRun r = runProgram(dir.path(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(!fs::exists(dir.path() / "out") || fs::is_empty(dir.path() / "out"));
    }
}

// An export killed in the middle of its frames leaves its hidden working
// folder; the next export into the folder clears it, and only it.
TEST(CommandLine, TheNextExportClearsWhatAKilledExportLeft) {
    TempDir dir;
    // Large enough that each frame takes a while, so the kill lands mid-export.
    makeSequence(dir.path() / "shots", 24, 3000, 2000);
    fs::create_directories(dir.path() / "out");
    const fs::path usersOwn = dir.path() / "out" / ".Vase.export-notes1";
    fs::create_directory(usersOwn);
    std::ofstream(usersOwn / "notes.odt") << "the user's own";

    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    p.start(KORVA_IMAGING_EXE, exportArgs());
    std::string err;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (err.find("frame 1 of 24") == std::string::npos &&
           std::chrono::steady_clock::now() < until && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError().toStdString();
    }
    p.kill();  // SIGKILL
    p.waitForFinished(5000);
    ASSERT_NE(err.find("frame 1 of 24"), std::string::npos) << err;
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "the export ended before it was killed";
    std::vector<std::string> left = namesIn(dir.path() / "out");
    std::erase(left, ".Vase.export-notes1");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".Vase.export-")) << left[0];

    const ProgramRun r = runProgram(dir.path(), exportArgs());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("removed 1 working folder of exports killed before their end from out"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(namesIn(dir.path() / "out"),
              (std::vector<std::string>{".Vase.export-notes1", "Vase"}));
    EXPECT_TRUE(fs::exists(usersOwn / "notes.odt"));
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "Vase" / "Vase_01_024.jpg"));
}

// A FIFO would keep the program waiting for a writer for ever, /dev/zero
// would fill the memory: both are refused at once.
TEST(CommandLine, AScriptThatIsNoOrdinaryFileIsRefusedAtOnce) {
    TempDir dir;
    const fs::path fifo = dir.path() / "script.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& script : {fifo.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(script);
        const ProgramRun r =
            runProgram(dir.path(), {"--offscreen", "--script", QString::fromStdString(script)}, 20);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.err, "cannot read script \"" + script + "\": it is not an ordinary file\n");
        EXPECT_EQ(r.out, "");
    }
}

// The start of a capture into `pictures` on the simulated studio: three shots
// of "Vase" over 360 degrees, with "Auto Save".
std::string captureScript(const std::string& base) {
    return "set Form2.VScroll1 2\nwait Form2.Text1 \"Gyra Found\" 10\nset Form2.Combo5 Gyra-A\n"
           "set Form2.Combo2 03\nset Form2.Combo3 360\nset Form2.Text5 " +
           base +
           "\nset Form2.Dir1 pictures\nclick Form2.Command10\nset Form2.Check3 1\n"
           "click Form2.Command4\n";
}

ProgramRun runScript(const fs::path& folder, const std::string& script) {
    for (const char* f : {"Seq404.txt", "Fast404.txt"})
        fs::copy_file(TestDataDir() / f, folder / f);
    std::ofstream(folder / "script.txt") << script;
    return runProgram(
        folder, {"--simulate", "--offscreen", "--sim-time-scale", "50", "--script", "script.txt"});
}

// A sync tool's and an editor's backups in the picture folder, three days
// old, survive choosing the folder and a capture into it; the temporary of a
// picture save killed in an earlier run goes once the program writes there.
TEST(CommandLine, ACaptureKeepsTheUsersBackupsInThePictureFolder) {
    TempDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    const auto threeDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(72);
    const char* const usersOwn[] = {".notes.txt.backup", ".Vase0001.jpg.Backup",
                                    ".wedding.jpg.a1b2c3", ".report.txt.latest"};
    for (const char* name : usersOwn) {
        std::ofstream(pictures / name) << "the user's own " << name;
        fs::last_write_time(pictures / name, threeDaysAgo);
    }
    // As a picture save killed before its rename leaves it.
    const fs::path killedSave =
        pictures / (std::string(core::kTemporaryPrefix) + "Vase0002.jpg.Q1w2E3");
    std::ofstream(killedSave) << "half a picture";
    fs::last_write_time(killedSave, threeDaysAgo);

    const ProgramRun r = runScript(dir.path(), captureScript("Vase") +
                                                   "wait Form2.Text21 Done 30\n"
                                                   "expect Form2.Text6 101\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* name : usersOwn) {
        std::string bytes;
        EXPECT_TRUE(core::ReadWholeFile(pictures / name, &bytes, nullptr)) << name;
        EXPECT_EQ(bytes, std::string("the user's own ") + name);
    }
    EXPECT_FALSE(fs::exists(killedSave));
    for (const char* name : {"Vase0001.jpg", "Vase0002.jpg", "Vase0003.jpg", "Vase.run.json"})
        EXPECT_TRUE(fs::exists(pictures / name)) << name;
}

// A file name of a dot would store ".0001.jpg" and "..run.json", hidden from
// every file list: START refuses it and nothing is stored.
TEST(CommandLine, AFileNameOfADotIsRefusedAtStart) {
    TempDir dir;
    fs::create_directory(dir.path() / "pictures");
    const ProgramRun r = runScript(dir.path(), captureScript(".") + "expect Form2.Text21 Done\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("message box \"File Name \\\".\\\" may not start with \\\".\\\": its "
                         "pictures would be hidden files"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::is_empty(dir.path() / "pictures"));
}

TEST(CommandLine, AStudioFaultListThatCannotBeReadStopsTheProgramBeforeItStarts) {
    TempDir dir;
    std::ofstream(dir.path() / "shot.txt") << "click Form2.Command13\n";
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_SIM_FAULT", "stuck@7,jam@3");
    p.setProcessEnvironment(env);
    p.start(KORVA_IMAGING_EXE, {"--simulate", "--offscreen", "--script", "shot.txt"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(p.readAllStandardError().toStdString(),
              "korva-imaging: KORVA_SIM_FAULT \"jam@3\": the faults are stuck@K, dark@K and "
              "busy@K\n");
}

}  // namespace
}  // namespace korva
