/*
 * Checks how cHistogram counts a picture, turns the counts into chart and gradient lines, and
 * marks overexposed pixels. GenerateHistogram fills a table of four kinds by 256 levels;
 * DrawHistogram reads that table and returns line segments without painting them, so the drawing
 * tests compare coordinates and colours directly. markOverExposure needs no counts and paints the
 * given picture in place. Small pictures pin the rules with hand-worked numbers, and large ones
 * compare the results with plain loops over single pixels.
 */
#include "imaging/histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "imaging/luminance.h"
#include "imaging/pictures.h"

namespace korva::imaging {
namespace {

using test::MakePicture;
using test::Pixel;
using test::PixelAt;
using test::Uniform;

TEST(ColourValueTest, ComponentsSitLowByteRed) {
    // Red takes the lowest byte, green the next, blue the third: 1 + 512 + 196608 = 197121.
    EXPECT_EQ(RGB(1, 2, 3), 1 + 256 * 2 + 65536 * 3);
    EXPECT_EQ(RGB(255, 255, 255), 16777215);
    // Components outside 0 to 255 are clamped, not wrapped: 300 becomes 255 and -4 becomes 0.
    // Wrapping would let one component spill into its neighbour's byte.
    EXPECT_EQ(RGB(300, -4, 0), RGB(255, 0, 0));
    EXPECT_EQ(ExtractR(0x123456), 0x56);
    EXPECT_EQ(ExtractG(0x123456), 0x34);
    EXPECT_EQ(ExtractB(0x123456), 0x12);
}

TEST(HistogramTest, CountsEachKindOfATwoPixelPicture) {
    const PixelArray p = MakePicture(2, 1, [](int x, int) { return Pixel{10, 20, 30 + x}; });
    cHistogram h;
    h.GenerateHistogram(p);
    EXPECT_EQ(h.CountAt(kKindRed, 10), 2);
    EXPECT_EQ(h.CountAt(kKindGreen, 20), 2);
    EXPECT_EQ(h.CountAt(kKindBlue, 30), 1);
    EXPECT_EQ(h.CountAt(kKindBlue, 31), 1);
    EXPECT_EQ(h.CountAt(kKindLuminance, 20), 2);  // (10+20+30)\3 and (10+20+31)\3
    // HighestAt gives the count of the fullest level, not the level itself: blue has two levels
    // with one pixel each, so 1.
    EXPECT_EQ(h.HighestAt(kKindRed), 2);
    EXPECT_EQ(h.HighestAt(kKindGreen), 2);
    EXPECT_EQ(h.HighestAt(kKindBlue), 1);
    EXPECT_EQ(h.HighestAt(kKindLuminance), 2);
    EXPECT_EQ(cHistogram::getTotalPixels(p), 2);
    // Valid kinds are 0 to 3 and valid levels 0 to 255; both calls go one past the end and must
    // throw instead of reading outside the table.
    EXPECT_THROW(h.CountAt(4, 0), std::out_of_range);
    EXPECT_THROW(h.CountAt(0, 256), std::out_of_range);
}

TEST(HistogramTest, ALevelsCountStopsAtFloatSaturation) {
    // 4097 × 4096 = 16,781,312 black pixels: more than a float can count one by one.
    PixelArray p;
    // A newly created picture is all zero, that is black, so all its pixels fall on level 0 of
    // each kind.
    ASSERT_TRUE(p.Create(4097, 4096));
    cHistogram h;
    h.GenerateHistogram(p);
    // A float holds whole numbers exactly up to 2^24 = 16777216. Adding 1 there rounds back to the
    // same value, so the count stays put however many pixels follow.
    EXPECT_EQ(h.CountAt(kKindRed, 0), 16777216.0f);
    EXPECT_EQ(h.CountAt(kKindLuminance, 0), 16777216.0f);
    EXPECT_EQ(h.HighestAt(kKindBlue), 16777216.0f);
    // The total comes from the picture's size as an integer, so it doesn't saturate and exceeds
    // the level's count by 4096.
    EXPECT_EQ(cHistogram::getTotalPixels(p), 16781312);
}

TEST(HistogramTest, RecountingAnEmptyPictureClearsTheTable) {
    cHistogram h;
    h.GenerateHistogram(Uniform(3, 3, {9, 9, 9}));
    PixelArray empty;
    // A width of 0 is a valid size: Create succeeds and the picture simply has no pixels.
    ASSERT_TRUE(empty.Create(0, 5));
    h.GenerateHistogram(empty);
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(h.HighestAt(kind), 0);
        // Level 9 held nine pixels of each kind after the first count; a table that was added to
        // instead of reset would still show them.
        EXPECT_EQ(h.CountAt(kind, 9), 0);
    }
    // Nothing to scale the chart by: no lines, but the gradient bar is still drawn.
    const HistogramDrawing d = h.DrawHistogram({256, 102}, {256, 10}, kKindRed, kMethodBars, false);
    EXPECT_TRUE(d.chart.empty());
    // The gradient has a segment for both ends of the box, 0 to 256, hence one more than its
    // width.
    EXPECT_EQ(d.gradient.size(), 257u);
    EXPECT_TRUE(d.clearChart);
}

TEST(HistogramTest, TheTwoLuminancesDiffer) {
    struct Case {
        Pixel p;
        int histogram;
        int exposure;
    };
    for (const Case c :
         {Case{{255, 255, 255}, 255, 255}, Case{{0, 255, 0}, 85, 180}, Case{{255, 0, 0}, 85, 56},
          Case{{0, 0, 255}, 85, 18}, Case{{10, 20, 31}, 20, 18}}) {
        // The histogram uses the plain mean with the fraction dropped, so a pure colour gives
        // 255\3 = 85 whichever channel it is in.
        EXPECT_EQ(HistogramLuminance(c.p[0], c.p[1], c.p[2]), c.histogram);
        // Exposure weighs the channels unequally. The pure colours give 180, 56 and 18, together
        // 254, while white gives 255, so adding up whole-number shares per channel would come out
        // one too low.
        EXPECT_EQ(ExposureLuminance(c.p[0], c.p[1], c.p[2]), c.exposure);
    }
}

TEST(HistogramTest, MarksPixelsAtOrAboveTheExposureThreshold) {
    struct Case {
        Pixel p;
        int threshold;
        bool painted;
    };
    const Rgb paint = RGB(1, 2, 3);
    // Pairs of thresholds one apart pin the comparison as "at or above": green has luminance 180
    // and is painted at 180 but not at 181. Thresholds over 255 are accepted and paint nothing,
    // not even white.
    for (const Case c :
         {Case{{255, 255, 255}, 255, true}, Case{{255, 255, 255}, 256, false},
          Case{{255, 255, 255}, 350, false}, Case{{0, 255, 0}, 180, true},
          Case{{0, 255, 0}, 181, false}, Case{{255, 0, 0}, 56, true}, Case{{255, 0, 0}, 57, false},
          Case{{0, 0, 255}, 18, true}, Case{{0, 0, 255}, 19, false}}) {
        SCOPED_TRACE(testing::Message()
                     << c.p[0] << "," << c.p[1] << "," << c.p[2] << " at " << c.threshold);
        // The pixel under test beside a black one, which is never bright enough.
        PixelArray p = MakePicture(2, 1, [&](int x, int) { return x ? c.p : Pixel{0, 0, 0}; });
        cHistogram::markOverExposure(p, c.threshold, paint);
        // The parentheses around Pixel{1, 2, 3} keep the macro from taking the commas inside the
        // braces as separators between its arguments.
        EXPECT_EQ(PixelAt(p, 1, 0), c.painted ? (Pixel{1, 2, 3}) : c.p);
        EXPECT_EQ(PixelAt(p, 0, 0), (Pixel{0, 0, 0}));
        EXPECT_EQ(p(6, 0), 0) << "pad byte";
        EXPECT_EQ(p(0, 1), 0) << "extra line";
    }
}

// Large enough to be counted and marked on two cores: every row has its own
// levels, so a row counted twice, or missed where the halves meet, shows.
TEST(HistogramTest, LargePicturesAreCountedAndMarkedRowByRow) {
    constexpr int kWidth = 1400, kHeight = 1000;
    auto rowColour = [](int row) { return Pixel{row % 256, 255 - row % 256, 7}; };
    PixelArray p = MakePicture(kWidth, kHeight, [&](int, int row) { return rowColour(row); });
    cHistogram h;
    h.GenerateHistogram(p);
    // 1000 rows are 3 · 256 + 232, so levels 0 to 231 occur in four rows and 232 to 255 in three.
    // Levels 231 and 232 stand on either side of that change: 5600 pixels against 4200.
    for (int level : {0, 3, 231, 232, 255}) {
        int rows = 0;
        for (int row = 0; row < kHeight; ++row) rows += row % 256 == level;
        EXPECT_EQ(h.CountAt(kKindRed, level), static_cast<float>(rows * kWidth)) << level;
        EXPECT_EQ(h.CountAt(kKindGreen, 255 - level), static_cast<float>(rows * kWidth)) << level;
    }
    // All 1,400,000 pixels share this level, still far below 2^24, so the float count is exact.
    EXPECT_EQ(h.CountAt(kKindBlue, 7), static_cast<float>(kWidth * kHeight));

    const int threshold = 150;
    cHistogram::markOverExposure(p, threshold, RGB(1, 2, 3));
    for (int row = 0; row < kHeight; ++row) {
        const Pixel c = rowColour(row);
        // The expected result uses the same luminance function as the rule under test; its values
        // are pinned separately in TheTwoLuminancesDiffer.
        const bool bright = ExposureLuminance(c[0], c[1], c[2]) >= threshold;
        // Each row has a single colour, so its first and last pixel are enough to show a row
        // skipped or painted only in part.
        for (int x : {0, kWidth - 1})
            ASSERT_EQ(PixelAt(p, x, row), bright ? (Pixel{1, 2, 3}) : c) << x << "," << row;
    }
}

// A picture of scattered levels with runs of equal pixels, an odd width and
// bright pixels alone among dark ones, large enough for two cores: counted
// and painted as one pixel at a time would be.
TEST(HistogramTest, CountsAndPaintsAsPixelByPixel) {
    constexpr int kWidth = 1001, kHeight = 1500;
    std::uint32_t noise = 99;
    const PixelArray picture = MakePicture(kWidth, kHeight, [&](int x, int row) {
        // Unsigned arithmetic wraps by definition, and the seed is fixed, so the picture is the
        // same on each run.
        noise = noise * 1664525u + 1013904223u;
        // The cases are tried in order, so the run wins where they overlap: x = 0 is a multiple of
        // 97 and 89 but belongs to a run. x = 97 is 47 within its group of 50 and so becomes a hot
        // pixel.
        if (x % 50 < 20) return Pixel{row % 256, row % 256, 40};  // a run of one colour
        if (x % 97 == 0) return Pixel{255, 250, static_cast<int>(noise >> 24)};  // a lone hot pixel
        if (x % 89 == 0) return Pixel{row % 256, row % 256, row % 256};  // grey: exactly its level
        return Pixel{static_cast<int>(noise >> 24) & 0xFF, static_cast<int>(noise >> 16) & 0xFF,
                     static_cast<int>(noise >> 8) & 0xFF};
    });
    std::array<std::array<float, 256>, 4> expected{};
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            // Colours are read back from the finished picture, because calling the generator again
            // would advance the noise and give other values.
            const Pixel c = PixelAt(picture, x, row);
            // Adding 1 to a float stays exact here: the picture has 1,501,500 pixels, below 2^24,
            // so no level can reach the point where counts stop.
            expected[kKindRed][c[0]] += 1;
            expected[kKindGreen][c[1]] += 1;
            expected[kKindBlue][c[2]] += 1;
            expected[kKindLuminance][HistogramLuminance(c[0], c[1], c[2])] += 1;
        }
    cHistogram h;
    h.GenerateHistogram(picture);
    for (int kind = 0; kind < 4; ++kind)
        for (int level = 0; level < 256; ++level)
            ASSERT_EQ(h.CountAt(kind, level), expected[kind][level]) << kind << "/" << level;

    // Threshold 0 paints the whole picture, since no luminance is below it. At 255 only the very
    // brightest are left, such as the grey pixels in rows of level 255.
    for (const int threshold : {0, 1, 150, 230, 254, 255}) {
        // Marking changes pixels in place, so each threshold starts from a new copy and the
        // original stays available for the comparison.
        PixelArray painted = picture;
        cHistogram::markOverExposure(painted, threshold, RGB(1, 2, 3));
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x) {
                const Pixel c = PixelAt(picture, x, row);
                const bool hot = ExposureLuminance(c[0], c[1], c[2]) >= threshold;
                ASSERT_EQ(PixelAt(painted, x, row), hot ? (Pixel{1, 2, 3}) : c)
                    << x << "," << row << " at " << threshold;
            }
    }
}

// Lines of every width around the painter's steps of eight pixels and its
// blocks of sixteen, of noise with bright pixels among it, at thresholds from
// below zero to the brightest: each pixel painted by the rule, and neither
// the pad bytes, the lines above and below nor the extra line touched.
TEST(HistogramTest, EveryLineIsPaintedToItsLastPixelAndNoFurther) {
    constexpr int kHeight = 3;
    // Widths up to 40 cover each remainder after steps of eight and blocks of sixteen, including
    // lines too short for a single step.
    for (int width = 1; width <= 40; ++width) {
        std::uint32_t noise = 5u + static_cast<std::uint32_t>(width);
        const PixelArray picture = MakePicture(width, kHeight, [&](int x, int) {
            noise = noise * 1664525u + 1013904223u;
            const int level = static_cast<int>(noise >> 24);
            // Every third pixel bright, so steps hold hot and plain pixels alike.
            if (x % 3 == 0) return Pixel{255 - level % 40, 255 - level % 60, level};
            return Pixel{level, static_cast<int>(noise >> 16) & 0xFF,
                         static_cast<int>(noise >> 8) & 0xFF};
        });
        for (const int threshold : {-5, 0, 1, 200, 230, 255}) {
            SCOPED_TRACE(testing::Message() << width << " pixels at " << threshold);
            PixelArray painted = picture;
            cHistogram::markOverExposure(painted, threshold, RGB(1, 2, 3));
            for (int row = 0; row < kHeight; ++row)
                for (int x = 0; x < width; ++x) {
                    const Pixel c = PixelAt(picture, x, row);
                    const bool hot = ExposureLuminance(c[0], c[1], c[2]) >= threshold;
                    ASSERT_EQ(PixelAt(painted, x, row), hot ? (Pixel{1, 2, 3}) : c)
                        << x << "," << row;
                }
            const int stride = painted.BytesPerScanLine();
            for (int line = 0; line <= kHeight; ++line)
                for (int at = line == kHeight ? 0 : 3 * width; at < stride; ++at)
                    ASSERT_EQ(painted(at, line), 0) << "byte " << at << " of line " << line;
        }
    }
}

// Eight pixels with red levels 10 (once), 20 (three times) and 30 (four times):
// column heights of 1/4 and 3/4 of the chart land on halves.
cHistogram ThreeLevels() {
    cHistogram h;
    h.GenerateHistogram(MakePicture(8, 1, [](int x, int) {
        return Pixel{x == 0 ? 10 : x < 4 ? 20 : 30, 0, 0};
    }));
    return h;
}

TEST(HistogramTest, ConnectingLinesRunThroughEveryLevel) {
    // Chart height 12 → usable height 10; y = 10 − 10·count/4: 7.5 → 8, 2.5 → 2.
    const HistogramDrawing d =
        ThreeLevels().DrawHistogram({256, 12}, {256, 8}, kKindRed, kMethodLines, false);
    ASSERT_EQ(d.chart.size(), 256u);
    const Rgb red = RGB(255, 0, 0);
    // The first level has no level before it to connect to, so its segment starts and ends at the
    // same point.
    EXPECT_EQ(d.chart[0], (Segment{0, 10, 0, 10, red}));
    // Each later segment runs from the height of the level before to its own, so a single filled
    // level makes a rise and a fall.
    EXPECT_EQ(d.chart[10], (Segment{9, 10, 10, 8, red}));
    EXPECT_EQ(d.chart[11], (Segment{10, 8, 11, 10, red}));
    EXPECT_EQ(d.chart[20], (Segment{19, 10, 20, 2, red}));
    // Level 30 holds the highest count, 4, and so reaches the top: 10 − 10 · 4/4 = 0.
    EXPECT_EQ(d.chart[30], (Segment{29, 10, 30, 0, red}));
    EXPECT_EQ(d.chart[255], (Segment{254, 10, 255, 10, red}));
}

TEST(HistogramTest, SolidBarsStandOnTheBaseLine) {
    struct Case {
        double chartHeight;
        int base;
    };
    // The usable height is rounded half to even: 10.5 → 10, 11.5 → 12.
    for (const Case c : {Case{12, 10}, Case{12.5, 10}, Case{13.5, 12}}) {
        SCOPED_TRACE(c.chartHeight);
        const HistogramDrawing d = ThreeLevels().DrawHistogram({256, c.chartHeight}, {256, 8},
                                                               kKindRed, kMethodBars, true);
        ASSERT_EQ(d.chart.size(), 256u);
        EXPECT_EQ(d.chart[30], (Segment{30, c.base, 30, 0, RGB(255, 0, 0)}));
        // Level 31 is empty, so its bar starts and ends on the base line. It is still in the list,
        // which keeps the index equal to the level.
        EXPECT_EQ(d.chart[31], (Segment{31, c.base, 31, c.base, RGB(255, 0, 0)}));
    }
}

TEST(HistogramTest, OneLevelGivesOneFullColumn) {
    cHistogram h;
    h.GenerateHistogram(Uniform(6, 5, {7, 7, 7}));
    const HistogramDrawing d =
        h.DrawHistogram({256, 102}, {256, 8}, kKindLuminance, kMethodBars, false);
    ASSERT_EQ(d.chart.size(), 256u);
    // Bars are scaled by the highest count of the chosen kind. All 30 pixels have luminance 21\3 =
    // 7, so that bar is 30/30 of the height whatever the size of the picture.
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(d.chart[x], (Segment{x, 100, x, x == 7 ? 0 : 100, RGB(0, 0, 0)})) << x;
}

TEST(HistogramTest, KindChoosesColoursOverlayChoosesClearing) {
    struct Case {
        int kind;
        Rgb gradientEnd;
    };
    const cHistogram h = ThreeLevels();
    for (const Case c :
         {Case{kKindRed, RGB(255, 0, 0)}, Case{kKindGreen, RGB(0, 255, 0)},
          Case{kKindBlue, RGB(0, 0, 255)}, Case{kKindLuminance, RGB(255, 255, 255)}}) {
        for (bool overlay : {false, true}) {
            const HistogramDrawing d =
                h.DrawHistogram({256, 50}, {64, 8}, c.kind, kMethodLines, overlay);
            EXPECT_EQ(d.clearChart, !overlay);
            ASSERT_EQ(d.gradient.size(), 65u);
            EXPECT_EQ(d.gradient.front().color, RGB(0, 0, 0));
            // Luminance is drawn in black on the chart, but its gradient runs from black to white,
            // so the end colour can't be taken from ChartColor.
            EXPECT_EQ(d.gradient.back().color, c.gradientEnd);
            EXPECT_EQ(d.chart.front().color, ChartColor(c.kind));
        }
    }
}

TEST(HistogramTest, UnknownMethodOrKindDrawsNoLines) {
    const cHistogram h = ThreeLevels();
    // An unknown method only loses the chart lines; the gradient depends on the kind and is still
    // made.
    const HistogramDrawing badMethod = h.DrawHistogram({256, 50}, {64, 8}, kKindRed, 2, false);
    EXPECT_TRUE(badMethod.chart.empty());
    EXPECT_FALSE(badMethod.gradient.empty());
    for (int kind : {-1, 4}) {
        const HistogramDrawing d = h.DrawHistogram({256, 50}, {64, 8}, kind, kMethodLines, false);
        // An unknown kind has no colour or counts to draw with, so the result is wholly empty. It
        // doesn't even ask for the chart to be cleared, although overlay is false.
        EXPECT_TRUE(d.chart.empty() && d.gradient.empty() && !d.clearChart);
    }
}

TEST(GradientTest, BlackToRedOverAHundredPixels) {
    const std::vector<Segment> columns =
        cHistogram::DrawGradient({100, 9}, RGB(0, 0, 0), RGB(255, 0, 0));
    // Columns 0 to 100 include both ends. The full end colour sits at x = 100, one past the last
    // pixel of a box 100 wide.
    ASSERT_EQ(columns.size(), 101u);
    // 2.55 per column as a 32-bit float, rounded half to even.
    const std::pair<int, int> reds[] = {{0, 0},    {1, 3},    {2, 5},    {3, 8},
                                        {50, 127}, {99, 252}, {100, 255}};
    for (auto [x, red] : reds) EXPECT_EQ(columns[x], (Segment{x, 0, x, 9, RGB(red, 0, 0)})) << x;
    for (const Segment& s : columns) {
        EXPECT_EQ(ExtractG(s.color), 0);
        EXPECT_EQ(ExtractB(s.color), 0);
    }
}

TEST(GradientTest, FallingComponentsAndNarrowBoxes) {
    const std::vector<Segment> down =
        cHistogram::DrawGradient({4, 2}, RGB(200, 10, 0), RGB(0, 30, 0));
    ASSERT_EQ(down.size(), 5u);
    EXPECT_EQ(down[0].color, RGB(200, 10, 0));
    // Components move independently, each by its own step: red by −200/4 = −50 and green by 20/4 =
    // 5, so column 2 has 100 and 20.
    EXPECT_EQ(down[2].color, RGB(100, 20, 0));
    EXPECT_EQ(down[4].color, RGB(0, 30, 0));
    const std::vector<Segment> none = cHistogram::DrawGradient({0, 2}, RGB(9, 9, 9), RGB(0, 0, 0));
    // With no width there is still one column, in the start colour; the end colour isn't reached.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].color, RGB(9, 9, 9));
}

}  // namespace
}  // namespace korva::imaging
