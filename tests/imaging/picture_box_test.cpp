/*
 * Checks the picture box by drawing on it and reading single pixels back with Point. Coordinates
 * for drawing follow the scale mode, so most tests switch to pixels before they draw. Expected
 * colours come from the source picture or from the two constants below.
 */
#include "ui/widgets/picture_box.h"

#include <gtest/gtest.h>

#include "imaging/qt_pictures.h"

namespace korva {
namespace {

using imaging::test::MakeImage;
using imaging::test::Pattern;
using imaging::test::Value;

// Red is in the lowest byte, so 0x0000FF is red and 0xFF0000 blue.
constexpr std::int32_t kBack = 0x808080, kInk = 0x0000FF;

class PictureBoxTest : public testing::Test {
  protected:
    PictureBoxTest() {
        box.resize(20, 10);
        box.SetBackColor(kBack);
        box.SetForeColor(kInk);
    }
    ui::PictureBox box{nullptr, "picH", false};
};

TEST_F(PictureBoxTest, DrawsInTwipsOrPixels) {
    // A pixel is 15 twips wide, so 20 pixels give 300.
    EXPECT_EQ(box.ScaleWidth(), 300);
    box.Line(30, 15, 150, 15);  // twips: pixels (2, 1) to (10, 1)
    box.SetScaleMode(ui::ScaleUnits::Pixel);
    EXPECT_EQ(box.ScaleWidth(), 20);
    EXPECT_EQ(box.ScaleHeight(), 10);
    // Drawn upwards with a colour of its own; both end points are included, so rows 3 to 8 turn
    // green.
    box.Line(4, 8, 4, 3, 0x00FF00);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(box.Point(x, 1), x >= 2 && x <= 10 ? kInk : kBack) << "x " << x;
    // Row 1 still shows the first line, which crosses column 4: changing the scale mode leaves
    // earlier drawing alone.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(box.Point(4, y), y >= 3 && y <= 8 ? 0x00FF00 : (y == 1 ? kInk : kBack)) << y;
    EXPECT_EQ(box.Point(20, 0), -1);
    EXPECT_EQ(box.Point(0, -1), -1);
}

TEST_F(PictureBoxTest, DrawingsStayUntilClsOrANewPicture) {
    box.SetScaleMode(ui::ScaleUnits::Pixel);
    box.SetPicture(MakeImage(5, 5, Pattern));
    // No colour is given, so the filled box takes the fore colour.
    box.Box(1, 1, 3, 3, std::nullopt, true);
    EXPECT_EQ(box.Point(2, 2), kInk);
    box.resize(30, 12);
    EXPECT_EQ(box.Point(2, 2), kInk) << "a resize keeps the drawing";
    // This pixel lies outside the old 20 by 10 area, so the resize must fill new space with the
    // back colour.
    EXPECT_EQ(box.Point(25, 11), kBack);
    // Clears the drawing but keeps the picture, which shows again.
    box.Cls();
    EXPECT_EQ(box.Point(2, 2), Value(imaging::test::RgbAt(box.Picture(), 2, 2)));
    box.Line(0, 0, 0, 4);
    box.SetPicture(MakeImage(5, 5, Pattern));
    EXPECT_EQ(box.Point(0, 2), Value(imaging::test::RgbAt(box.Picture(), 0, 2)));
}

TEST_F(PictureBoxTest, PaintPictureCopiesOrStretchesAPart) {
    box.SetScaleMode(ui::ScaleUnits::Pixel);
    const QImage source = MakeImage(6, 4, Pattern);
    // Without a target size, the 3 by 2 part starting at (2, 1) is copied at its own size, leaving
    // column 13 untouched.
    box.PaintPicture(source, 10, 2, std::nullopt, std::nullopt, 2, 1, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(box.Point(10 + x, 2 + y), Value(imaging::test::RgbAt(source, 2 + x, 1 + y)));
    EXPECT_EQ(box.Point(13, 2), kBack);
    box.PaintPicture(source, 0, 0, 12, 8);  // doubled
    // Halving the target position gives the source pixel: (11, 7) comes from (5, 3), unblended.
    EXPECT_EQ(box.Point(11, 7), Value(imaging::test::RgbAt(source, 5, 3)));
    EXPECT_EQ(box.Point(1, 1), Value(imaging::test::RgbAt(source, 0, 0)));
}

TEST_F(PictureBoxTest, AutoSizeFitsTheBoxToThePicture) {
    box.SetAutoSize(true);
    box.SetPicture(MakeImage(33, 7, Pattern));
    // The box grows in width and shrinks in height, from 20 by 10.
    EXPECT_EQ(box.size(), QSize(33, 7));
    EXPECT_EQ(box.Image(), box.Picture());
}

TEST_F(PictureBoxTest, AStretchedPictureFillsTheBox) {
    ui::PictureBox frame(nullptr, "Image1");
    frame.resize(40, 20);
    frame.SetPicture(MakeImage(4, 2, [](int x, int) {
        return x < 2 ? imaging::test::Rgb3{255, 0, 0} : imaging::test::Rgb3{0, 0, 255};
    }));
    frame.SetScaleMode(ui::ScaleUnits::Pixel);
    // Tenfold stretching puts the colour edge at x = 20; both samples stay well away from it,
    // where smoothing could mix the colours.
    EXPECT_EQ(frame.Point(2, 10), 0x0000FF);
    EXPECT_EQ(frame.Point(37, 10), 0xFF0000);
}

}  // namespace
}  // namespace korva
