/*
 * Counts the colours of one box's picture and draws them as a bar chart and a colour gradient in
 * two other boxes, then reads pixels back to check them. The counts stay inside the HistogramBoxes
 * object, so GenerateHistogram has to run before DrawHistogram. Chart boxes start out in a known
 * grey, which lets a pixel nothing was drawn on be told from a drawn one.
 */
#include "ui/widgets/histogram_boxes.h"

#include <gtest/gtest.h>

#include "imaging/qt_pictures.h"
#include "ui/shot_pictures.h"
#include "ui/widgets/picture_box.h"

namespace korva::imaging {
namespace {

using test::MakeImage;
using test::Rgb3;
using ui::HistogramBoxes;
using ui::PictureBox;
using ui::ScaleUnits;
using ui::ShotPictures;

constexpr Rgb kBack = RGB(200, 200, 200);

PictureBox& PixelBox(PictureBox& box, int width, int height) {
    box.SetScaleMode(ScaleUnits::Pixel);
    box.SetBackColor(kBack);
    box.resize(width, height);
    return box;
}

TEST(HistogramBoxes, CountsTheChannelsOfTheBoxsPicture) {
    PictureBox box(nullptr, "picMain", false);
    // The pixels differ by one blue level only: red and green each gather 2 on one level, blue
    // splits 1 and 1. Luminance is 60\3 and 61\3, both 20.
    const Rgb3 pixels[] = {{10, 20, 30}, {10, 20, 31}};
    box.SetPicture(MakeImage(2, 1, [&](int x, int) { return pixels[x]; }));
    ShotPictures shot;
    HistogramBoxes h(shot);
    h.GenerateHistogram(box);
    EXPECT_EQ(h.engine().CountAt(kKindRed, 10), 2.0f);
    EXPECT_EQ(h.engine().CountAt(kKindGreen, 20), 2.0f);
    EXPECT_EQ(h.engine().CountAt(kKindBlue, 30), 1.0f);
    EXPECT_EQ(h.engine().CountAt(kKindBlue, 31), 1.0f);
    EXPECT_EQ(h.engine().CountAt(kKindLuminance, 20), 2.0f);
    EXPECT_EQ(h.getTotalPixels(box), 2);
}

TEST(HistogramBoxes, SolidBarsOfASingleLevelGiveOneFullColumn) {
    PictureBox source(nullptr, "picMain", false);
    source.SetPicture(MakeImage(3, 2, [](int, int) { return Rgb3{100, 40, 40}; }));
    PictureBox chart(nullptr, "picH"), gradient(nullptr, "picGradient");
    PixelBox(chart, 256, 102);  // Hc = 100
    PixelBox(gradient, 256, 8);
    ShotPictures shot;
    HistogramBoxes h(shot);
    h.GenerateHistogram(source);
    h.DrawHistogram(chart, gradient, kKindRed, kMethodBars, false);

    const Rgb red = RGB(255, 0, 0);
    for (int y : {0, 50, 100}) EXPECT_EQ(chart.Point(100, y), red) << "level 100, y " << y;
    // An empty level still gets a bar of no length, from y 100 to y 100, so its bottom pixel is
    // red and the one above keeps the back colour.
    for (int x : {0, 99, 101, 255}) {
        EXPECT_EQ(chart.Point(x, 100), red) << "empty level " << x << " keeps its foot";
        EXPECT_EQ(chart.Point(x, 99), kBack) << "empty level " << x;
    }
    EXPECT_EQ(gradient.Point(0, 4), RGB(0, 0, 0));
    EXPECT_EQ(ExtractG(gradient.Point(200, 4)), 0);
    EXPECT_GT(ExtractR(gradient.Point(200, 4)), 190);
}

TEST(HistogramBoxes, OverlayKeepsTheEarlierChart) {
    PictureBox source(nullptr, "picMain", false);
    source.SetPicture(MakeImage(1, 1, [](int, int) { return Rgb3{10, 200, 0}; }));
    ShotPictures shot;
    HistogramBoxes h(shot);
    h.GenerateHistogram(source);
    for (bool overlay : {true, false}) {
        SCOPED_TRACE(overlay ? "overlay" : "no overlay");
        PictureBox chart(nullptr, "picH"), gradient(nullptr, "picGradient");
        PixelBox(chart, 256, 52);
        PixelBox(gradient, 256, 4);
        h.DrawHistogram(chart, gradient, kKindRed, kMethodBars, false);
        h.DrawHistogram(chart, gradient, kKindGreen, kMethodBars, overlay);
        EXPECT_EQ(chart.Point(200, 0), RGB(0, 255, 0));
        // Both bars are full height, red at level 10 and green at 200. Without overlay the second
        // draw clears the box first, so the red bar is gone.
        EXPECT_EQ(chart.Point(10, 0), overlay ? RGB(255, 0, 0) : kBack);
    }
}

TEST(HistogramBoxes, TheGradientRunsOneColumnPerPixel) {
    PictureBox box(nullptr, "picGradient");
    PixelBox(box, 100, 6);
    HistogramBoxes::DrawGradient(box, RGB(0, 0, 0), RGB(255, 0, 0));
    // The step is 255 / 100 = 2.55, held as a float just under that: 50 steps end just below 127.5
    // and give 127, not 128.
    const std::pair<int, int> reds[] = {{0, 0}, {1, 3}, {2, 5}, {3, 8}, {50, 127}, {99, 252}};
    for (auto [x, r] : reds)
        for (int y : {0, 5}) EXPECT_EQ(box.Point(x, y), RGB(r, 0, 0)) << "column " << x;
}

TEST(HistogramBoxes, AnEmptyPictureDrawsOnlyTheGradient) {
    PictureBox source(nullptr, "picMain", false);
    PictureBox chart(nullptr, "picH"), gradient(nullptr, "picGradient");
    PixelBox(chart, 256, 52);
    PixelBox(gradient, 256, 4);
    ShotPictures shot;
    HistogramBoxes h(shot);
    h.GenerateHistogram(source);
    h.DrawHistogram(chart, gradient, kKindLuminance, kMethodLines, false);
    // QImage compares format as well as pixels, so the blank image needs the format the box uses.
    QImage blank(256, 52, QImage::Format_RGBX8888);
    blank.fill(QColor(200, 200, 200));
    EXPECT_EQ(chart.Image(), blank);
    // White belongs to column 256, one past the box; column 255 gets 255 · 255 / 256, about 254.
    EXPECT_EQ(gradient.Point(255, 0), RGB(254, 254, 254));
    EXPECT_EQ(h.getTotalPixels(source), 0);
}

}  // namespace
}  // namespace korva::imaging
