// Whether a safe write puts its bytes on the disk before the rename makes them
// the file. Only a power cut shows the difference, so the file operations of
// this test program are replaced: fsync, fdatasync and the renames below are
// defined here, record what they are asked to do and then do it through the C
// library. The program is linked on its own so no other test goes through them.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "support/temp_dir.h"

namespace {

// One file operation: a flush names the file it flushed, a rename the file it
// moved and where to.
struct FileCall {
    enum Kind { Flush, Rename } kind;
    ino_t file = 0;  // the inode flushed or moved
    std::string to;  // a rename's new name
};

bool recording = false;
std::vector<FileCall> calls;

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void recordFlush(int fd) {
    struct stat st {};
    if (recording && ::fstat(fd, &st) == 0) calls.push_back({FileCall::Flush, st.st_ino, {}});
}

void recordRename(const char* from, const char* to) {
    struct stat st {};
    if (recording && ::lstat(from, &st) == 0) calls.push_back({FileCall::Rename, st.st_ino, to});
}

}  // namespace

extern "C" {

int fsync(int fd) {
    recordFlush(fd);
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd) {
    recordFlush(fd);
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

int rename(const char* from, const char* to) __THROW {
    recordRename(from, to);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) __THROW {
    if (fromDir == AT_FDCWD) recordRename(from, to);
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __THROW {
    if (fromDir == AT_FDCWD) recordRename(from, to);
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"

namespace korva {
namespace {

// The calls of two writes of `target`, one making it and one replacing it.
std::vector<FileCall> twoWrites(const std::filesystem::path& target, core::Durability durability) {
    calls.clear();
    recording = true;
    std::string error;
    const bool written = core::WriteFileAtomically(target, "first", &error, durability) &&
                         core::WriteFileAtomically(target, "second", &error, durability);
    recording = false;
    EXPECT_TRUE(written) << error;
    return calls;
}

TEST(WriteFileAtomicallyOnDisk, AFlushedWriteFlushesTheNewFileBeforeItsRename) {
    TempDir dir;
    const auto target = dir.path() / "Settings1.txt";
    const std::vector<FileCall> seen = twoWrites(target, core::Durability::Flushed);
    int renames = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].kind != FileCall::Rename || seen[i].to != target.string()) continue;
        ++renames;
        bool flushed = false;
        for (size_t j = 0; j < i; ++j)
            flushed |= seen[j].kind == FileCall::Flush && seen[j].file == seen[i].file;
        EXPECT_TRUE(flushed) << "rename number " << renames << " moved a file never flushed";
    }
    EXPECT_EQ(renames, 2);
}

TEST(WriteFileAtomicallyOnDisk, AScratchWriteFlushesNothing) {
    TempDir dir;
    const auto target = dir.path() / "Dump2.bmp";
    const std::vector<FileCall> seen = twoWrites(target, core::Durability::Scratch);
    int renames = 0;
    for (const FileCall& call : seen) {
        EXPECT_FALSE(call.kind == FileCall::Flush) << "a scratch write flushed a file";
        renames += call.kind == FileCall::Rename && call.to == target.string();
    }
    // The recording saw the writes at all.
    EXPECT_GE(renames, 2);
}

}  // namespace
}  // namespace korva
