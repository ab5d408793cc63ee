/*
 * Exercises reading and writing JPEG files on a real file system, above all what becomes of a file
 * already at the target. The tests put bytes or a small generated picture into a temporary folder,
 * call the read and write functions, then check the result, the bytes and the folder's listing.
 * That listing shows whether a write left a temporary file behind. Failures are judged by the step
 * the result names, so reporting another step breaks a test even though the call still fails.
 */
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
#include <vector>

#include "imaging/jpeg_comment.h"
#include "imaging/pictures.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;
using korva::test::ReadBytes;

// Replaces whatever the file held. The stream is a temporary, closed when the statement ends, so
// the bytes are written out before the caller goes on.
void Put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Gives bare names, folders included, as a set, so a comparison does not depend on the order in
// which the iterator finds them.
std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// A failed stat fails the test but does not stop it; the caller then gets a zeroed struct.
struct stat Stat(const fs::path& file) {
    struct stat s {};
    EXPECT_EQ(::stat(file.c_str(), &s), 0);
    return s;
}

class JpegFileTest : public testing::Test {
  protected:
    // Must stay declared before target, whose initialiser uses it: members are initialised in
    // declaration order.
    TempDir dir;
    fs::path target = dir.path() / "Shot0001.jpg";
    // The factors keep each channel within a byte at this size: at most 39 * 6 = 234 and 29 * 8 =
    // 232.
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

// The comment is found by reading the header alone, however far into the
// file the header reaches; the answer is the one the whole file gives.
TEST_F(JpegFileTest, TheCommentIsFoundWhereverTheHeaderEnds) {
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(EncodeJpeg(picture, 90, 1, plain));
    // Two full-size application segments push what follows past the first
    // read of the header.
    const auto withBigHeader = [&](const std::string& comment) {
        // The two bytes of the start-of-image marker have to stay in front; the rest of the plain
        // picture follows the inserted segments.
        std::vector<std::uint8_t> jpeg(plain.begin(), plain.begin() + 2);
        for (int i = 0; i < 2; ++i) {
            // A segment's length counts its own two bytes but not the marker. 0xFFFF is thus the
            // largest possible, leaving 65533 bytes of content, and the whole segment takes 65537
            // bytes.
            const std::uint8_t app[] = {0xFF, static_cast<std::uint8_t>(0xE3 + i), 0xFF, 0xFF};
            jpeg.insert(jpeg.end(), std::begin(app), std::end(app));
            jpeg.insert(jpeg.end(), 0xFFFF - 2, static_cast<std::uint8_t>(0x20 + i));
        }
        if (!comment.empty()) {
            // For "Angle 270.0", 11 characters give a length of 13, stored high byte first as 0x00
            // 0x0D.
            const std::size_t length = comment.size() + 2;
            const std::uint8_t com[] = {0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8),
                                        static_cast<std::uint8_t>(length & 0xFF)};
            jpeg.insert(jpeg.end(), std::begin(com), std::end(com));
            jpeg.insert(jpeg.end(), comment.begin(), comment.end());
        }
        jpeg.insert(jpeg.end(), plain.begin() + 2, plain.end());
        return jpeg;
    };
    std::vector<std::uint8_t> commented = plain;
    ASSERT_TRUE(InsertJpegComment(commented, "Angle 15.0"));
    // The comment segment starts at offset 2 + 2 * 65537 = 131076 here, so a cut at 131079 keeps
    // only its marker and the first length byte.
    const std::vector<std::uint8_t> far = withBigHeader("Angle 270.0");
    // Cut inside the comment segment: no whole comment anywhere in the file.
    const std::vector<std::uint8_t> cutInComment(far.begin(), far.begin() + 2 * 0xFFFF + 9);
    // The second application segment covers offsets 65539 to 131075, so this cut falls inside it,
    // well before the comment.
    const std::vector<std::uint8_t> cutInHeader(far.begin(), far.begin() + 70000);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<std::string> comment;
    };
    const Case cases[] = {
        {"near the start", commented, "Angle 15.0"},
        {"past two big segments", far, "Angle 270.0"},
        {"none behind two big segments", withBigHeader(""), std::nullopt},
        {"none at all", plain, std::nullopt},
        {"file cut inside the comment", cutInComment, std::nullopt},
        {"file cut inside the header", cutInHeader, std::nullopt},
        {"no picture", {'t', 'e', 'x', 't'}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(target, std::string(c.bytes.begin(), c.bytes.end()));
        // Starts filled to prove that a read finding no comment clears it. Finding none still
        // counts as success, even for a file that is no JPEG.
        std::optional<std::string> comment = "stale";
        ASSERT_TRUE(ReadJpegComment(target, comment));
        EXPECT_EQ(comment, c.comment);
        EXPECT_EQ(comment, FindJpegComment(c.bytes));
    }
    std::optional<std::string> comment;
    // Failure is kept for what cannot be read as a file at all: a missing path or a folder.
    EXPECT_FALSE(ReadJpegComment(dir.path() / "missing.jpg", comment));
    EXPECT_FALSE(ReadJpegComment(dir.path(), comment));
}

TEST_F(JpegFileTest, OverwritingKeepsTheOldFilesTimesAndPermissions) {
    Put(target, "old picture");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const timespec then[2] = {{978307200, 0}, {978393600, 500}};  // 2001-01-01, 2001-01-02
    // Comes after Put, since writing would move the modification time again. The order is access
    // time, then modification time, and the 500 nanoseconds show up a copy that keeps whole
    // seconds only.
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), then, 0), 0);

    const JpegResult r = WriteJpegFile(picture, target, 90, 1);
    ASSERT_TRUE(r) << r.message;
    const struct stat s = Stat(target);  // before reading it moves the access time
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(s.st_mode & 07777, 0640u);
    EXPECT_EQ(s.st_mtim.tv_sec, then[1].tv_sec);
    EXPECT_EQ(s.st_mtim.tv_nsec, then[1].tv_nsec);
    EXPECT_EQ(s.st_atim.tv_sec, then[0].tv_sec);
    EXPECT_NE(ReadBytes(target), "old picture");
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Shot0001.jpg"});
}

TEST_F(JpegFileTest, ANewFileGetsTheCurrentTime) {
    // The two seconds allow for file times that are coarser than the system clock or lag slightly
    // behind it.
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(2);
    ASSERT_TRUE(WriteJpegFile(picture, target, 90, 1));
    EXPECT_GE(Stat(target).st_mtim.tv_sec, std::chrono::system_clock::to_time_t(before));
}

// The old picture must survive any failure on the way to its replacement.
TEST_F(JpegFileTest, AFailedWriteKeepsTheOldPicture) {
    struct Case {
        const char* name;
        int quality;
        // Runs just before the write, and restore just after it, so a case can change process-wide
        // state for that one call.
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
             // Only the soft limit drops. The hard limit is copied unchanged, which lets restore
             // raise the soft one again without privileges.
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
        // Comes before the checks, because the size limit holds for the whole process and would
        // also hit files written by the test's own reporting.
        c.restore();
        EXPECT_EQ(r.failedStep, c.step);
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(ReadBytes(target), "old picture");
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
        // The message has to name the path the caller gave, not just that of some temporary file.
        EXPECT_NE(r.message.find(bad.string()), std::string::npos) << r.message;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "Folder.jpg"));
    // The missing parent folder was not created, and no temporary file stayed beside the existing
    // one.
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Folder.jpg"});
}

TEST_F(JpegFileTest, UnreadableFilesAreReported) {
    Put(dir.path() / "text.jpg", "not a picture");
    struct Case {
        fs::path file;
        JpegStep step;
    };
    // A file that cannot be opened fails at ReadFile; one that opens but holds no JPEG fails at
    // Header. Both read functions must agree on the step.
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
