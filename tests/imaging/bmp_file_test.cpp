/*
 * Checks how pictures are written to and read from bitmap files, and how a picture box loads them.
 * Most tests save a generated pattern into a temporary folder, then compare the file's bytes or
 * the pixels read back with a second route to the same result, such as the DIB section's memory or
 * Qt's own reader. Saves are made both directly and through a writer that works behind the caller.
 * The failure tests check that a refused save or load leaves the earlier file or picture as it
 * was.
 */
#include "imaging/bmp_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "imaging/dib_section.h"
#include "imaging/qt_pictures.h"
#include "imaging/shown_picture.h"
#include "support/file_bytes.h"
#include "support/qt_reader_limit.h"
#include "support/temp_dir.h"
#include "ui/widgets/picture_box.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;
using korva::test::ReadBytes;
using test::MakeImage;
using test::Pattern;
using test::Rgb3;

// Replaces whatever the file held. The stream is a temporary, so the file is closed before Put
// returns and can be read at once.
void Put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Starts at the highest byte and shifts down to the lowest: the bytes 66 00 00 00 in hex give 102.
// The cast to an unsigned byte keeps values from 0x80 up from being sign-extended. The caller must
// leave four bytes from the offset on.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// Gives names without their folder, in a set, so the order of the directory listing does not
// matter and a stray leftover file makes a comparison fail.
std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

class BmpFileTest : public testing::Test {
  protected:
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    fs::path dump = dir.path() / "Dump2.bmp";
};

TEST_F(BmpFileTest, SavesA24BitBottomUpBitmap) {
    const QImage picture = MakeImage(5, 3, Pattern);
    std::string error;
    ASSERT_TRUE(SavePicture(picture, dump, &error)) << error;
    const std::string bytes = ReadBytes(dump);
    // A line of 5 pixels takes 15 bytes and is padded to 16. Three lines make 48, and with the 54
    // bytes of headers the file has 102.
    ASSERT_EQ(bytes.size(), 54u + 16 * 3);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bytes, 2), 102u);             // file size
    EXPECT_EQ(Le32(bytes, 10), 54u);             // pixels start
    EXPECT_EQ(Le32(bytes, 14), 40u);             // header size
    EXPECT_EQ(Le32(bytes, 18), 5u);              // width
    EXPECT_EQ(Le32(bytes, 22), 3u);              // height, positive: bottom-up
    // Two 16-bit fields read as one number: the planes are in the low half, the bits per pixel in
    // the high half.
    EXPECT_EQ(Le32(bytes, 26), 24u << 16 | 1u);  // one plane, 24 bits
    EXPECT_EQ(Le32(bytes, 30), 0u);              // uncompressed
    EXPECT_EQ(Le32(bytes, 34), 48u);             // image size

    // The pixels are the DIB section's memory, byte for byte.
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(picture));
    EXPECT_EQ(bytes.substr(54), std::string(reinterpret_cast<const char*>(dib.DIBSectionBitsPtr()),
                                            dib.Header().biSizeImage));
}

TEST_F(BmpFileTest, ASavedPictureLoadsBackUnchanged) {
    // Twice, so the second save goes through the buffer the first one left.
    for (const QImage& picture : {MakeImage(13, 7, Pattern), MakeImage(6, 2, Pattern)}) {
        std::string error;
        ASSERT_TRUE(SavePicture(picture, dump, &error)) << error;
        ui::PictureBox box(nullptr, "Image2");
        ASSERT_TRUE(box.LoadPicture(dump.string()));
        // QImage's comparison also looks at the format, so the expected picture is converted to
        // the one the box holds.
        EXPECT_EQ(box.Picture(), picture.convertToFormat(QImage::Format_RGBX8888));
    }
    // Both saves went to one name, so any other entry would be a working file left behind.
    EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Dump2.bmp"});
}

// The program reads its own kind of bitmap itself (no allocation limit of Qt's
// reader applies), bottom-up or top-down, to exactly Qt's pixels; a file of
// another kind (a palette, one cut short) is left to Qt's reader.
TEST_F(BmpFileTest, BitmapsOfTheProgramsKindAreReadWithoutQtsReader) {
    const QImage picture = MakeImage(301, 203, Pattern);  // padded lines
    std::string error;
    ASSERT_TRUE(SavePicture(picture, dump, &error)) << error;
    const std::string bottomUp = ReadBytes(dump);
    // The same picture stored top first, as a negative height says.
    std::string topDown = bottomUp.substr(0, 54);
    const std::int32_t negative = -203;
    // The height is the four-byte field at offset 22, the same one the save test reads.
    std::memcpy(topDown.data() + 22, &negative, 4);
    // 301 pixels take 903 bytes, padded up to a multiple of four: 904.
    const std::size_t line = (301 * 3 + 3) / 4 * 4;
    for (int row = 202; row >= 0; --row) topDown += bottomUp.substr(54 + row * line, line);
    const fs::path topDownFile = dir.path() / "top-down.bmp";
    Put(topDownFile, topDown);
    const fs::path cut = dir.path() / "cut.bmp";
    // One missing byte at the end is enough for ReadBmpPicture to turn the file down.
    Put(cut, bottomUp.substr(0, bottomUp.size() - 1));
    const fs::path palette = dir.path() / "palette.bmp";
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_Indexed8)
                    .save(QString::fromStdString(palette.string()), "BMP"));

    const korva::test::QtReaderLimit unlimited(0);  // what Qt's reader gives
    const QImage expected = picture.convertToFormat(QImage::Format_RGBX8888);
    for (const fs::path& file : {dump, topDownFile}) {
        SCOPED_TRACE(file.filename().string());
        const QImage qt(QString::fromStdString(file.string()));
        EXPECT_EQ(qt.convertToFormat(QImage::Format_RGBX8888), expected);
        EXPECT_EQ(ReadBmpPicture(file), expected);
    }
    for (const fs::path& file : {cut, palette}) {
        SCOPED_TRACE(file.filename().string());
        // A null image is the sign that the file is not of the program's kind.
        EXPECT_TRUE(ReadBmpPicture(file).isNull());
    }
    EXPECT_EQ(ReadShownPicture(topDownFile), expected);
    QImage fromQt = ReadShownPicture(palette);
    ASSERT_FALSE(fromQt.isNull());
    // Compared with Qt's reading of the file and not with the pattern, because the conversion to a
    // palette can change colours.
    EXPECT_EQ(
        fromQt.convertToFormat(QImage::Format_RGBX8888),
        QImage(QString::fromStdString(palette.string())).convertToFormat(QImage::Format_RGBX8888));
}

// A picture already in the pixel layout is written as it stands: the same
// file, byte for byte, as the picture itself gives, whatever its padding.
TEST_F(BmpFileTest, PixelsInTheLayoutMakeTheSameFile) {
    const fs::path fromPixels = dir.path() / "Dump4.bmp";
    // Widths 1 to 5 need 1, 2, 3, 0 and 1 bytes of padding per line, so each possible amount
    // occurs.
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        const QImage picture = MakeImage(width, 3, Pattern);
        cDIBSection dib;
        ASSERT_TRUE(dib.CreateFromPicture(picture));
        std::string error;
        ASSERT_TRUE(SavePicture(picture, dump, &error, core::Durability::Scratch)) << error;
        ASSERT_TRUE(SavePicture(dib.Pixels(), fromPixels, &error, core::Durability::Scratch))
            << error;
        EXPECT_EQ(ReadBytes(fromPixels), ReadBytes(dump));
    }
    Put(fromPixels, "old picture");
    std::string error;
    // An empty pixel array is refused with a message, and the refusal must come without harm to
    // the file already there.
    EXPECT_FALSE(SavePicture(PixelArray(), fromPixels, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(fromPixels), "old picture");
}

// A write behind the caller makes the file SavePicture makes, and tells the
// first failure since the last Finish, naming its file.
TEST_F(BmpFileTest, AWriteBehindMakesTheSameFileAndTellsItsFailure) {
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(MakeImage(7, 5, Pattern)));
    const fs::path expected = dir.path() / "expected.bmp";
    std::string error;
    ASSERT_TRUE(SavePicture(dib.Pixels(), expected, &error, core::Durability::Scratch)) << error;

    BehindWriter writer;
    EXPECT_TRUE(writer.Finish(&error)) << "nothing started";
    writer.Start(dib.Pixels(), dump);
    EXPECT_TRUE(writer.Pending());
    EXPECT_TRUE(writer.Finish(&error)) << error;
    EXPECT_FALSE(writer.Pending());
    EXPECT_EQ(ReadBytes(dump), ReadBytes(expected));

    const fs::path nowhere = dir.path() / "gone" / "Dump4.bmp";
    // The folder "gone" is never created, so this write has to fail.
    writer.Start(dib.Pixels(), nowhere);
    writer.Wait();  // kept for Finish, not lost to the next write
    writer.Start(dib.Pixels(), dump);
    error.clear();
    // The second write succeeded, yet Finish reports the failure before it. Clearing the text
    // first makes sure that the path found in it comes from this call.
    EXPECT_FALSE(writer.Finish(&error));
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(dump), ReadBytes(expected)) << "the later write still made its file";
    // Reporting a failure also clears it, so the next Finish succeeds again.
    EXPECT_TRUE(writer.Finish(&error)) << "told once";

    // Let go while writing: the write is finished first, not cut off.
    fs::remove(dump);
    {
        // The file was removed just above, so finding it after the block shows that the destructor
        // let this write complete.
        BehindWriter going;
        going.Start(dib.Pixels(), dump);
    }
    EXPECT_EQ(ReadBytes(dump), ReadBytes(expected));
}

TEST_F(BmpFileTest, AFailedSaveKeepsTheOldFile) {
    // The save runs between arrange and restore, which set up the failure and take it away again.
    struct Case {
        const char* name;
        QImage picture;
        std::function<void()> arrange, restore;
    };
    struct rlimit limit {};
    // Read before the cases are built, since their lambdas lower a copy of this limit and later
    // put the original back.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const Case cases[] = {
        {"no picture", QImage(), [] {}, [] {}},
        {"the disk refuses the bytes midway", MakeImage(40, 30, Pattern),
         [&] {
             ::signal(SIGXFSZ, SIG_IGN);
             // With SIGXFSZ ignored, a write past the limit returns an error; by default the
             // signal would end the test program.
             struct rlimit small = limit;
             // Only the soft limit is lowered, so the process may raise it again. 100 bytes cover
             // the headers but not the picture, which needs 54 + 120 * 30 = 3654.
             small.rlim_cur = 100;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &limit);
             ::signal(SIGXFSZ, SIG_DFL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(dump, "old picture");
        std::string error;
        c.arrange();
        const bool saved = SavePicture(c.picture, dump, &error);
        // Comes before the checks, so that neither a failing check nor its output runs under the
        // lowered limit.
        c.restore();
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadBytes(dump), "old picture");
        EXPECT_EQ(Listing(dir.path()), std::set<fs::path>{"Dump2.bmp"});
    }
}

// The formats the windows load: BMP, JPEG, GIF and icons. Transparent parts
// show the box's back colour.
TEST_F(BmpFileTest, PictureBoxesLoadBmpJpegGifAndIcons) {
    const Rgb3 back{10, 20, 30};
    // Uses EXPECT_TRUE because the lambda returns a value, and the ASSERT macros only work in
    // functions returning void.
    auto written = [&](const char* name, const char* format, const QImage& image) {
        const fs::path file = dir.path() / name;
        QImageWriter writer(QString::fromStdString(file.string()), format);
        writer.setQuality(100);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return file;
    };
    auto bytes = [&](const char* name, const std::string& content) {
        Put(dir.path() / name, content);
        return dir.path() / name;
    };
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 255, 255));
    // Clears the leftmost column, so the top-left pixel must show the back colour and the
    // top-right one the blue.
    for (int y = 0; y < 16; ++y) icon.setPixel(0, y, qRgba(0, 0, 0, 0));
    // 1 × 1 GIFs: colour 0 of the palette, once opaque red, once transparent.
    const std::string gifRed(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    // The length is passed because the data contains zero bytes, where a plain C string would end.
    // The extra block adds 8 bytes to the 35 of the red one.
    const std::string gifClear(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
        "!\xf9\x04\x01\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        43);

    struct Case {
        const char* name;
        fs::path file;
        QSize size;
        Rgb3 left, right;  // top-left and top-right pixel
    };
    // The colours change at x = 8, well away from the pixels compared at x = 0 and x = 15, so
    // blurring by JPEG at the edge hardly reaches them.
    const QImage stripes = MakeImage(16, 8, [](int x, int) {
        return x < 8 ? Rgb3{250, 0, 0} : Rgb3{0, 250, 0};
    });
    const Case cases[] = {
        {"BMP", written("a.bmp", "bmp", stripes), {16, 8}, {250, 0, 0}, {0, 250, 0}},
        {"JPEG", written("a.jpg", "jpeg", stripes), {16, 8}, {250, 0, 0}, {0, 250, 0}},
        {"GIF", bytes("a.gif", gifRed), {1, 1}, {255, 0, 0}, {255, 0, 0}},
        {"transparent GIF", bytes("b.gif", gifClear), {1, 1}, back, back},
        {"icon", written("a.ico", "ico", icon), {16, 16}, back, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::PictureBox box(nullptr, "Image1", false);
        box.SetBackColor(test::Value(back));
        ASSERT_TRUE(box.LoadPicture(c.file.string()));
        ASSERT_EQ(box.Picture().size(), c.size);
        const Rgb3 left = test::RgbAt(box.Picture(), 0, 0);
        const Rgb3 right = test::RgbAt(box.Picture(), c.size.width() - 1, 0);
        for (int i = 0; i < 3; ++i) {
            // The tolerance of 8 per channel is there for JPEG, which does not keep exact values.
            EXPECT_NEAR(left[i], c.left[i], 8) << "channel " << i;
            EXPECT_NEAR(right[i], c.right[i], 8) << "channel " << i;
        }
        EXPECT_EQ(box.FileName(), c.file.string());
    }
}

TEST_F(BmpFileTest, AFileThatIsNoPictureLeavesTheOldPicture) {
    ui::PictureBox box(nullptr, "Image1");
    const QImage picture = MakeImage(3, 3, Pattern);
    box.SetPicture(picture);
    Put(dir.path() / "bad.jpg", "not a picture");
    // One file exists but cannot be decoded, the other does not exist; both must return false and
    // keep the picture set above.
    for (const fs::path& file : {dir.path() / "bad.jpg", dir.path() / "missing.bmp"}) {
        EXPECT_FALSE(box.LoadPicture(file.string()));
        EXPECT_EQ(box.Picture(), picture.convertToFormat(QImage::Format_RGBX8888));
    }
}

}  // namespace
}  // namespace korva::imaging
