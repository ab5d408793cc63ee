#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace korva {
namespace {

// Every write replaces the file whole or not at all, flushed to the disk or not.
class WriteFileAtomically : public ::testing::TestWithParam<Durability> {
  protected:
    bool write(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
        return korva::WriteFileAtomically(target, bytes, error, GetParam());
    }
    std::string contents(const std::filesystem::path& file) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(file, &bytes, nullptr));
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
    const bool scratch = GetParam() == Durability::Scratch;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), scratch ? 2 : 1);
    if (scratch) {
        EXPECT_EQ(contents(ScratchSpare(target)), "old");
        // The spare is written over in place, so a shorter file comes out whole.
        ASSERT_TRUE(write(target, "n", &error)) << error;
        EXPECT_EQ(contents(target), "n");
        EXPECT_EQ(contents(ScratchSpare(target)), "new");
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
                         ::testing::Values(Durability::Flushed, Durability::Scratch),
                         [](const auto& info) {
                             return info.param == Durability::Flushed ? "Flushed" : "Scratch";
                         });

}  // namespace
}  // namespace korva
