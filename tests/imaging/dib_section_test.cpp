/*
 * Checks how a 24-bit section sizes its memory, takes pixels in from a QImage and paints them out
 * onto another image or a picture box. Source pictures are generated from a colour function of the
 * position, and the results are compared with them pixel by pixel or byte by byte. Sections are
 * often created again on the same object, because a second Create or a failed one has to leave
 * nothing of the earlier picture behind.
 */
#include "imaging/dib_section.h"

#include <gtest/gtest.h>

#include "imaging/pictures.h"
#include "imaging/qt_pictures.h"
#include "ui/widgets/picture_box.h"

namespace korva::imaging {
namespace {

using test::MakeImage;
using test::Pattern;
using test::Rgb3;

// Counts rows from the top as QImage does, so the same x and row address a pixel in the section
// and in its source picture.
Rgb3 DibPixel(const cDIBSection& dib, int x, int row) {
    const test::Pixel p = test::PixelAt(dib.Pixels(), x, row);
    return {p[0], p[1], p[2]};
}

TEST(cDIBSection, ScanLinesArePaddedToFourBytes) {
    // Three bytes a pixel, rounded up to a multiple of 4: width 3 needs 9 bytes and gets 12, while
    // width 4 needs exactly 12 and gets no padding.
    const std::pair<int, int> widths[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    cDIBSection dib;
    for (auto [width, bytes] : widths) {
        ASSERT_TRUE(dib.Create(width, 2));
        EXPECT_EQ(dib.BytesPerScanLine(), bytes) << "width " << width;
    }
}

TEST(cDIBSection, CreateFillsTheHeaderAndAFailedCreateLeavesItEmpty) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(5, 3));
    BitmapInfoHeader expected;
    expected.biWidth = 5;
    expected.biHeight = 3;
    // 16 bytes a line times 3 lines; the spare line kept after the picture is not counted.
    expected.biSizeImage = 48;
    EXPECT_EQ(dib.Header(), expected);
    // These four come from the defaults of the header struct, so checking them here pins what the
    // comparison above relied on.
    EXPECT_EQ(expected.biSize, 40u);
    EXPECT_EQ(expected.biPlanes, 1);
    EXPECT_EQ(expected.biBitCount, 24);
    EXPECT_EQ(expected.biCompression, 0u);
    ASSERT_NE(dib.DIBSectionBitsPtr(), nullptr);

    // A good Create precedes each bad size, so the zeros afterwards prove a reset. The last size
    // would need 300,000 bytes a line, 30 billion in all, more than 32 bits can count.
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-1, 2}, {100000, 100000}}) {
        ASSERT_TRUE(dib.Create(5, 3));
        EXPECT_FALSE(dib.Create(w, h)) << w << " x " << h;
        EXPECT_EQ(dib.Width(), 0);
        EXPECT_EQ(dib.Height(), 0);
        EXPECT_EQ(dib.Header().biSizeImage, 0u);
    }
    ASSERT_TRUE(dib.Create(5, 3));
    dib.ClearUp();
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
}

TEST(cDIBSection, CreateFromPictureCopiesEveryPixel) {
    // The formats differ in byte order and in bytes per pixel, yet must all arrive as the same
    // colours.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGBX8888,
                                  QImage::Format_RGB888, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const QImage picture = MakeImage(6, 4, Pattern, format);
        cDIBSection dib;
        ASSERT_TRUE(dib.CreateFromPicture(picture));
        ASSERT_EQ(dib.Width(), 6);
        ASSERT_EQ(dib.Height(), 4);
        for (int row = 0; row < 4; ++row)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(DibPixel(dib, x, row), test::RgbAt(picture, x, row)) << x << ", " << row;
    }
    cDIBSection dib;
    EXPECT_FALSE(dib.CreateFromPicture(QImage()));
    EXPECT_EQ(dib.Width(), 0);
}

// Memory kept from a larger white picture: the pad bytes and the extra line
// come out zero, byte for byte as a fresh section of another format has them.
TEST(cDIBSection, CreateFromPictureOverOldMemoryLeavesNoOldBytes) {
    cDIBSection dib;
    QImage white(7, 6, QImage::Format_RGBX8888);
    white.fill(Qt::white);
    ASSERT_TRUE(dib.CreateFromPicture(white));
    // Five pixels take 15 of the 16 bytes in a line, so one pad byte per line could still hold
    // white.
    ASSERT_TRUE(dib.CreateFromPicture(MakeImage(5, 4, Pattern, QImage::Format_RGBX8888)));
    cDIBSection fresh;
    ASSERT_TRUE(fresh.CreateFromPicture(MakeImage(5, 4, Pattern, QImage::Format_RGB32)));
    EXPECT_TRUE(dib.Pixels() == fresh.Pixels());
}

TEST(cDIBSection, LoadPictureBltTakesThePartAtTheSourceOrigin) {
    const QImage picture = MakeImage(8, 6, Pattern);
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(4, 3));
    // Source origin (3, 2), two columns wide; the negative height sets no limit, so all three rows
    // of the section are filled.
    dib.LoadPictureBlt(picture, 3, 2, 2, -1);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x) {
            // Section pixel (1, 2) comes from picture pixel (4, 4); columns 2 and 3 lie outside
            // the requested width and are black.
            const Rgb3 expected = x < 2 ? test::RgbAt(picture, x + 3, row + 2) : Rgb3{0, 0, 0};
            EXPECT_EQ(DibPixel(dib, x, row), expected) << x << ", " << row;
        }
}

TEST(cDIBSection, PaintPictureCopiesUnscaledAndClipped) {
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(MakeImage(5, 4, Pattern)));
    struct Case {
        const char* name;
        int destLeft, destTop, width, height, srcLeft, srcTop;
    };
    const Case cases[] = {
        {"whole at the origin", 0, 0, -1, -1, 0, 0},
        {"whole, clipped at the right and bottom", 4, 3, -1, -1, 0, 0},
        {"part from a source offset", 1, 2, 2, 1, 3, 1},
        {"above and left of the target", -2, -1, -1, -1, 0, 0},
    };
    for (QImage::Format format :
         {QImage::Format_RGBX8888, QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", format " << format);
            QImage target(7, 5, format);
            target.fill(Qt::white);
            dib.PaintPicture(target, c.destLeft, c.destTop, c.width, c.height, c.srcLeft, c.srcTop);
            // A negative width or height stands for the full 5 by 4 section.
            const int w = c.width < 0 ? 5 : c.width, h = c.height < 0 ? 4 : c.height;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x) {
                    // Maps a target pixel back to the section: in the offset case target (2, 2)
                    // shows section pixel (4, 1), and with the origin at (-2, -1) target (0, 0)
                    // shows (2, 1).
                    const int sx = x - c.destLeft + c.srcLeft, sy = y - c.destTop + c.srcTop;
                    const bool inside = x >= c.destLeft && x < c.destLeft + w && y >= c.destTop &&
                                        y < c.destTop + h && sx < 5 && sy < 4;
                    const Rgb3 expected = inside ? DibPixel(dib, sx, sy) : Rgb3{255, 255, 255};
                    ASSERT_EQ(test::RgbAt(target, x, y), expected) << x << ", " << y;
                }
            // The paint has to write into the caller's image as it is, not swap it for a converted
            // one.
            EXPECT_EQ(target.format(), format);
        }
    }
}

TEST(cDIBSection, PaintPictureDrawsOnAPictureBoxSurface) {
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(MakeImage(3, 2, Pattern)));
    ui::PictureBox box(nullptr, "picTest", false);
    box.resize(6, 6);
    dib.PaintPicture(box.DrawingSurface(), 2, 3);
    // The first and last pixels of the 3 by 2 section, offset by (2, 3), fix both position and
    // scale.
    EXPECT_EQ(test::RgbAt(box.Image(), 2, 3), DibPixel(dib, 0, 0));
    EXPECT_EQ(test::RgbAt(box.Image(), 4, 4), DibPixel(dib, 2, 1));
    EXPECT_FALSE(box.HasPicture());
}

}  // namespace
}  // namespace korva::imaging
