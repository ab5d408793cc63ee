/*
 * Checks the byte layout of PixelArray and its conversion to and from top-down RGB and RGBA
 * buffers. Pictures come from MakePicture or a hand-filled buffer, go through StretchToTopDown and
 * FillFromTopDown, and are compared byte by byte or with the array's own equality. The layout
 * tests pin what the round trips build on: bottom-up lines, blue first, zeroed padding and one
 * extra line. The last test covers sizes that Create refuses. No state passes from one test to the
 * next.
 */
#include "imaging/pixel_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/pictures.h"
#include "imaging/top_down.h"

namespace korva::imaging {
namespace {

using test::MakePicture;
using test::Pixel;
using test::PixelAt;

TEST(PixelArrayTest, ScanLinesArePaddedToFourBytes) {
    struct Case {
        int width;
        int bytes;
    };
    // The widths take in each remainder modulo 4. Width 5 needs 15 bytes and one of padding,
    // giving 16, and the formula below agrees: 3 * 5 + 5 % 4 = 16. It works because 3w + w % 4
    // differs from 4w by a multiple of 4.
    for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(BytesPerScanLine(c.width), c.bytes);
        EXPECT_EQ(3 * c.width + c.width % 4, c.bytes);
        PixelArray p;
        ASSERT_TRUE(p.Create(c.width, 2));
        EXPECT_EQ(p.BytesPerScanLine(), c.bytes);
        EXPECT_EQ(p.ScanLine(0).size(), static_cast<std::size_t>(c.bytes));
        // Scan lines must lie next to each other in memory, with no gap beyond the padding.
        EXPECT_EQ(p.ScanLine(1).data() - p.ScanLine(0).data(), c.bytes);
    }
}

// A 5 × 3 picture read from a top-down RGB buffer lands bottom-up, blue first,
// with zero pad bytes and an extra zero scan line 3.
TEST(PixelArrayTest, TopDownRgbBecomesBottomUpBgr) {
    const int w = 5, h = 3;
    // The channel ranges do not overlap: red runs from 1 to 43, green from 100 to 104, blue from
    // 200 to 202. A swapped channel therefore shows, and no colour byte can pass for a zero pad
    // byte.
    auto color = [](int x, int row) { return Pixel{10 * x + row + 1, 100 + x, 200 + row}; };
    std::vector<std::uint8_t> rgb;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            for (int c : color(x, row)) rgb.push_back(static_cast<std::uint8_t>(c));

    PixelArray p;
    ASSERT_TRUE(FillFromTopDown(p, rgb.data(), w, h, 3 * w, RgbLayout::Rgb888));
    ASSERT_EQ(p.ScanLines(), 4);
    ASSERT_EQ(p.BytesPerScanLine(), 16);
    for (int line = 0; line < h; ++line) {
        const int row = h - 1 - line;  // scan line 0 is the bottom row
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(p(3 * x + 0, line), color(x, row)[2]);
            EXPECT_EQ(p(3 * x + 1, line), color(x, row)[1]);
            EXPECT_EQ(p(3 * x + 2, line), color(x, row)[0]);
        }
        EXPECT_EQ(p(15, line), 0) << "pad byte of line " << line;
    }
    for (int b = 0; b < 16; ++b) EXPECT_EQ(p(b, 3), 0) << "extra line byte " << b;
    // The storage is the packed DIB: element (0, 0) starts with the bottom-left pixel.
    const std::uint8_t* bits = p.DIBSectionBitsPtr();
    EXPECT_EQ(bits[0], color(0, 2)[2]);
    EXPECT_EQ(bits[16 + 2], color(0, 1)[0]);
}

TEST(PixelArrayTest, RoundTripsThroughBothTopDownLayouts) {
    const PixelArray p = MakePicture(7, 4, [](int x, int row) {
        return Pixel{x * 30, row * 60, 255 - x};
    });
    for (auto [layout, bpp] :
         {std::pair{RgbLayout::Rgb888, 3}, std::pair{RgbLayout::Rgba8888, 4}}) {
        SCOPED_TRACE(bpp);
        const std::ptrdiff_t stride = 7 * bpp + 5;  // rows of the buffer carry slack
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(stride * 4), 0x77);
        StretchToTopDown(p, buffer.data(), 7, 4, stride, layout);
        if (bpp == 4) {
            EXPECT_EQ(buffer[3], 255) << "alpha is opaque";
        }
        // Byte 21 or 28 is the first one past row 0, so it still holds the fill value unless the
        // writer runs over the row's end.
        EXPECT_EQ(buffer[7 * bpp], 0x77) << "slack after a row is left alone";
        PixelArray back;
        ASSERT_TRUE(FillFromTopDown(back, buffer.data(), 7, 4, stride, layout));
        EXPECT_EQ(back, p);
    }
}

// Pixels are converted four at a time with the rest one by one, and an array
// is refilled in memory that held other pixels: every width round-trips, and
// no byte of the earlier picture is left in a pad byte or the extra line.
TEST(PixelArrayTest, EveryWidthRoundTripsOverAnEarlierPicture) {
    // Widths 1 to 9 cover zero, one and two groups of four, with remainders from 0 to 3.
    for (int width = 1; width <= 9; ++width) {
        SCOPED_TRACE(width);
        const PixelArray p = MakePicture(width, 3, [](int x, int row) {
            return Pixel{17 * x + row, 255 - 9 * x, 3 * row + x};
        });
        const std::ptrdiff_t stride = 4 * width;
        std::vector<std::uint8_t> rgbx(static_cast<std::size_t>(stride * 3), 0x77);
        StretchToTopDown(p, rgbx.data(), width, 3, stride, RgbLayout::Rgba8888);
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* s = &rgbx[static_cast<std::size_t>(row * stride + 4 * x)];
                ASSERT_EQ((Pixel{s[0], s[1], s[2]}), PixelAt(p, x, row)) << x << "," << row;
                ASSERT_EQ(s[3], 255);
            }
        PixelArray back = MakePicture(12, 5, [](int, int) { return Pixel{0xEE, 0xEE, 0xEE}; });
        ASSERT_TRUE(FillFromTopDown(back, rgbx.data(), width, 3, stride, RgbLayout::Rgba8888));
        EXPECT_EQ(back, p) << "pixels, pad bytes and the extra line";
    }
}

TEST(PixelArrayTest, StretchDoublesEveryPixel) {
    const PixelArray p = MakePicture(100, 50, [](int x, int row) {
        return Pixel{x, row, (x + row) % 256};
    });
    std::vector<std::uint8_t> surface(200 * 100 * 3);
    StretchToTopDown(p, surface.data(), 200, 100, 600, RgbLayout::Rgb888);
    for (int row = 0; row < 100; ++row)
        for (int x = 0; x < 200; ++x) {
            const std::uint8_t* s = &surface[static_cast<std::size_t>(row * 600 + 3 * x)];
            // Halving with integer division maps output columns 0 and 1 to source column 0, and
            // 198 and 199 to column 99.
            ASSERT_EQ((Pixel{s[0], s[1], s[2]}), PixelAt(p, x / 2, row / 2))
                << "at " << x << "," << row;
        }
}

TEST(PixelArrayTest, SizesThatCannotBeHeldLeaveTheArrayEmpty) {
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{-1, 5}, Case{5, -1}, Case{100000, 100000}, Case{1 << 30, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Starting from a filled array shows that a refused Create also drops the old content.
        PixelArray p = test::Uniform(2, 2, {1, 2, 3});
        EXPECT_FALSE(p.Create(c.width, c.height));
        EXPECT_EQ(p, PixelArray());
    }
    PixelArray empty;
    // Zero width is a valid size, not a failure, and the height asked for is kept.
    EXPECT_TRUE(empty.Create(0, 3));
    EXPECT_EQ(empty.Height(), 3);
}

}  // namespace
}  // namespace korva::imaging
