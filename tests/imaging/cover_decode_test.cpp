// Pictures decoded small enough to hold many: the scale chosen, and the memory
// a caller hands in being used rather than replaced.

#include "imaging/cover_decode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <vector>

namespace korva::imaging {
namespace {

std::vector<std::uint8_t> jpegOf(QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    return {bytes.begin(), bytes.end()};
}

TEST(CoverDecode, SmallestScaleThatStillCoversTheView) {
    struct Case {
        QSize picture, view;
        CoverScale want;
    } cases[] = {
        {{6000, 4000}, {1620, 1080}, {3, 8}},  // 2250 × 1500
        {{6000, 4000}, {750, 500}, {1, 8}},    // exactly covered at 1/8
        {{6000, 4000}, {751, 500}, {2, 8}},    // one pixel more needs the next scale
        {{800, 600}, {1920, 1080}, {1, 1}},    // never enlarged
    };
    for (const Case& c : cases) {
        const CoverScale got = ScaleToCover(c.picture, c.view);
        // Scales are compared as fractions: the codec may list 3/8 as 3/8 or 6/16.
        EXPECT_EQ(got.num * c.want.denom, c.want.num * got.denom)
            << c.picture.width() << "x" << c.picture.height() << " for " << c.view.width() << "x"
            << c.view.height() << ": " << got.num << "/" << got.denom;
    }
}

TEST(CoverDecode, DecodesIntoTheMemoryHandedInOnlyWhenItFitsAndIsItsOwn) {
    const std::vector<std::uint8_t> jpeg = jpegOf({320, 240}, QColor(200, 40, 90));
    const QSize view(80, 60);  // covered at 1/4: 80 × 60
    std::string error;

    QImage fits(80, 60, QImage::Format_RGB888);
    const uchar* memory = fits.constBits();
    ASSERT_TRUE(DecodeJpegToCover(jpeg, view, fits, &error)) << error;
    EXPECT_EQ(fits.constBits(), memory);
    EXPECT_NEAR(QColor(fits.pixel(40, 30)).red(), 200, 3);

    // Memory shared with another picture is not written: that picture stays.
    QImage shared(80, 60, QImage::Format_RGB888);
    shared.fill(Qt::black);
    QImage other = shared;
    ASSERT_TRUE(DecodeJpegToCover(jpeg, view, shared, &error)) << error;
    EXPECT_NE(shared.constBits(), other.constBits());
    EXPECT_EQ(QColor(other.pixel(40, 30)), QColor(Qt::black));

    // The wrong size is replaced by a picture of the right one.
    QImage small(10, 10, QImage::Format_RGB888);
    ASSERT_TRUE(DecodeJpegToCover(jpeg, view, small, &error)) << error;
    EXPECT_EQ(small.size(), QSize(80, 60));

    // A picture that cannot be read leaves nothing half-decoded behind.
    std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + 40);
    QImage kept(80, 60, QImage::Format_RGB888);
    EXPECT_FALSE(DecodeJpegToCover(cut, view, kept, &error));
    EXPECT_TRUE(kept.isNull());
    EXPECT_FALSE(error.empty());
}

TEST(CoverDecode, AFrameInLargePageMemoryBehavesAsAnyPicture) {
    for (const QSize size : {QSize(2250, 1500), QSize(7, 3), QSize(2251, 1001)}) {
        QImage frame = NewFrame(size);
        ASSERT_EQ(frame.size(), size);
        ASSERT_EQ(frame.format(), QImage::Format_RGB888);
        EXPECT_GE(frame.bytesPerLine(), size.width() * 3);
        EXPECT_EQ(frame.bytesPerLine() % 4, 0);
        frame.fill(Qt::black);
        frame.setPixel(size.width() - 1, size.height() - 1, qRgb(10, 20, 30));
        QImage copy = frame;
        copy.setPixel(0, 0, qRgb(200, 0, 0));  // the copy detaches; the frame stays
        EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(copy.pixel(size.width() - 1, size.height() - 1), qRgb(10, 20, 30));
    }
}

}  // namespace
}  // namespace korva::imaging
