#include "core/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <span>
#include <vector>

#include "support/temp_dir.h"

namespace korva {
namespace {

// Every write replaces the file whole or not at all, flushed to the disk or not.
class WriteFileAtomically : public ::testing::TestWithParam<core::Durability> {
  protected:
    bool write(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
        return korva::core::WriteFileAtomically(target, bytes, error, GetParam());
    }
    std::string contents(const std::filesystem::path& file) {
        std::string bytes;
        EXPECT_TRUE(core::ReadWholeFile(file, &bytes, nullptr));
        return bytes;
    }
    TempDir dir;
};

TEST_P(WriteFileAtomically, ReplacesTheFileAndKeepsItsPermissions) {
    const auto target = dir.path() / "Settings1.txt";
    ASSERT_TRUE(write(target, "old", nullptr));
    ::chmod(target.c_str(), 0600);
    std::string error;
    ASSERT_TRUE(write(target, "new", &error)) << error;
    EXPECT_EQ(contents(target), "new");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing but the target is left in the folder, and a scratch file's spare
    // holding its previous contents.
    const bool scratch = GetParam() == core::Durability::Scratch;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), scratch ? 2 : 1);
    if (scratch) {
        EXPECT_EQ(contents(core::ScratchSpare(target)), "old");
        // The spare is written over in place, so a shorter file comes out whole.
        ASSERT_TRUE(write(target, "n", &error)) << error;
        EXPECT_EQ(contents(target), "n");
        EXPECT_EQ(contents(core::ScratchSpare(target)), "new");
    }
}

TEST_P(WriteFileAtomically, AFailedWriteLeavesTheOldFileWhole) {
    const auto target = dir.path() / "Dump2.bmp";
    ASSERT_TRUE(write(target, "old", nullptr));
    // A disk that takes no more than 100 bytes a file (even for root).
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    struct rlimit small = limit;
    small.rlim_cur = 100;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool written = write(target, std::string(1000, 'n'), &error);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("Dump2.bmp"), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_P(WriteFileAtomically, AMissingFolderIsReported) {
    std::string error;
    EXPECT_FALSE(write(dir.path() / "no such folder" / "x.txt", "x", &error));
    EXPECT_NE(error.find("x.txt"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Durability, WriteFileAtomically,
                         ::testing::Values(core::Durability::Flushed, core::Durability::Scratch),
                         [](const auto& info) {
                             return info.param == core::Durability::Flushed ? "Flushed" : "Scratch";
                         });

// A link, FIFO or second name planted at a scratch file or its spare in the
// program folder is replaced; the file it leads to keeps its bytes.
TEST(ScratchFiles, APlantedLinkIsReplacedNeverWrittenThrough) {
    enum class Plant { SymlinkAtSpare, SymlinkAtTarget, HardLinkAtSpare, FifoAtSpare };
    for (const Plant plant : {Plant::SymlinkAtSpare, Plant::SymlinkAtTarget, Plant::HardLinkAtSpare,
                              Plant::FifoAtSpare}) {
        SCOPED_TRACE(static_cast<int>(plant));
        TempDir dir, elsewhere;
        const auto victim = elsewhere.path() / "precious";
        ASSERT_TRUE(korva::core::WriteFileAtomically(victim, "precious bytes", nullptr));
        const auto target = dir.path() / "Dump2.bmp";
        const auto spare = core::ScratchSpare(target);
        switch (plant) {
            case Plant::SymlinkAtSpare:
                std::filesystem::create_symlink(victim, spare);
                break;
            case Plant::SymlinkAtTarget:
                std::filesystem::create_symlink(victim, target);
                break;
            case Plant::HardLinkAtSpare:
                std::filesystem::create_hard_link(victim, spare);
                break;
            case Plant::FifoAtSpare:
                ASSERT_EQ(::mkfifo(spare.c_str(), 0600), 0);
                break;
        }
        // Twice: the second write reuses whatever the first left as the spare.
        for (const char* picture : {"picture one", "picture two"}) {
            std::string error;
            ASSERT_TRUE(korva::core::WriteFileAtomically(target, picture, &error,
                                                         core::Durability::Scratch))
                << error;
            std::string got;
            ASSERT_TRUE(core::ReadWholeFile(target, &got, &error)) << error;
            EXPECT_EQ(got, picture);
            EXPECT_FALSE(std::filesystem::is_symlink(target));
            EXPECT_FALSE(std::filesystem::is_symlink(spare));
        }
        std::string kept;
        ASSERT_TRUE(core::ReadWholeFile(victim, &kept, nullptr));
        EXPECT_EQ(kept, "precious bytes");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(victim)));
    }
}

// Backups and temporaries of editors and sync tools, three days old, beside
// the program's pictures and files: none of them is the program's.
const char* const kUsersOwnFiles[] = {".notes.txt.backup", ".Vase0001.jpg.Backup",
                                      ".wedding.jpg.a1b2c3", ".report.txt.latest"};

// Makes the file `name` in `folder`, changed last three days ago.
std::filesystem::path oldFile(const std::filesystem::path& folder, const char* name) {
    const auto file = folder / name;
    std::ofstream(file) << "the user's own";
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(72));
    return file;
}

// A save of `target` killed before its rename, as a full disk or a kill
// leaves it: a child process that may write no more than 100 bytes a file
// dies of SIGXFSZ in the middle of the write. Returns the temporary it left.
std::filesystem::path killedSave(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    std::set<fs::path> before;
    for (const auto& e : fs::directory_iterator(target.parent_path())) before.insert(e.path());
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit none {
        }, small{100, 100};
        ::setrlimit(RLIMIT_CORE, &none);
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        korva::core::WriteFileAtomically(target, std::string(1000, 'x'), nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    for (const auto& e : fs::directory_iterator(target.parent_path()))
        if (!before.contains(e.path())) return e.path();
    ADD_FAILURE() << "the killed save of " << target << " left nothing";
    return {};
}

// Saves killed before their rename leave their temporaries; the program's
// own, older than the process, go, and nothing else does.
TEST(StaleTemporaries, OnlyTheProgramsOwnFromEarlierRunsAreRemoved) {
    namespace fs = std::filesystem;
    TempDir dir;
    std::vector<fs::path> gone, kept;
    for (const char* target : {"Settings5.txt", "Vase0001.jpg", "Shoe.cam", "Vase.run.json"})
        gone.push_back(killedSave(dir.path() / target));
    // A save going on now.
    kept.push_back(killedSave(dir.path() / "Settings6.txt"));
    // The others were killed in an earlier run.
    for (const fs::path& f : gone)
        fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
    for (const char* name : kUsersOwnFiles) kept.push_back(oldFile(dir.path(), name));
    // The spare the scratch writes reuse.
    kept.push_back(oldFile(dir.path(), ".Dump2.bmp.spare"));
    // A folder and a link that carry a temporary's name are no temporaries.
    const std::string own(core::kTemporaryPrefix);
    fs::create_directory(dir.path() / (own + "Folder.txt.abcdef"));
    fs::last_write_time(dir.path() / (own + "Folder.txt.abcdef"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::create_symlink(dir.path() / ".notes.txt.backup", dir.path() / (own + "Link.txt.abcdef"));

    EXPECT_EQ(core::RemoveStaleTemporaries(dir.path()), 4);
    for (const auto& f : gone) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::is_directory(dir.path() / (own + "Folder.txt.abcdef")));
    EXPECT_TRUE(fs::is_symlink(dir.path() / (own + "Link.txt.abcdef")));
    EXPECT_EQ(core::RemoveStaleTemporaries(dir.path() / "missing"), 0);
}

// A folder is cleared of the program's own stale temporaries when the program
// first writes into it, whatever it writes; the user's files stay.
TEST(StaleTemporaries, TheFirstSaveIntoAFolderClearsTheProgramsOwn) {
    namespace fs = std::filesystem;
    for (const core::Durability durability :
         {core::Durability::Flushed, core::Durability::Scratch}) {
        SCOPED_TRACE(durability == core::Durability::Flushed ? "flushed" : "scratch");
        TempDir dir;
        const fs::path left = killedSave(dir.path() / "Vase0003.jpg");
        fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::hours(1));
        for (const char* name : kUsersOwnFiles) oldFile(dir.path(), name);
        std::string error;
        ASSERT_TRUE(korva::core::WriteFileAtomically(dir.path() / "Vase0004.jpg", "picture", &error,
                                                     durability))
            << error;
        // Scratch files live in the program folder, which is cleared at start.
        EXPECT_EQ(fs::exists(left), durability == core::Durability::Scratch);
        for (const char* name : kUsersOwnFiles) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    }
}

// The text readers take ordinary files of a size the formats can need; a FIFO
// or a device is refused at once instead of waiting for, or reading, bytes
// that never end.
TEST(ReadWholeFile, OrdinaryFilesOnlyAndNoLargerThanTheLimit) {
    TempDir dir;
    const auto fifo = dir.path() / "Seq404.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir.path() / "Settings.txt";
    std::string bytes(core::kLargestTextFile + 1, ',');
    ASSERT_TRUE(korva::core::WriteFileAtomically(big, bytes, nullptr));
    const auto link = dir.path() / "Shoe.cam";
    std::filesystem::create_symlink("/dev/zero", link);
    const struct {
        std::filesystem::path file;
        const char* why;
    } refused[] = {
        {fifo, "it is not an ordinary file"},
        {link, "it is not an ordinary file"},
        {"/dev/zero", "it is not an ordinary file"},
        {dir.path(), "it is a folder"},
        {big, "it is larger than the 1024 KB such a file can need"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file.string());
        // A read that waits for a writer would never end: the guard gives up
        // after a while and then opens the FIFO for writing to set it free.
        auto read = std::async(std::launch::async, [&c] {
            std::string got = "kept", error;
            const bool ok = core::ReadWholeFile(c.file, &got, &error);
            return std::make_pair(ok, error);
        });
        if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the read is still waiting";
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        const auto [ok, error] = read.get();
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "Cannot open " + c.file.string() + ": " + c.why);
    }
    // The largest file a format may have still reads whole, and a larger
    // limit takes the larger file.
    bytes.pop_back();
    ASSERT_TRUE(korva::core::WriteFileAtomically(big, bytes, nullptr));
    std::string got;
    EXPECT_TRUE(core::ReadWholeFile(big, &got, nullptr));
    EXPECT_EQ(got.size(), core::kLargestTextFile);
    ASSERT_TRUE(korva::core::WriteFileAtomically(big, bytes + "tail", nullptr));
    EXPECT_TRUE(core::ReadWholeFile(big, &got, nullptr, 2 * core::kLargestTextFile));
    EXPECT_TRUE(got.ends_with(",tail"));
}

// Kept storage that must grow takes room for larger files at once: the next
// pictures of a run, a little larger, are read into the same memory.
TEST(ReadWholeFile, KeptStorageGrowsOnceForTheFilesOfARun) {
    TempDir dir;
    const auto file = dir.path() / "Vase0001.jpg";
    std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> contents;
    const std::uint8_t* first = nullptr;
    for (const std::size_t size : {200000u, 203000u, 195000u, 260000u, 399000u}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(
            korva::core::WriteFileAtomically(file, std::string(size, 'x') + "end", nullptr));
        std::string error;
        ASSERT_TRUE(core::ReadWholeFileInto(file, storage, &contents, &error)) << error;
        ASSERT_EQ(contents.size(), size + 3);
        EXPECT_EQ(std::string(contents.end() - 3, contents.end()), "end");
        if (!first) first = storage.data();
        EXPECT_EQ(storage.data(), first) << "moved to a larger block";
    }
    ASSERT_TRUE(korva::core::WriteFileAtomically(file, std::string(500000, 'y'), nullptr));
    ASSERT_TRUE(core::ReadWholeFileInto(file, storage, &contents, nullptr));
    EXPECT_EQ(contents.size(), 500000u) << "a file past the room still reads whole";
}

}  // namespace
}  // namespace korva
