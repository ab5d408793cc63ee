#include "ui/widgets/histogram_boxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/bmp_file.h"
#include "imaging/qt_pictures.h"
#include "support/temp_dir.h"
#include "ui/widgets/picture_box.h"

namespace korva::imaging {
namespace {

using test::MakeImage;
using test::Rgb3;

constexpr Rgb kBack = RGB(200, 200, 200);

ui::PictureBox& PixelBox(ui::PictureBox& box, int width, int height) {
    box.SetScaleMode(ui::ScaleUnits::Pixel);
    box.SetBackColor(kBack);
    box.resize(width, height);
    return box;
}

TEST(HistogramBoxes, CountsTheChannelsOfTheBoxsPicture) {
    ui::PictureBox box(nullptr, "picMain", false);
    const Rgb3 pixels[] = {{10, 20, 30}, {10, 20, 31}};
    box.SetPicture(MakeImage(2, 1, [&](int x, int) { return pixels[x]; }));
    ui::HistogramBoxes h;
    h.GenerateHistogram(box);
    EXPECT_EQ(h.engine().CountAt(kKindRed, 10), 2.0f);
    EXPECT_EQ(h.engine().CountAt(kKindGreen, 20), 2.0f);
    EXPECT_EQ(h.engine().CountAt(kKindBlue, 30), 1.0f);
    EXPECT_EQ(h.engine().CountAt(kKindBlue, 31), 1.0f);
    EXPECT_EQ(h.engine().CountAt(kKindLuminance, 20), 2.0f);
    EXPECT_EQ(h.getTotalPixels(box), 2);
}

TEST(HistogramBoxes, HotSpotsArePaintedIntoTheSameBoxAndBecomeItsPicture) {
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
    const Rgb paint = RGB(1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
        ui::PictureBox box(nullptr, "picMain", false);
        box.SetAutoSize(true);
        box.SetAutoRedraw(true);
        box.SetPicture(MakeImage(4, 1, [&](int x, int) { return pixels[x]; }));
        ui::HistogramBoxes h;
        h.markOverExposure(box, box, c.threshold, paint);
        ASSERT_EQ(box.Picture().size(), QSize(4, 1));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(test::RgbAt(box.Picture(), x, 0), (c.painted[x] ? Rgb3{1, 2, 3} : pixels[x]))
                << "pixel " << x;
    }
}

// The painted pixels are handed out for a box only while the engine still
// holds them: once another picture has been converted, the box that shows
// the painting gets none, and a picture converted for a file is the one
// counted next without a second conversion.
TEST(HistogramBoxes, KeptPixelsBelongToThePictureTheyWereMadeOf) {
    const auto picture = [](int seed) {
        return MakeImage(4, 2,
                         [seed](int x, int row) {
                             return Rgb3{255, (x * 40 + seed) & 0xFF, (row * 90 + seed) & 0xFF};
                         })
            .convertToFormat(QImage::Format_RGBX8888);
    };
    ui::PictureBox painted(nullptr, "picMain", false), other(nullptr, "picOther", false);
    painted.SetAutoSize(true);
    painted.SetAutoRedraw(true);
    painted.SetPicture(picture(0));
    ui::HistogramBoxes h;
    h.markOverExposure(painted, painted, 200, RGB(1, 2, 3));
    ASSERT_NE(h.PaintedPixels(painted), nullptr);
    EXPECT_EQ(h.PaintedPixels(other), nullptr);

    other.SetPicture(picture(7));
    h.GenerateHistogram(other);
    EXPECT_EQ(h.PaintedPixels(painted), nullptr) << "the pixels now hold another picture";

    const QImage next = picture(11);
    const PixelArray* pixels = h.PixelsOf(next);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(h.PaintedPixels(painted), nullptr);
    other.SetPicture(next);
    h.GenerateHistogram(other);
    EXPECT_EQ(h.engine().CountAt(kKindGreen, 11), 2.0f);
    EXPECT_EQ(h.PixelsOf(next), pixels);
    EXPECT_EQ(h.PixelsOf(next.convertToFormat(QImage::Format_RGB32)), nullptr);
}

TEST(HistogramBoxes, SolidBarsOfASingleLevelGiveOneFullColumn) {
    ui::PictureBox source(nullptr, "picMain", false);
    source.SetPicture(MakeImage(3, 2, [](int, int) { return Rgb3{100, 40, 40}; }));
    ui::PictureBox chart(nullptr, "picH"), gradient(nullptr, "picGradient");
    PixelBox(chart, 256, 102);  // Hc = 100
    PixelBox(gradient, 256, 8);
    ui::HistogramBoxes h;
    h.GenerateHistogram(source);
    h.DrawHistogram(chart, gradient, kKindRed, kMethodBars, false);

    const Rgb red = RGB(255, 0, 0);
    for (int y : {0, 50, 100}) EXPECT_EQ(chart.Point(100, y), red) << "level 100, y " << y;
    for (int x : {0, 99, 101, 255}) {
        EXPECT_EQ(chart.Point(x, 100), red) << "empty level " << x << " keeps its foot";
        EXPECT_EQ(chart.Point(x, 99), kBack) << "empty level " << x;
    }
    EXPECT_EQ(gradient.Point(0, 4), RGB(0, 0, 0));
    EXPECT_EQ(ExtractG(gradient.Point(200, 4)), 0);
    EXPECT_GT(ExtractR(gradient.Point(200, 4)), 190);
}

TEST(HistogramBoxes, OverlayKeepsTheEarlierChart) {
    ui::PictureBox source(nullptr, "picMain", false);
    source.SetPicture(MakeImage(1, 1, [](int, int) { return Rgb3{10, 200, 0}; }));
    ui::HistogramBoxes h;
    h.GenerateHistogram(source);
    for (bool overlay : {true, false}) {
        SCOPED_TRACE(overlay ? "overlay" : "no overlay");
        ui::PictureBox chart(nullptr, "picH"), gradient(nullptr, "picGradient");
        PixelBox(chart, 256, 52);
        PixelBox(gradient, 256, 4);
        h.DrawHistogram(chart, gradient, kKindRed, kMethodBars, false);
        h.DrawHistogram(chart, gradient, kKindGreen, kMethodBars, overlay);
        EXPECT_EQ(chart.Point(200, 0), RGB(0, 255, 0));
        EXPECT_EQ(chart.Point(10, 0), overlay ? RGB(255, 0, 0) : kBack);
    }
}

TEST(HistogramBoxes, TheGradientRunsOneColumnPerPixel) {
    ui::PictureBox box(nullptr, "picGradient");
    PixelBox(box, 100, 6);
    ui::HistogramBoxes::DrawGradient(box, RGB(0, 0, 0), RGB(255, 0, 0));
    const std::pair<int, int> reds[] = {{0, 0}, {1, 3}, {2, 5}, {3, 8}, {50, 127}, {99, 252}};
    for (auto [x, r] : reds)
        for (int y : {0, 5}) EXPECT_EQ(box.Point(x, y), RGB(r, 0, 0)) << "column " << x;
}

TEST(HistogramBoxes, AnEmptyPictureDrawsOnlyTheGradient) {
    ui::PictureBox source(nullptr, "picMain", false);
    ui::PictureBox chart(nullptr, "picH"), gradient(nullptr, "picGradient");
    PixelBox(chart, 256, 52);
    PixelBox(gradient, 256, 4);
    ui::HistogramBoxes h;
    h.GenerateHistogram(source);
    h.DrawHistogram(chart, gradient, kKindLuminance, kMethodLines, false);
    QImage blank(256, 52, QImage::Format_RGBX8888);
    blank.fill(QColor(200, 200, 200));
    EXPECT_EQ(chart.Image(), blank);
    EXPECT_EQ(gradient.Point(255, 0), RGB(254, 254, 254));
    EXPECT_EQ(h.getTotalPixels(source), 0);
}

// A painted picture written behind also as another scratch file's spare is
// put in that file's place only while a box still shows those very pixels,
// only for that file, and only once; refused, the file keeps what it held.
TEST(HistogramBoxes, ASparePreparedFromThePaintingIsPutInPlaceOnlyForThosePixels) {
    namespace fs = std::filesystem;
    const auto contents = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    TempDir dir;
    const fs::path dump4 = dir.path() / "Dump4.bmp", dump2 = dir.path() / "Dump2.bmp";
    const QImage picture = MakeImage(5, 3, [](int x, int row) {
                               return Rgb3{255, x * 50, row * 100};
                           }).convertToFormat(QImage::Format_RGBX8888);
    ui::PictureBox box(nullptr, "picMain", false), shows(nullptr, "Image1", false);
    box.SetAutoSize(true);
    box.SetAutoRedraw(true);

    struct Case {
        const char* name;
        std::function<void(ui::HistogramBoxes&)> between;  // after the write behind
        const fs::path* target;
        bool placed;
    };
    const Case cases[] = {
        {"nothing changed", [](ui::HistogramBoxes&) {}, &dump2, true},
        {"painted again",
         [&](ui::HistogramBoxes& h) { h.markOverExposure(box, box, 250, RGB(9, 9, 9)); }, &dump2,
         false},
        {"another file", [](ui::HistogramBoxes&) {}, &dump4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dump2, std::ios::binary) << "older picture";
        box.SetPicture(picture);
        ui::HistogramBoxes h;
        h.markOverExposure(box, box, 200, RGB(1, 2, 3));
        shows.SetPicture(box.Picture());
        ASSERT_TRUE(h.WritePaintedBehind(box, dump4, dump2));
        std::string error;
        ASSERT_TRUE(h.FinishWriting(&error)) << error;
        c.between(h);
        const std::string before = contents(*c.target);
        EXPECT_EQ(h.PutPreparedInPlace(shows, *c.target), c.placed);
        if (c.placed) {
            EXPECT_EQ(contents(dump2), contents(dump4)) << "the painted picture's own file";
            EXPECT_FALSE(h.PutPreparedInPlace(shows, dump2)) << "offered once";
        } else {
            EXPECT_EQ(contents(*c.target), before);
        }
    }
}

}  // namespace
}  // namespace korva::imaging
