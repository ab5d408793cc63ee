#include "imaging/jpeg_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>

#include "imaging/pictures.h"
#include "support/temp_dir.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

struct stat Stat(const fs::path& file) {
    struct stat s {};
    EXPECT_EQ(::stat(file.c_str(), &s), 0);
    return s;
}

class JpegFileTest : public testing::Test {
  protected:
    TempDir dir;
    fs::path target = dir.path() / "Shot0001.jpg";
    PixelArray picture = test::MakePicture(40, 30, [](int x, int row) {
        return test::Pixel{x * 6, row * 8, 90};
    });
};

TEST_F(JpegFileTest, ReducedWriteReadsBackAtTheReducedSize) {
    ASSERT_TRUE(WriteJpegFile(picture, target, 90, 2, "Angle 30"));
    JpegInfo info;
    ASSERT_TRUE(ReadJpegInfo(target, info));
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 15);
    PixelArray back;
    ASSERT_TRUE(ReadJpegFile(back, target, kReadWholeImage));
    EXPECT_EQ(back.Width(), 20);
    std::optional<std::string> comment;
    ASSERT_TRUE(ReadJpegComment(target, comment));
    EXPECT_EQ(comment, "Angle 30");
}

TEST_F(JpegFileTest, OverwritingKeepsTheOldFilesTimesAndPermissions) {
    Put(target, "old picture");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const timespec then[2] = {{978307200, 0}, {978393600, 500}};  // 2001-01-01, 2001-01-02
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), then, 0), 0);

    const JpegResult r = WriteJpegFile(picture, target, 90, 1);
    ASSERT_TRUE(r) << r.message;
    const struct stat s = Stat(target);  // before reading it moves the access time
    EXPECT_EQ(s.st_mode & 07777, 0640u);
    EXPECT_EQ(s.st_mtim.tv_sec, then[1].tv_sec);
    EXPECT_EQ(s.st_mtim.tv_nsec, then[1].tv_nsec);
    EXPECT_EQ(s.st_atim.tv_sec, then[0].tv_sec);
    EXPECT_NE(Contents(target), "old picture");
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Shot0001.jpg"});
}

TEST_F(JpegFileTest, ANewFileGetsTheCurrentTime) {
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(2);
    ASSERT_TRUE(WriteJpegFile(picture, target, 90, 1));
    EXPECT_GE(Stat(target).st_mtim.tv_sec, std::chrono::system_clock::to_time_t(before));
}

// The old picture must survive any failure on the way to its replacement.
TEST_F(JpegFileTest, AFailedWriteKeepsTheOldPicture) {
    struct Case {
        const char* name;
        int quality;
        std::function<void()> arrange;
        std::function<void()> restore;
        JpegStep step;
    };
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const Case cases[] = {
        {"encoder refuses the quality", 101, [] {}, [] {}, JpegStep::Encode},
        {"disk refuses the bytes midway", 90,
         [&] {
             // Files may grow to 64 bytes only; the write then fails with EFBIG.
             ::signal(SIGXFSZ, SIG_IGN);
             struct rlimit small = limit;
             small.rlim_cur = 64;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &limit);
             ::signal(SIGXFSZ, SIG_DFL);
         },
         JpegStep::WriteFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(target, "old picture");
        c.arrange();
        const JpegResult r = WriteJpegFile(picture, target, c.quality, 1);
        c.restore();
        EXPECT_EQ(r.failedStep, c.step);
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(Contents(target), "old picture");
        EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Shot0001.jpg"})
            << "no temporary file left";
    }
}

TEST_F(JpegFileTest, TargetsThatCannotBeWrittenAreReported) {
    fs::create_directory(dir.path() / "Folder.jpg");
    for (const fs::path& bad : {dir.path() / "missing" / "a.jpg", dir.path() / "Folder.jpg"}) {
        SCOPED_TRACE(bad);
        const JpegResult r = WriteJpegFile(picture, bad, 90, 1);
        EXPECT_EQ(r.failedStep, JpegStep::WriteFile);
        EXPECT_NE(r.message.find(bad.string()), std::string::npos) << r.message;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "Folder.jpg"));
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Folder.jpg"});
}

TEST_F(JpegFileTest, UnreadableFilesAreReported) {
    Put(dir.path() / "text.jpg", "not a picture");
    struct Case {
        fs::path file;
        JpegStep step;
    };
    for (const Case& c : {Case{dir.path() / "none.jpg", JpegStep::ReadFile},
                          Case{dir.path() / "text.jpg", JpegStep::Header}}) {
        SCOPED_TRACE(c.file);
        PixelArray p;
        const JpegResult r = ReadJpegFile(p, c.file, kReadWholeImage);
        EXPECT_EQ(r.failedStep, c.step);
        EXPECT_FALSE(r.message.empty());
        JpegInfo info;
        EXPECT_EQ(ReadJpegInfo(c.file, info).failedStep, c.step);
    }
}

}  // namespace
}  // namespace korva::imaging
