// The product's mask in single frames of the simulated studio, against the
// true silhouette the renderer gives: from a plate, without one (a key), and
// composited on white.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <thread>

#include "imaging/cutout/backdrop.h"
#include "imaging/cutout/mask.h"
#include "imaging/cutout_pictures.h"

namespace korva::imaging::cutout {
namespace {

using test::IoU;
using test::ShootStudio;

constexpr int kW = 750, kH = 500;

struct SceneCase {
    const char* name;
    camera::StudioSet set;
};

class MaskFromPlateTest : public ::testing::TestWithParam<SceneCase> {};

// Twelve frames of a turn whose light flickers by a quarter stop and whose
// white balance drifts, against a plate turn taken at the metered exposure
// (the plate of the same table angle) and against one plate for all.
TEST_P(MaskFromPlateTest, FollowsTheTrueSilhouetteAllRoundThroughAFlicker) {
    const test::StudioShot onePlate = ShootStudio(camera::StudioSet::Empty, 0, kW, kH);
    for (const bool plateTurn : {true, false}) {
        double worst = 1, sum = 0;
        int n = 0;
        for (int i = 0; i < 12; ++i, ++n) {
            const double angle = i * 30.0;
            const test::StudioShot shot =
                ShootStudio(GetParam().set, angle, kW, kH, i % 2 ? 0.25 : -0.2, i % 3 - 1);
            const test::StudioShot plate =
                plateTurn ? ShootStudio(camera::StudioSet::Empty, angle, kW, kH) : onePlate;
            CoarseMask coarse;
            std::vector<std::uint8_t> alpha;
            MakeMask(shot.picture.View(), plate.picture.View(), {}, coarse, alpha);
            const double iou = IoU(alpha, shot.truth);
            std::printf("%s at %5.1f degrees, %s: IoU %.4f\n", GetParam().name, angle,
                        plateTurn ? "plate turn" : "one plate", iou);
            worst = std::min(worst, iou);
            sum += iou;
        }
        SCOPED_TRACE(plateTurn ? "plate turn" : "one plate");
        EXPECT_GE(sum / n, 0.98);
        EXPECT_GE(worst, 0.95);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, MaskFromPlateTest,
                         ::testing::Values(SceneCase{"vase", camera::StudioSet::Vase},
                                           SceneCase{"mug", camera::StudioSet::Mug},
                                           SceneCase{"offaxis", camera::StudioSet::OffAxis}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame's mask does not depend on what was masked before it on the same
// thread (the export masks frames on whichever thread is free): each frame of
// a flickering turn masked on a thread of its own and again on one that has
// masked the others gives the very same coverage.
TEST(MaskTest, AFramesMaskIsTheSameWhateverWasMaskedBeforeItOnItsThread) {
    const test::StudioShot plate = ShootStudio(camera::StudioSet::Empty, 0, kW, kH);
    std::vector<test::StudioShot> shots;
    for (int i = 0; i < 8; ++i)
        shots.push_back(
            ShootStudio(camera::StudioSet::OffAxis, i * 45.0, kW, kH, i % 2 ? 1.0 / 3 : -1.0 / 3));
    auto mask = [&](const test::StudioShot& shot) {
        CoarseMask coarse;
        std::vector<std::uint8_t> alpha;
        MakeMask(shot.picture.View(), plate.picture.View(), {}, coarse, alpha);
        return alpha;
    };
    std::vector<std::vector<std::uint8_t>> alone, after;
    for (const test::StudioShot& shot : shots)
        std::thread([&] { alone.push_back(mask(shot)); }).join();
    std::thread([&] {
        for (const test::StudioShot& shot : shots) after.push_back(mask(shot));
    }).join();
    for (std::size_t f = 0; f < shots.size(); ++f) {
        std::size_t differ = 0;
        for (std::size_t i = 0; i < alone[f].size(); ++i) differ += alone[f][i] != after[f][i];
        EXPECT_EQ(differ, 0u) << "frame " << f + 1 << ", of " << alone[f].size() << " pixels";
    }
}

// The mug's handle seen from the side: its opening shows the plate and stays
// background, though the product surrounds it.
TEST(MaskTest, AnOpeningThatShowsThePlateStaysOpen) {
    const test::StudioShot plate = ShootStudio(camera::StudioSet::Empty, 0, kW, kH);
    const test::StudioShot mug = ShootStudio(camera::StudioSet::Mug, 0, kW, kH);
    CoarseMask coarse;
    std::vector<std::uint8_t> alpha;
    MakeMask(mug.picture.View(), plate.picture.View(), {}, coarse, alpha);
    // The opening: background pixels with product on both sides of their row.
    long long opening = 0, open = 0;
    for (int y = 0; y < kH; ++y) {
        const std::uint8_t* t = mug.truth.data() + static_cast<std::size_t>(y) * kW;
        const int first = static_cast<int>(std::find(t, t + kW, 255) - t);
        const int last = kW - 1 -
                         static_cast<int>(std::find(std::make_reverse_iterator(t + kW),
                                                    std::make_reverse_iterator(t), 255) -
                                          std::make_reverse_iterator(t + kW));
        for (int x = first + 3; x < last - 3; ++x) {
            // Two pixels from the true edge, so the edge's own blend does not count.
            bool inside = true;
            for (int d = -2; d <= 2; ++d) inside = inside && t[x + d] == 0;
            if (!inside) continue;
            ++opening;
            open += alpha[static_cast<std::size_t>(y) * kW + x] < 128;
        }
    }
    ASSERT_GT(opening, 100);  // the handle's opening is there to be seen
    EXPECT_GE(static_cast<double>(open) / opening, 0.98);
}

// Two pixels or more from the true edge, the background on white is pure
// white; the product keeps its pixels; the shadow goes unless it is kept.
TEST(MaskTest, WhiteIsPureAwayFromTheEdgeAndTheShadowGoesUnlessKept) {
    const test::StudioShot plate = ShootStudio(camera::StudioSet::Empty, 0, kW, kH);
    const test::StudioShot vase = ShootStudio(camera::StudioSet::Vase, 40, kW, kH);
    CoarseMask coarse;
    std::vector<std::uint8_t> alpha;
    MakeMask(vase.picture.View(), plate.picture.View(), {}, coarse, alpha);
    auto farFromEdge = [&](int x, int y, std::uint8_t want) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int xx = std::clamp(x + dx, 0, kW - 1), yy = std::clamp(y + dy, 0, kH - 1);
                if (vase.truth[static_cast<std::size_t>(yy) * kW + xx] != want) return false;
            }
        return true;
    };
    for (const bool keepShadow : {false, true}) {
        RgbImage white;
        std::vector<std::uint8_t> unused;
        Composite(vase.picture.View(), plate.picture.View(), alpha, coarse, Backdrop::White,
                  keepShadow, 0, 0, kW, kH, white, unused);
        long long background = 0, pure = 0, shadowed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!farFromEdge(x, y, 0)) continue;
                const std::uint8_t* p =
                    white.pixels.data() + (static_cast<std::size_t>(y) * kW + x) * 3;
                ++background;
                pure += p[0] == 255 && p[1] == 255 && p[2] == 255;
                // Under the vase's foot, where its contact shadow falls on the table.
                shadowed +=
                    y > kH * 0.80 && y < kH * 0.83 && std::abs(x - kW / 2) < kH * 0.2 && p[0] < 235;
            }
        SCOPED_TRACE(keepShadow ? "shadow kept" : "shadow removed");
        if (keepShadow) {
            EXPECT_GT(shadowed, 200);
            EXPECT_GE(static_cast<double>(pure) / background, 0.97);
        } else {
            EXPECT_EQ(shadowed, 0);
            EXPECT_GE(static_cast<double>(pure) / background, 0.995);
        }
    }
    // Inside, the product's pixels as the frame has them (the exposure is the plate's).
    RgbImage white;
    std::vector<std::uint8_t> unused;
    Composite(vase.picture.View(), plate.picture.View(), alpha, coarse, Backdrop::White, false, 0,
              0, kW, kH, white, unused);
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (farFromEdge(x, y, 255))
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 3 + c;
                    worst = std::max(worst, std::abs(white.pixels[i] - vase.picture.pixels[i]));
                }
    EXPECT_LE(worst, 8);
}

// Without a plate: a plain backdrop fitted to the frame. The product is
// found whole; what else stands out from the backdrop (the turntable) is kept
// with it, which is as far as a key gets.
TEST(MaskTest, KeyWithoutAPlateFindsTheProductAndKeepsTheTable) {
    const test::StudioShot mug = ShootStudio(camera::StudioSet::Mug, 30, kW, kH);
    const double k = CoarseScale(kW, kH);
    ASSERT_EQ(k, 1.0);
    const BackdropModel model = FitBackdrop(mug.picture.View());
    ASSERT_TRUE(model.fitted);
    RgbImage backdrop;
    DrawBackdrop(model, kW, kH, backdrop);
    CoarseMask coarse;
    std::vector<std::uint8_t> alpha;
    MakeMask(mug.picture.View(), backdrop.View(), {}, coarse, alpha);
    long long product = 0, found = 0, falseAbove = 0;
    for (std::size_t i = 0; i < mug.truth.size(); ++i) {
        const bool t = mug.truth[i] == 255, a = alpha[i] >= 128;
        product += t;
        found += t && a;
        // Above the table's far edge nothing but the mug stands out.
        if (static_cast<int>(i / kW) < kH * 0.70) falseAbove += a && !t;
    }
    EXPECT_GE(static_cast<double>(found) / product, 0.97);
    EXPECT_LE(static_cast<double>(falseAbove) / product, 0.02);
    std::printf("key without a plate, mug: IoU %.4f (the table is kept)\n", IoU(alpha, mug.truth));
}

// A key on a blown-out backdrop (a light tent) with a product that fills the
// frame's height, reaching far into the top of the picture where the fit
// starts: the backdrop stays the pure white it is, and the product is found
// whole. Products of a few shapes and sizes, each a flat colour.
TEST(MaskTest, KeyOnABlownOutBackdropIsNotPulledTowardsATallProduct) {
    struct Case {
        const char* what;
        double halfWidth, top;  // fractions of the width and the height
    } cases[] = {
        {"a third of the width, from near the top", 1.0 / 6, 0.06},
        {"narrow, from the top edge's band", 0.06, 0.03},
        {"half the width, in the lower two thirds", 0.25, 0.35},
    };
    for (const Case& c : cases) {
        RgbImage picture{kW, kH, {}};
        std::vector<std::uint8_t> truth(static_cast<std::size_t>(kW) * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool product = std::abs(x + 0.5 - kW / 2.0) < c.halfWidth * kW &&
                                     y >= c.top * kH && y < 0.94 * kH;
                truth[static_cast<std::size_t>(y) * kW + x] = product ? 255 : 0;
                for (const int v : product ? std::array{120, 60, 40} : std::array{255, 255, 255})
                    picture.pixels.push_back(static_cast<std::uint8_t>(v));
            }
        const BackdropModel model = FitBackdrop(picture.View());
        ASSERT_TRUE(model.fitted) << c.what;
        RgbImage backdrop;
        DrawBackdrop(model, kW, kH, backdrop);
        EXPECT_GE(*std::min_element(backdrop.pixels.begin(), backdrop.pixels.end()), 253) << c.what;
        CoarseMask coarse;
        std::vector<std::uint8_t> alpha;
        MakeMask(picture.View(), backdrop.View(), {}, coarse, alpha);
        EXPECT_GE(IoU(alpha, truth), 0.99) << c.what;
    }
}

}  // namespace
}  // namespace korva::imaging::cutout
