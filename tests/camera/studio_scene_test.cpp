// The studio the simulated camera photographs, and the notes it writes into its pictures.

#include <gtest/gtest.h>

#include <cstdlib>

#include "camera/raw_standin.h"
#include "camera/studio_scene.h"
#include "camera/studio_stamp.h"

namespace korva::camera {
namespace {

// The helpers and loops below index by these two numbers, not by the picture's own size, so a
// picture compared here must be 300 by 200. Each line holds 3 * kW = 900 samples, three for a
// pixel.
constexpr int kW = 300, kH = 200;

// A refused render is recorded as a failure but still returns the picture, because ASSERT_TRUE
// cannot be used in a function that returns a value.
imaging::PixelArray Render(double angle, SceneLook look = {}) {
    imaging::PixelArray p;
    EXPECT_TRUE(RenderStudio(p, kW, kH, angle, look));
    return p;
}

double MeanDifference(const imaging::PixelArray& a, const imaging::PixelArray& b) {
    double sum = 0;
    for (int line = 0; line < kH; ++line)
        for (int i = 0; i < 3 * kW; ++i) sum += std::abs(a(i, line) - b(i, line));
    // The sum is shared over 3 * 300 * 200 = 180000 samples, so the thresholds in the tests are
    // average levels per sample.
    return sum / (3.0 * kW * kH);
}

double Mean(const imaging::PixelArray& a) {
    double sum = 0;
    for (int line = 0; line < kH; ++line)
        for (int i = 0; i < 3 * kW; ++i) sum += a(i, line);
    return sum / (3.0 * kW * kH);
}

TEST(StudioScene, TheSameAngleGivesTheSamePictureAndEveryTurnADifferentOne) {
    const imaging::PixelArray at40 = Render(40.0);
    EXPECT_EQ(Render(40.0), at40);
    // 400 is one full turn past 40, and the pictures must match exactly, not merely closely.
    EXPECT_EQ(Render(400.0), at40);
    EXPECT_GT(MeanDifference(Render(45.0), at40), 2.0);
    EXPECT_GT(MeanDifference(Render(130.0), at40), 5.0);
}

TEST(StudioScene, HasColourAndAFewClippedHighlights) {
    const imaging::PixelArray p = Render(0.0);
    int white = 0, colourful = 0;
    for (int line = 0; line < kH; ++line)
        for (int x = 0; x < kW; ++x) {
            // The samples of a pixel lie in the order blue, green, red.
            const int b = p(3 * x, line), g = p(3 * x + 1, line), r = p(3 * x + 2, line);
            if (r == 255 && g == 255 && b == 255) ++white;
            if (std::max({r, g, b}) - std::min({r, g, b}) > 80) ++colourful;
        }
    EXPECT_GT(white, 20);
    // Of 60000 pixels, from 21 to 1199 may be pure white, and more than 3000 must have channels
    // over 80 levels apart.
    EXPECT_LT(white, kW * kH / 50);
    EXPECT_GT(colourful, kW * kH / 20);
}

TEST(StudioScene, ExposureStyleAndZoomChangeThePicture) {
    const imaging::PixelArray metered = Render(0.0);
    EXPECT_LT(Mean(Render(0.0, {.exposureEv = -1})), Mean(metered) - 20);
    EXPECT_GT(Mean(Render(0.0, {.exposureEv = 1})), Mean(metered) + 20);
    EXPECT_GT(MeanDifference(Render(0.0, {.zoom = 2}), metered), 5.0);

    const imaging::PixelArray grey = Render(0.0, {.monochrome = true});
    for (int line = 0; line < kH; ++line)
        for (int x = 0; x < kW; ++x) {
            // ASSERT stops at the first coloured pixel instead of reporting thousands.
            ASSERT_EQ(grey(3 * x, line), grey(3 * x + 1, line));
            ASSERT_EQ(grey(3 * x + 1, line), grey(3 * x + 2, line));
        }
}

TEST(StudioScene, ASizeThatCannotBeHeldIsRefused) {
    imaging::PixelArray p;
    EXPECT_FALSE(RenderStudio(p, -1, 10, 0, {}));
    EXPECT_EQ(p.Width(), 0);
}

TEST(StudioStamp, ReadsBackWhatItWrote) {
    // The model holds the separator "; " itself, so it must stay the last field and be read to the
    // end of the text.
    const StudioStamp s{123.4, -1, 17, "EOS; body"};
    const std::string text = FormatStudioStamp(s);
    EXPECT_EQ(text, "KORVA simulated camera; angle=123.40; ev=-1.00; shot=17; model=EOS; body");
    const std::optional<StudioStamp> back = ParseStudioStamp(text);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->angleDeg, 123.4);
    EXPECT_DOUBLE_EQ(back->ev, -1);
    EXPECT_EQ(back->shot, 17);
    EXPECT_EQ(back->model, "EOS; body");
    EXPECT_FALSE(ParseStudioStamp("Picture taken 2026; angle=3"));
    // The label is right here, but an angle that is no number refuses the whole stamp.
    EXPECT_FALSE(ParseStudioStamp("KORVA simulated camera; angle=x; ev=0; shot=1; model=m"));
}

TEST(RawStandIn, IsLabelledAndCarriesTheStamp) {
    imaging::PixelArray p;
    ASSERT_TRUE(p.Create(4, 2));
    const std::string raw = MakeRawStandIn(p, "stamp line");
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(raw.rfind("KORVA SIMULATED RAW", 0), 0u);
    EXPECT_EQ(RawStandInStamp(raw), "stamp line");
    // The size is exact, so a change to the framing around the pixels must be matched here.
    EXPECT_EQ(raw.size(), kRawStandInLabel.size() + 11 + 18 + p.ImageSize());
    EXPECT_FALSE(RawStandInStamp("\xff\xd8\xff\xe0 a JPEG"));
}

}  // namespace
}  // namespace korva::camera
