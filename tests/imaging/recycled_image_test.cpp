#include "imaging/recycled_image.h"

#include <gtest/gtest.h>

namespace korva::imaging {
namespace {

// A block is handed on only once every copy of its picture is gone, and a
// picture made in a handed-on block is a picture of its own.
TEST(RecycledImageTest, MemoryIsReusedOnlyOnceThePictureIsGone) {
    QImage first = RecycledImage(640, 480, QImage::Format_RGBX8888);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(640, 480));
    first.fill(Qt::red);
    const uchar* memory = first.constBits();
    QImage shown = first;  // a view keeps the picture
    first = QImage();

    QImage second = RecycledImage(640, 480, QImage::Format_RGBX8888);
    EXPECT_NE(second.constBits(), memory) << "the shown picture's memory was handed on";
    second.fill(Qt::blue);
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));

    shown = QImage();
    QImage third = RecycledImage(640, 480, QImage::Format_RGBX8888);
    EXPECT_EQ(third.constBits(), memory) << "the block came back for reuse";
    // Writing to it writes to it alone; it is not tied to the second picture.
    third.fill(Qt::green);
    EXPECT_EQ(second.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(third.pixelColor(639, 479), QColor(Qt::green));

    EXPECT_TRUE(RecycledImage(0, 480, QImage::Format_RGBX8888).isNull());
}

}  // namespace
}  // namespace korva::imaging
