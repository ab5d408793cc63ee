// The product's mask in single frames of the simulated studio, against the
// true silhouette the renderer gives: from a plate, and composited on white.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "imaging/cutout/mask.h"
#include "imaging/cutout_pictures.h"

namespace korva::imaging::cutout {
namespace {

using test::IoU;
using test::ShootStudio;

constexpr int kW = 900, kH = 600;

struct SceneCase {
    const char* name;
    cam::StudioSet set;
};

class MaskFromPlateTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(MaskFromPlateTest, FollowsTheTrueSilhouetteAllRound) {
    const test::StudioShot plate = ShootStudio(cam::StudioSet::Empty, 0, kW, kH);
    double worst = 1, sum = 0;
    int n = 0;
    for (double angle = 0; angle < 360; angle += 30, ++n) {
        const test::StudioShot shot = ShootStudio(GetParam().set, angle, kW, kH);
        CoarseMask coarse;
        std::vector<std::uint8_t> alpha;
        CutOutChoices ch; ch.refineWithGrabCut = getenv("NOGC") == nullptr; MakeMask(ShootStudio(GetParam().set, angle, kW, kH, getenv("EV") ? atof(getenv("EV")) : 0).picture.View(), plate.picture.View(), ch, coarse, alpha);
        const double iou = IoU(alpha, shot.truth);
        if (getenv("DUMP")) {
            char name[64]; std::snprintf(name, sizeof name, "/tmp/cut/err_%s_%03d.ppm", GetParam().name, int(angle));
            FILE* f = std::fopen(name, "wb"); std::fprintf(f, "P6 %d %d 255\n", kW, kH);
            for (int i = 0; i < kW * kH; ++i) { bool a = alpha[i] >= 128, t = shot.truth[i] >= 128; unsigned char px[3] = {shot.picture.pixels[3*i], shot.picture.pixels[3*i+1], shot.picture.pixels[3*i+2]};
              if (a && !t) { px[0]=0; px[1]=0; px[2]=255; } if (!a && t) { px[0]=255; px[1]=0; px[2]=0; } std::fwrite(px,1,3,f);} std::fclose(f);
        }
        std::printf("%s %5.1f: IoU %.4f\n", GetParam().name, angle, iou);
        worst = std::min(worst, iou);
        sum += iou;
    }
    EXPECT_GE(sum / n, 0.98);
    EXPECT_GE(worst, 0.95);
}

INSTANTIATE_TEST_SUITE_P(Scenes, MaskFromPlateTest,
                         ::testing::Values(SceneCase{"vase", cam::StudioSet::Vase},
                                           SceneCase{"mug", cam::StudioSet::Mug},
                                           SceneCase{"offaxis", cam::StudioSet::OffAxis}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korva::imaging::cutout
