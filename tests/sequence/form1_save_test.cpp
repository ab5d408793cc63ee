// "Save Commands" on the Sequence Setup window: a save that cannot be made is
// reported and changes nothing on the disk or in the table.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/data_dir.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "turntable/motion_file.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using korva::test::ReadBytes;
using korva::test::WriteBytes;

// Everything under `dir`: each file with its bytes, each folder marked.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        tree[fs::relative(e.path(), dir).string()] =
            e.is_directory() ? "<folder>" : ReadBytes(e.path());
    return tree;
}

// Runs `save` on a disk that takes no more than 100 bytes a file (even for root).
bool OnAFullDisk(const std::function<bool()>& save) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "no file size limit";
    rlimit small = limit;
    small.rlim_cur = 100;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = save();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
    return saved;
}

TEST(Form1Save, AFailedSaveIsReportedAndLeavesTheOldFileAndTheTable) {
    struct Case {
        const char* what;
        // Lays out the folder and returns the file name to save to.
        std::function<fs::path(const fs::path& dir)> prepare;
        bool fullDisk;
        bool saved;
    };
    const auto oldFile = [](const fs::path& dir) {
        WriteBytes(dir / "Seq404.txt", "old");
        return dir / "Seq404.txt";
    };
    const Case cases[] = {
        {"an ordinary file (the control case)", oldFile, false, true},
        {"a folder by the file's name",
         [](const fs::path& dir) {
             fs::create_directory(dir / "Seq404.txt");
             WriteBytes(dir / "Seq404.txt" / "keep.txt", "kept");
             return dir / "Seq404.txt";
         },
         false, false},
        {"a disk that takes no more", oldFile, true, false},
        {"a folder that does not exist",
         [](const fs::path& dir) { return dir / "gone" / "Seq404.txt"; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::ScriptedDialogs dialogs;
        core::TestClock clock;
        app::App app{dialogs, clock};
        ui::Form1& f = app.form1();
        f.Text10.SetText((TestDataDir() / "Seq404.txt").string());
        ASSERT_TRUE(f.Command7_Click());
        f.Text9[3]->SetText("edited, with a comma");
        const std::string table = turntable::FormatMotionFile(f.Table());

        TempDir dir;
        const fs::path target = c.prepare(dir.path());
        const auto before = Tree(dir.path());
        f.Text10.SetText(target.string());
        const bool saved =
            c.fullDisk ? OnAFullDisk([&] { return f.Command6_Click(); }) : f.Command6_Click();

        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(turntable::FormatMotionFile(f.Table()), table);
        if (c.saved) {
            EXPECT_TRUE(dialogs.messages().empty());
            EXPECT_EQ(ReadBytes(target), table);
            EXPECT_EQ(Tree(dir.path()).size(), 1u);
            continue;
        }
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const std::string message = dialogs.messages()[0];
        EXPECT_EQ(message.rfind("Motion command file not saved.\n", 0), 0u) << message;
        EXPECT_NE(message.find(target.string()), std::string::npos) << message;
        // The old file (or folder) is as it was, and no scratch file is left.
        EXPECT_EQ(Tree(dir.path()), before);
    }
}

}  // namespace
}  // namespace korva
