#include "ui/shot_pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/atomic_file.h"
#include "imaging/bmp_file.h"
#include "imaging/qt_pictures.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {
namespace {

namespace fs = std::filesystem;
using imaging::PixelArray;
using imaging::RGB;
using imaging::test::MakeImage;
using imaging::test::Rgb3;
using korva::test::ReadBytes;

QImage Picture(int width, int height, int seed) {
    return MakeImage(width, height,
                     [seed](int x, int row) {
                         return Rgb3{255, (x * 40 + seed) & 0xFF, (row * 90 + seed) & 0xFF};
                     })
        .convertToFormat(QImage::Format_RGBX8888);
}

// A box whose painting becomes its picture, as the histogram window's is.
void Painted(PictureBox& box) {
    box.SetAutoSize(true);
    box.SetAutoRedraw(true);
}

TEST(ShotPictures, HotSpotsArePaintedIntoTheSameBoxAndBecomeItsPicture) {
    // Exposure luminances: white 255, green 180, red 56, blue 18.
    const Rgb3 pixels[] = {{255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 255}};
    struct Case {
        int threshold;
        std::array<bool, 4> painted;
    };
    const Case cases[] = {
        {18, {true, true, true, true}},      {56, {true, true, true, false}},
        {180, {true, true, false, false}},   {255, {true, false, false, false}},
        {256, {false, false, false, false}}, {350, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
        PictureBox box(nullptr, "picMain", false);
        Painted(box);
        box.SetPicture(MakeImage(4, 1, [&](int x, int) { return pixels[x]; }));
        ShotPictures shot;
        shot.PaintHotSpots(box, box, c.threshold, RGB(1, 2, 3));
        ASSERT_EQ(box.Picture().size(), QSize(4, 1));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(imaging::test::RgbAt(box.Picture(), x, 0),
                      (c.painted[x] ? Rgb3{1, 2, 3} : pixels[x]))
                << "pixel " << x;
    }
}

// The painted pixels are offered for a box only while it shows exactly them
// and they still hold them: once another picture has been converted, the box
// that shows the painting gets none; a picture converted for a file is the one
// counted next without a second conversion.
TEST(ShotPictures, PaintedPixelsAreOfferedOnlyWhileTheBoxShowsExactlyThem) {
    PictureBox painted(nullptr, "picMain", false), other(nullptr, "picOther", false);
    Painted(painted);
    painted.SetPicture(Picture(4, 2, 0));
    ShotPictures shot;
    EXPECT_EQ(shot.PaintedPixels(painted), nullptr) << "nothing painted yet";
    shot.PaintHotSpots(painted, painted, 200, RGB(1, 2, 3));
    ASSERT_NE(shot.PaintedPixels(painted), nullptr);
    EXPECT_EQ(shot.PaintedPixels(other), nullptr);

    // The same painted picture shown elsewhere is those pixels too; a copy
    // changed in one pixel is not.
    other.SetPicture(painted.Picture());
    EXPECT_NE(shot.PaintedPixels(other), nullptr);
    QImage changed = painted.Picture();
    changed.setPixel(0, 0, qRgb(7, 7, 7));
    other.SetPicture(changed);
    EXPECT_EQ(shot.PaintedPixels(other), nullptr);

    other.SetPicture(Picture(4, 2, 7));
    shot.PixelsOf(other);
    EXPECT_EQ(shot.PaintedPixels(painted), nullptr) << "the pixels now hold another picture";

    const QImage next = Picture(4, 2, 11);
    const PixelArray* pixels = shot.PixelsOf(next);
    ASSERT_NE(pixels, nullptr);
    other.SetPicture(next);
    EXPECT_EQ(&shot.PixelsOf(other), pixels);
    EXPECT_EQ(shot.PixelsOf(next), pixels);
    EXPECT_EQ(shot.PixelsOf(next.convertToFormat(QImage::Format_RGB32)), nullptr);
}

// A write behind reads the painted pixels on its own thread: whatever changes
// them next (another picture converted, the hot spots painted again) waits
// for it, so the file is the painting it was started with. The picture is
// large enough that the write is still going when the change comes.
TEST(ShotPictures, APendingWriteIsFinishedBeforeThePixelsChange) {
    TempDir dir;
    const fs::path dump4 = dir.path() / "Dump4.bmp";
    PictureBox box(nullptr, "picMain", false), shows(nullptr, "Image1", false);
    Painted(box);
    const std::function<void(ShotPictures&)> changes[] = {
        [](ShotPictures& shot) { shot.PixelsOf(Picture(2000, 1500, 5)); },
        [&](ShotPictures& shot) { shot.PaintHotSpots(box, box, 250, RGB(9, 9, 9)); },
        [&](ShotPictures& shot) {
            shows.SetPicture(Picture(2000, 1500, 9));
            shot.PixelsOf(shows);
        },
        [](ShotPictures& shot) { shot.KeepFor(4000, 3000); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(testing::Message() << "change " << i);
        ShotPictures shot;
        box.SetPicture(Picture(2000, 1500, 3));
        shot.PaintHotSpots(box, box, 200, RGB(1, 2, 3));
        const std::string expected(imaging::BmpFileBytes(box.Picture(), nullptr));
        ASSERT_TRUE(shot.WritePaintedBehind(box, dump4));
        changes[i](shot);
        std::string error;
        ASSERT_TRUE(shot.FinishWriting(&error)) << error;
        EXPECT_TRUE(ReadBytes(dump4) == expected) << "the file is the painting it was started with";
    }
}

// A painted picture written behind also as another scratch file's spare is
// put in that file's place only while a box still shows those very pixels,
// only for that file, and only once; refused, the file keeps what it held.
TEST(ShotPictures, ASparePreparedFromThePaintingIsPutInPlaceOnlyForThosePixels) {
    TempDir dir;
    const fs::path dump4 = dir.path() / "Dump4.bmp", dump2 = dir.path() / "Dump2.bmp";
    const QImage picture = Picture(5, 3, 0);
    PictureBox box(nullptr, "picMain", false), shows(nullptr, "Image1", false);
    Painted(box);

    struct Case {
        const char* name;
        std::function<void(ShotPictures&)> between;  // after the write behind
        const fs::path* target;
        bool placed;
    };
    const Case cases[] = {
        {"nothing changed", [](ShotPictures&) {}, &dump2, true},
        {"painted again",
         [&](ShotPictures& shot) { shot.PaintHotSpots(box, box, 250, RGB(9, 9, 9)); }, &dump2,
         false},
        {"another file", [](ShotPictures&) {}, &dump4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dump2, std::ios::binary) << "older picture";
        box.SetPicture(picture);
        ShotPictures shot;
        shot.PaintHotSpots(box, box, 200, RGB(1, 2, 3));
        shows.SetPicture(box.Picture());
        ASSERT_TRUE(shot.WritePaintedBehind(box, dump4, dump2));
        std::string error;
        ASSERT_TRUE(shot.FinishWriting(&error)) << error;
        c.between(shot);
        const std::string before = ReadBytes(*c.target);
        EXPECT_EQ(shot.PutPreparedInPlace(shows, *c.target), c.placed);
        if (c.placed) {
            EXPECT_EQ(ReadBytes(dump2), ReadBytes(dump4)) << "the painted picture's own file";
            EXPECT_FALSE(shot.PutPreparedInPlace(shows, dump2)) << "offered once";
        } else {
            EXPECT_EQ(ReadBytes(*c.target), before);
        }
    }
}

// Sized ahead for the body's pictures, the pixels hold no picture: nothing is
// offered as painted, and the first picture is converted as any other.
TEST(ShotPictures, PixelsKeptForASizeHoldNoPictureUntilOneIsConverted) {
    PictureBox box(nullptr, "picMain", false);
    Painted(box);
    box.SetPicture(Picture(6, 4, 1));
    ShotPictures shot;
    shot.PaintHotSpots(box, box, 200, RGB(1, 2, 3));
    shot.KeepFor(60, 40);
    EXPECT_EQ(shot.PaintedPixels(box), nullptr);
    const QImage next = Picture(6, 4, 2);
    const PixelArray* pixels = shot.PixelsOf(next);
    ASSERT_NE(pixels, nullptr);
    ShotPictures fresh;
    EXPECT_TRUE(*pixels == *fresh.PixelsOf(next));
}

// Readied for a size, the scratch bitmaps the finishing writes are there with
// their spares, so the first shots overwrite them in place; a file already
// there (a picture of this session) is left as it is, and a second call for
// the same size does nothing.
TEST(ShotPictures, ReadiedScratchFilesAreMadeOnlyWhereMissing) {
    TempDir dir;
    const fs::path dump2 = dir.path() / "Dump2.bmp", dump3 = dir.path() / "Dump3.bmp";
    std::ofstream(dump3, std::ios::binary) << "a picture of this session";
    ShotPictures shot;
    const fs::path files[] = {dump2, dump3};
    const PixelArray* black = shot.KeepFor(30, 20, files);
    ASSERT_NE(black, nullptr);
    const std::string blackFile(imaging::BmpFileBytes(MakeImage(30, 20,
                                                                [](int, int) {
                                                                    return Rgb3{0, 0, 0};
                                                                }),
                                                      nullptr));
    EXPECT_TRUE(ReadBytes(dump2) == blackFile);
    EXPECT_TRUE(ReadBytes(core::ScratchSpare(dump2)) == blackFile);
    EXPECT_EQ(ReadBytes(dump3), "a picture of this session");
    EXPECT_TRUE(ReadBytes(core::ScratchSpare(dump3)) == blackFile);

    fs::remove(core::ScratchSpare(dump2));
    EXPECT_EQ(shot.KeepFor(30, 20, files), nullptr);
    EXPECT_EQ(shot.KeepFor(20, 10, files), nullptr) << "grows only";
    EXPECT_FALSE(fs::exists(core::ScratchSpare(dump2)));
    EXPECT_NE(shot.KeepFor(40, 20, files), nullptr);
}

}  // namespace
}  // namespace korva::ui
