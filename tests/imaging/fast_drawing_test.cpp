/*
 * Checks the transfer of pixels between a picture box and a packed byte array, in both directions.
 * Reading takes the box's picture, while writing stretches an array over the box's drawing
 * surface. The two meet when AutoRedraw is on: what was written then becomes the picture that the
 * next read returns. A write also lets waiting Qt events run before it returns.
 */
#include "ui/widgets/fast_drawing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "imaging/pictures.h"
#include "imaging/qt_pictures.h"
#include "ui/widgets/picture_box.h"

namespace korva::imaging {
namespace {

using test::MakeImage;
using test::Pattern;

// The test framework builds a new fixture for each test, so a size, picture or AutoRedraw setting
// does not carry over to the next one.
class FastDrawingTest : public testing::Test {
  protected:
    ui::FastDrawing fd;
    ui::PictureBox box{nullptr, "picMain", false};
};

// The read gives the packed bottom-up 24-bit DIB: blue, green, red; scan line 0
// the bottom row; lines padded with zeros to 4 bytes; one more, zero, line.
TEST_F(FastDrawingTest, ReadsThePictureInTheBottomUpBgrLayout) {
    struct Case {
        int width, height, extent;
        QImage::Format format;
    };
    const Case cases[] = {
        {1, 3, 4, QImage::Format_RGB32},     {2, 3, 8, QImage::Format_RGB888},
        {3, 3, 12, QImage::Format_ARGB32},   {4, 3, 12, QImage::Format_RGB32},
        {5, 3, 16, QImage::Format_Indexed8}, {5, 3, 16, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        const QImage image = MakeImage(c.width, c.height, Pattern, c.format);
        box.SetPicture(image);
        PixelArray data;
        data.Create(9, 9);  // whatever was there goes
        fd.GetImageData2D(box, data);
        EXPECT_EQ(fd.GetImageWidth(box), c.width);
        EXPECT_EQ(fd.GetImageHeight(box), c.height);
        ASSERT_EQ(data.BytesPerScanLine(), c.extent);
        // The array has one line more than the picture, and the loop below runs up to and
        // including it.
        ASSERT_EQ(data.ScanLines(), c.height + 1);
        for (int line = 0; line <= c.height; ++line)
            for (int i = 0; i < c.extent; ++i) {
                int expected = 0;
                // Bytes past the last pixel and the whole extra line keep the expected zero.
                if (line < c.height && i < 3 * c.width) {
                    const test::Rgb3 rgb = test::RgbAt(image, i / 3, c.height - 1 - line);
                    // Turns the byte position into a colour index: byte 4 belongs to pixel 1 and
                    // is its green, byte 5 its red.
                    expected = rgb[2 - i % 3];
                }
                ASSERT_EQ(data(i, line), expected) << "byte " << i << " of line " << line;
            }
    }
}

TEST_F(FastDrawingTest, ABoxWithoutPictureReadsAsAnEmptyArray) {
    PixelArray data;
    // Starts with a size, so the zeros below show that the read emptied the array.
    data.Create(4, 4);
    fd.GetImageData2D(box, data);
    EXPECT_EQ(data.Width(), 0);
    EXPECT_EQ(data.Height(), 0);
    EXPECT_EQ(fd.GetImageWidth(box), 0);
}

TEST_F(FastDrawingTest, WritingStretchesTheArrayOverTheWholeSurface) {
    // The largest values are 198 and 245, so the gradients fit in a byte without wrapping.
    const PixelArray data = test::MakePicture(100, 50, [](int x, int row) {
        return test::Pixel{x * 2, row * 5, 7};
    });
    box.resize(200, 100);
    fd.SetImageData2D(box, 100, 50, data);
    const QImage shown = box.Image();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // Each array pixel covers a 2 by 2 block, exactly and without blending: surface pixel
            // (5, 3) shows array pixel (2, 1), which is 4, 5, 7.
            const test::Pixel p = test::PixelAt(data, x / 2, y / 2);
            ASSERT_EQ(test::RgbAt(shown, x, y), (test::Rgb3{p[0], p[1], p[2]}))
                << "at " << x << ", " << y;
        }
    EXPECT_FALSE(box.HasPicture()) << "without AutoRedraw the picture stays as it was";
}

TEST_F(FastDrawingTest, WithAutoRedrawAFollowingReadSeesTheWrittenPixels) {
    box.SetAutoSize(true);
    box.SetAutoRedraw(true);
    box.SetPicture(MakeImage(7, 5, Pattern));
    PixelArray data;
    fd.GetImageData2D(box, data);
    // Inverts just the 21 colour bytes of each line. The 3 pad bytes and the extra line must stay
    // zero, since the next read returns zeros there and the arrays are compared whole.
    for (int line = 0; line < 5; ++line)
        for (int i = 0; i < 21; ++i) data(i, line) = static_cast<std::uint8_t>(255 - data(i, line));
    fd.SetImageData2D(box, 7, 5, data);

    PixelArray again;
    fd.GetImageData2D(box, again);
    EXPECT_EQ(again, data);
}

TEST_F(FastDrawingTest, AnArrayOfAnotherSizeThanGivenIsNotDrawn) {
    box.SetAutoRedraw(true);
    box.resize(20, 10);
    box.SetPicture(MakeImage(20, 10, Pattern));
    const QImage before = box.Image();
    const PixelArray data = test::Uniform(10, 5, {1, 2, 3});
    // One column too many, one row too many, and nothing at all, against an array of 10 by 5.
    // AutoRedraw is on, so a mistaken draw would also change the stored picture.
    for (auto [w, h] : {std::pair{11, 5}, {10, 6}, {0, 0}}) {
        fd.SetImageData2D(box, w, h, data);
        EXPECT_EQ(box.Image(), before);
        EXPECT_EQ(box.Picture(), before);
    }
}

TEST_F(FastDrawingTest, PendingEventsRunOnceTheArrayIsWritten) {
    box.resize(4, 4);
    bool ran = false;
    // A queued call waits for the event loop, and no loop runs here, so the flag can be set only
    // if the write processes events itself. Callers must therefore expect other handlers to run
    // during a write.
    QMetaObject::invokeMethod(
        &box, [&] { ran = true; }, Qt::QueuedConnection);
    fd.SetImageData2D(box, 2, 2, test::Uniform(2, 2, {9, 9, 9}));
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace korva::imaging
