#include "ui/imaging/frm_vbjpeg.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_file.h"
#include "imaging/pictures.h"
#include "imaging/qt_pictures.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "ui/main/form2.h"
#include "ui/sequence/picture_finishing.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using imaging::test::MakeImage;
using imaging::test::Rgb3;
using korva::test::ReadBytes;

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller clicks anything. An existing file is truncated first.
void Put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

imaging::JpegInfo Info(const fs::path& file) {
    imaging::JpegInfo info;
    EXPECT_TRUE(imaging::ReadJpegInfo(file, info));
    return info;
}

// A picture whose four quadrants have clearly different colours, so a reduced
// picture can be told from a cropped or misplaced one.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    // The right and lower parts take what the halving leaves over: a width of 5 gives 2 and 3. A
    // new QImage has undefined pixels, so the four rectangles must cover it completely.
    const int w = width / 2, h = height / 2;
    p.fillRect(0, 0, w, h, QColor(20, 30, 40));
    p.fillRect(w, 0, width - w, h, QColor(230, 30, 200));
    p.fillRect(0, h, w, height - h, QColor(20, 220, 200));
    p.fillRect(w, h, width - w, height - h, QColor(230, 220, 40));
    return image;
}

class JpegWindowTest : public testing::Test {
  protected:
    JpegWindowTest() {
        f2.Text4.SetText(dir.path().string());
        f2.Text5.SetText("Vase");
        f2.Text8.SetText("0007");
        // As the download records the shot's picture it stored.
        app.shotPictures().Stored(target.string());
    }

    void Type(int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&w.txtQuality, &press);
    }
    void Reduction(const char* readMode, const char* divisor) {
        f2.Text31.SetText(readMode);
        f2.Text32.SetText(divisor);
    }

    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app{dialogs, clock};
    ui::Form2& f2 = app.form2();
    ui::frmVBJPEG& w = app.jpegWindow();
    TempDir dir;
    fs::path target = dir.path() / "Vase0007.jpg";
};

TEST_F(JpegWindowTest, IsAHiddenWorkerReachableByName) {
    EXPECT_EQ(app.window("frmVBJPEG"), &w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowTitle().toStdString(), "Save Picture To JPEG");
    EXPECT_EQ(w.txtQuality.Text(), "100");
    EXPECT_FALSE(w.cmdSave.isEnabled());
    EXPECT_FALSE(w.cmdPaint.isEnabled());
    EXPECT_TRUE(w.cmdOpen.isEnabled());
    EXPECT_EQ(w.TargetPath(), target.string());
}

// The finishing pass: the full-size save, then a reduced read and a reduced
// write of the same file at each entry of the reduction list.
TEST_F(JpegWindowTest, SavesFullSizeAndRewritesReduced) {
    struct Case {
        const char* readMode;
        const char* divisor;
        int width, height;
    };
    const Case cases[] = {
        {"2", "1", 3000, 2000},
        {"14", "2", 1500, 1000},
        {"16", "4", 750, 500},
        {"18", "8", 375, 250},
    };
    w.picTest.SetPicture(Quadrants(3000, 2000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        Reduction(c.readMode, "1");
        // The standard save puts the full 3000 by 2000 file back, so a case does not start from
        // the reduced file of the one before.
        w.cmdSaveStdPic_Click();
        ASSERT_EQ(Info(target).width, 3000);

        Reduction(c.readMode, c.divisor);
        w.cmdOpen_Click();
        EXPECT_TRUE(w.cmdSave.isEnabled());
        EXPECT_TRUE(w.cmdPaint.isEnabled());
        EXPECT_EQ(w.Dib().Width(), 3000) << "the section keeps the file's full size";
        w.cmdSave_Click();
        const imaging::JpegInfo info = Info(target);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);

        imaging::PixelArray reduced;
        ASSERT_TRUE(imaging::ReadJpegFile(reduced, target, imaging::kReadWholeImage));
        const auto near = [&](int x, int row, Rgb3 want) {
            const int line = reduced.Height() - 1 - row;
            const Rgb3 got{reduced(3 * x + 2, line), reduced(3 * x + 1, line),
                           reduced(3 * x, line)};
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 6) << x << ", " << row;
        };
        // One sample near each corner. A picture cropped to its top left part would show the first
        // colour at all four, and a flipped one would exchange them.
        near(2, 2, {20, 30, 40});
        near(c.width - 3, 2, {230, 30, 200});
        near(2, c.height - 3, {20, 220, 200});
        near(c.width - 3, c.height - 3, {230, 220, 40});
    }
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Vase0007.jpg"});
}

// Readied for the body's size before its first picture, the worker writes and
// reduces pictures byte for byte as before: the black picture it rehearsed
// with is neither kept nor taken for the file's read.
TEST_F(JpegWindowTest, ReadiedForASizeItWritesAndReducesTheSameFiles) {
    f2.Check22.SetValue(1);
    w.picTest.SetPicture(Quadrants(600, 400));
    const auto finish = [&] {
        Reduction("14", "1");
        w.SaveStdPic(1);
        const std::string full = ReadBytes(target);
        Reduction("14", "2");
        w.cmdOpen_Click();
        w.cmdSave_Click();
        return std::pair{full, ReadBytes(target)};
    };
    const auto before = finish();
    imaging::PixelArray black;
    ASSERT_TRUE(black.Create(600, 400));
    w.KeepFor(black);
    EXPECT_EQ(w.Dib().Width(), 0) << "nothing kept of the rehearsal";
    EXPECT_TRUE(finish() == before);

    // A read right after it is the file's picture.
    w.SaveStdPic(1);
    w.KeepFor(black);
    w.cmdOpen_Click();
    ASSERT_EQ(w.Dib().Width(), 600) << "the section keeps the file's full size";
    const imaging::PixelArray& read = w.Dib().Pixels();
    EXPECT_NEAR(read(3 * 290 + 2, read.Height() - 1 - 190), 230, 6) << "red of the bottom right";
    EXPECT_TRUE(dialogs.messages().empty());
}

// The button writes at the main window's divisor; the finishing's full-size
// rewrite names its own, and the divisor field is not touched for it.
TEST_F(JpegWindowTest, TheDivisorIsTheButtonsFieldOrTheCallersOwn) {
    w.picTest.SetPicture(MakeImage(64, 48, imaging::test::Pattern));
    f2.Text32.SetText("4");
    w.cmdSaveStdPic_Click();
    EXPECT_EQ(QImage(QString::fromStdString(target.string())).size(), QSize(16, 12));
    w.SaveStdPic(1);
    EXPECT_EQ(QImage(QString::fromStdString(target.string())).size(), QSize(64, 48));
    EXPECT_EQ(f2.Text32.Text(), "4");
}

TEST_F(JpegWindowTest, OpeningPaintsThePictureOnTheWindow) {
    w.picTest.SetPicture(MakeImage(40, 30, [](int, int) { return Rgb3{200, 100, 50}; }));
    w.cmdSaveStdPic_Click();
    w.cmdOpen_Click();
    const Rgb3 painted = imaging::test::RgbAt(w.Canvas(), 5, 5);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(painted[i], (Rgb3{200, 100, 50})[i], 3);
    EXPECT_NE(imaging::test::RgbAt(w.Canvas(), 45, 5), painted) << "only the picture's area";
}

TEST_F(JpegWindowTest, AFailedReadShowsTheMessagesAndDisablesSaving) {
    std::string jpeg;
    {
        w.picTest.SetPicture(MakeImage(64, 64, imaging::test::Pattern));
        w.cmdSaveStdPic_Click();
        jpeg = ReadBytes(target);
    }
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* readMode;
        const char* libraryMessage;
    };
    const Case cases[] = {
        {"no such file", [&] { fs::remove(target); }, "2", "Failed to read JPG"},
        {"not a JPEG", [&] { Put(target, "GIF89a and so on"); }, "2", "Failed to read JPG"},
        {"cut short", [&] { Put(target, jpeg.substr(0, jpeg.size() / 2)); }, "2",
         "Cannot read Image Data from file."},
        {"unknown read mode", [&] { Put(target, jpeg); }, "7", "Cannot read Image Data from file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good read first, so the failure has something to disable.
        Put(target, jpeg);
        Reduction("2", "1");
        w.cmdOpen_Click();
        ASSERT_TRUE(w.cmdSave.isEnabled());
        dialogs.clear();

        c.arrange();
        Reduction(c.readMode, "1");
        w.cmdOpen_Click();
        EXPECT_EQ(dialogs.messages(),
                  (std::vector<std::string>{c.libraryMessage,
                                            "Failed to load the file '" + target.string()}));
        EXPECT_FALSE(w.cmdSave.isEnabled());
        EXPECT_FALSE(w.cmdPaint.isEnabled());
    }
}

TEST_F(JpegWindowTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto smallFiles = [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = limit;
        small.rlim_cur = 200;
        ::setrlimit(RLIMIT_FSIZE, &small);
    };
    const auto restore = [&] {
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"standard save, no picture", [&] { w.picTest.ClearPicture(); },
         [&] { w.cmdSaveStdPic_Click(); }},
        {"standard save, disk refuses", smallFiles, [&] { w.cmdSaveStdPic_Click(); }},
        {"save, disk refuses", smallFiles, [&] { w.cmdSave_Click(); }},
        {"save, quality the encoder refuses", [&] { w.txtQuality.SetText("101"); },
         [&] { w.cmdSave_Click(); }},
        {"save, divisor that is no number", [&] { f2.Text32.SetText("none"); },
         [&] { w.cmdSave_Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reduction("2", "1");
        w.picTest.SetPicture(MakeImage(64, 48, imaging::test::Pattern));
        w.cmdSaveStdPic_Click();
        w.cmdOpen_Click();
        Put(target, "old picture");
        dialogs.clear();

        c.arrange();
        c.save();
        restore();
        EXPECT_EQ(dialogs.messages(),
                  std::vector<std::string>{"Failed to save the picture to the file: '" +
                                           target.string() + "'"});
        EXPECT_EQ(ReadBytes(target), "old picture");
        EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Vase0007.jpg"});
        w.txtQuality.SetText("100");
    }
}

TEST_F(JpegWindowTest, ARewriteKeepsTheOldFilesTimesAndPermissions) {
    w.picTest.SetPicture(MakeImage(32, 32, imaging::test::Pattern));
    w.cmdSaveStdPic_Click();
    w.cmdOpen_Click();
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    // utimensat takes the access time first and the modification time second. Both lie far in the
    // past and differ, so fresh or swapped times would show.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    w.txtQuality.SetText("40");
    w.cmdSave_Click();
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(after.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
}

TEST_F(JpegWindowTest, QualityTakesDigitsAndBackspaceOnly) {
    // With the cursor behind 100, backspace leaves 10, the four other characters are dropped and 5
    // makes 105. Two backspaces leave 1, and 9 makes 19. The filter judges single characters, so a
    // value above 100 can be typed.
    w.txtQuality.setCursorPosition(3);
    Type(Qt::Key_Backspace);
    Type(Qt::Key_A, "a");
    Type(Qt::Key_Minus, "-");
    Type(Qt::Key_Period, ".");
    Type(Qt::Key_Space, " ");
    Type(Qt::Key_5, "5");
    EXPECT_EQ(w.txtQuality.Text(), "105");
    Type(Qt::Key_Backspace);
    Type(Qt::Key_Backspace);
    Type(Qt::Key_9, "9");
    EXPECT_EQ(w.txtQuality.Text(), "19");
}

TEST_F(JpegWindowTest, AQualityThatIsNoNumberBecomes100) {
    w.picTest.SetPicture(MakeImage(16, 16, imaging::test::Pattern));
    w.cmdSaveStdPic_Click();
    w.cmdOpen_Click();
    // The text in the box is itself replaced when it gives no usable number: 99999999999 is too
    // large for a 32-bit integer and becomes 100. Spaces around a number are accepted and left as
    // typed.
    const std::pair<const char*, const char*> cases[] = {
        {"", "100"}, {"abc", "100"}, {"99999999999", "100"}, {"75", "75"}, {" 60 ", " 60 "}};
    for (auto [typed, after] : cases) {
        SCOPED_TRACE(typed);
        w.txtQuality.SetText(typed);
        w.cmdSave_Click();
        EXPECT_EQ(w.txtQuality.Text(), after);
        EXPECT_TRUE(dialogs.messages().empty());
    }
}

// With "Pixel Reduction" on, the rewrite reads its picture back as it writes
// it, and the reduction takes that picture, and the file the reader made of it
// when that is the file asked for. For the quality-100 rewrite read at a
// reduced scale that picture is made from the pixels: within 4 levels of
// reading the file, and the reduced file is the codec's encoding of it at the
// quality and divisor asked for, whichever they are. A file that changed in
// between is read from the disk, exactly as without the read-back.
TEST_F(JpegWindowTest, TheReductionTakesThePictureReadBackOnlyFromTheFileItWasWritten) {
    struct Case {
        const char* name;
        bool changeFileBetween;
        const char* quality;  // typed before the reduction's write
        const char* divisor;
        int width;  // of the reduced file
    };
    const QImage grain = MakeImage(640, 480, [](int x, int y) {
        return Rgb3{(x * 7 + y * 3) % 256, (x * x + y) % 256, (x ^ y) % 256};
    });
    const auto finish = [&](int check22, const Case& c,
                            std::pair<std::string, imaging::PixelArray>& out) {
        f2.Check22.SetValue(check22);
        w.txtQuality.SetText("100");
        Reduction("14", "1");
        w.cmdSaveStdPic_Click();
        // Another program puts another picture of the same size in its place.
        if (c.changeFileBetween) {
            ASSERT_TRUE(
                Quadrants(640, 480).save(QString::fromStdString(target.string()), "JPG", 90));
        }
        Reduction("14", c.divisor);
        w.cmdOpen_Click();
        w.txtQuality.SetText(c.quality);
        w.cmdSave_Click();
        out = {ReadBytes(target), w.Dib().Pixels()};
    };
    for (const Case& c :
         {Case{"same file", false, "100", "2", 320}, Case{"file changed", true, "100", "2", 320},
          Case{"other quality", false, "80", "2", 320},
          Case{"other divisor", false, "100", "4", 160}}) {
        SCOPED_TRACE(c.name);
        w.picTest.SetPicture(grain);
        std::pair<std::string, imaging::PixelArray> fromDisk, readBack;
        finish(0, c, fromDisk);
        finish(1, c, readBack);
        if (c.changeFileBetween) {
            EXPECT_EQ(readBack.first, fromDisk.first) << "the reduced file";
            EXPECT_TRUE(readBack.second == fromDisk.second) << "the picture the worker holds";
        } else {
            const imaging::PixelArray& held = readBack.second;
            ASSERT_EQ(held.Width(), fromDisk.second.Width());
            ASSERT_EQ(held.Height(), fromDisk.second.Height());
            EXPECT_LE(imaging::test::WorstDifference(held, fromDisk.second), 4)
                << "the picture the worker holds";
            std::vector<std::uint8_t> encoded;
            ASSERT_TRUE(
                imaging::EncodeJpeg(held, std::atoi(c.quality), std::atoi(c.divisor), encoded));
            EXPECT_EQ(readBack.first, std::string(encoded.begin(), encoded.end()))
                << "the reduced file";
        }
        EXPECT_EQ(Info(target).width, c.width);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// The reduction pass of a halted run's picture: a stored picture that cannot be
// read is left as it is, not overwritten with the picture the worker last held.
TEST_F(JpegWindowTest, TheReductionPassLeavesAPictureItCannotReadAlone) {
    w.picTest.SetPicture(Quadrants(400, 200));
    w.cmdSaveStdPic_Click();
    w.cmdOpen_Click();  // the worker now holds this picture
    ASSERT_TRUE(w.cmdSave.isEnabled());

    const std::string damaged = "\xFF\xD8\xFF not a picture";
    Put(target, damaged);
    f2.Check22.SetValue(1);  // "Pixel Reduction"
    f2.Check15.SetValue(1);  // the run is halted: the short form reduces
    Reduction("14", "2");
    ui::FinishPictureShort(app);
    EXPECT_EQ(ReadBytes(target), damaged);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back(), "Failed to load the file '" + target.string());
}

}  // namespace
}  // namespace korva
