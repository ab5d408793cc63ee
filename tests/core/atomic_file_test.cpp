#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace korva {
namespace {

TEST(WriteFileAtomically, ReplacesTheFileAndKeepsItsPermissions) {
    TempDir dir;
    const auto target = dir.path() / "Settings1.txt";
    ASSERT_TRUE(WriteFileAtomically(target, "old", nullptr));
    ::chmod(target.c_str(), 0600);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "new", &error)) << error;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(target, &bytes, nullptr));
    EXPECT_EQ(bytes, "new");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileWhole) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    const auto target = dir.path() / "Seq404.txt";
    ASSERT_TRUE(WriteFileAtomically(target, "old", nullptr));
    ::chmod(dir.path().c_str(), 0500);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target, "new", &error));
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_FALSE(error.empty());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(target, &bytes, nullptr));
    EXPECT_EQ(bytes, "old");
}

TEST(WriteFileAtomically, AMissingFolderIsReported) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.path() / "no such folder" / "x.txt", "x", &error));
    EXPECT_NE(error.find("x.txt"), std::string::npos);
}

}  // namespace
}  // namespace korva
