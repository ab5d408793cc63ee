// The cut-out's speed and memory on camera-size pictures of the simulated
// studio, against F of timed_floor.h measured on the product's picture (as
// the frames are stored: TurboJPEG at quality 95, 4:2:2) in the same run. A
// timed tool, not part of the test run; the goals are for two cores:
//
//   taskset -c 0,1 build/bench/korva_cutout_bench
//
// Figures:
//   - the masks of one 6000 × 4000 frame of the simulated studio against its
//     plate (both decoded), as a ratio to F; goal ≤ 1;
//   - exporting 36 such frames with masks against a plate turn, centred, on
//     white, at a long edge of 2000 pixels, as a ratio to 36 × F; goal ≤ 1.5;
//   - the growth of the peak resident memory during that export above the
//     same export without masks (background kept, no centring), in camera
//     frames (72 MB each); goal ≤ 3.

#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/studio_scene.h"
#include "camera_picture.h"
#include "imaging/cutout/mask.h"
#include "imaging/cutout/turn_cutout.h"
#include "imaging/two_cores.h"
#include "resident.h"
#include "timed_floor.h"

namespace {

using namespace korva;
using namespace korva::imaging;
using namespace korva::imaging::bench;
namespace fs = std::filesystem;

// The studio at camera size, as the camera stores it and decoded again.
struct Shot {
    std::vector<std::uint8_t> jpeg;
    RgbImage decoded;
    std::vector<std::uint8_t> truth;
};

double iou(const std::vector<std::uint8_t>& alpha, const std::vector<std::uint8_t>& truth) {
    long long both = 0, either = 0;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const bool a = alpha[i] >= 128, t = truth[i] == 255;
        both += a && t;
        either += a || t;
    }
    return either ? static_cast<double>(both) / either : 1;
}

Shot shoot(camera::StudioSet set, double angle) {
    Shot shot;
    PixelArray p;
    camera::RenderStudio(p, kCameraWidth, kCameraHeight, angle, {}, set, &shot.truth);
    tjhandle c = tjInitCompress(), d = tjInitDecompress();
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    tjCompress2(c, p.DIBSectionBitsPtr(), p.Width(), p.BytesPerScanLine(), p.Height(), TJPF_BGR,
                &raw, &size, TJSAMP_422, 95, TJFLAG_BOTTOMUP);
    shot.jpeg.assign(raw, raw + size);
    tjFree(raw);
    shot.decoded.width = kCameraWidth;
    shot.decoded.height = kCameraHeight;
    shot.decoded.pixels.resize(static_cast<std::size_t>(kCameraWidth) * kCameraHeight * 3);
    tjDecompress2(d, shot.jpeg.data(), shot.jpeg.size(), shot.decoded.pixels.data(), kCameraWidth,
                  kCameraWidth * 3, kCameraHeight, TJPF_RGB, 0);
    tjDestroy(c);
    tjDestroy(d);
    return shot;
}

void write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct Run {
    double ms = 0, cpu = 0, grownMb = 0;
    bool ok = true;
};

Run exportRuns(const std::vector<fs::path>& files, const fs::path& to, const SpinSettings& s) {
    std::vector<double> runs, cpuRuns;
    Run r;
    for (int run = 0; run < 3; ++run) {
        const double before = statusMb("VmRSS");
        resetPeak();
        const auto t = Steady::now();
        const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const SpinExportResult e = cutout::ExportCutOutSpin(files, to, s);
        runs.push_back(msSince(t));
        cpuRuns.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
        r.grownMb = std::max(r.grownMb, statusMb("VmHWM") - before);
        if (e.outcome != SpinExportResult::Done) {
            std::printf("export failed: %s\n", e.message.c_str());
            r.ok = false;
        }
    }
    r.ms = median(runs);
    r.cpu = median(cpuRuns);
    return r;
}

}  // namespace

int main() {
    std::printf("rendering the studio at 6000 x 4000 (the product, its plate)...\n");
    std::fflush(stdout);
    const Shot product = shoot(camera::StudioSet::Vase, 30),
               plate = shoot(camera::StudioSet::Empty, 30);
    const FloorTime floor = FloorOf(product.jpeg);
    const double F = floor.wallMs, cpuF = floor.cpuMs;
    std::printf(
        "F = TurboJPEG decode + encode q100 4:4:4 of the studio's product picture (6000 x 4000, "
        "%.1f MB): %.1f ms (processor %.1f ms); cores: %d\n",
        product.jpeg.size() / 1e6, F, cpuF, UsableCores());

    // The masks of one frame.
    {
        cutout::CoarseMask coarse;
        std::vector<std::uint8_t> alpha;
        cutout::MakeMask(product.decoded.View(), plate.decoded.View(), {}, coarse, alpha);
        std::vector<double> runs, cpuRuns;
        for (int i = 0; i < 5; ++i) {
            const auto t = Steady::now();
            const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            cutout::MakeMask(product.decoded.View(), plate.decoded.View(), {}, coarse, alpha);
            runs.push_back(msSince(t));
            cpuRuns.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
        }
        const double ms = median(runs), cpu = median(cpuRuns);
        std::printf(
            "masks of a 6000 x 4000 frame against its plate: %.1f ms (median of 5) = "
            "%.3f F [goal <= 1]; processor %.1f ms = %.3f F(processor); IoU against the "
            "truth %.4f\n",
            ms, ms / F, cpu, cpu / cpuF, iou(alpha, product.truth));
        // The edge against the plate read at half the scale, as the export reads it.
        RgbImage half;
        ResampleLanczos3(plate.decoded.View(), 0, 0, kCameraWidth, kCameraHeight, kCameraWidth / 2,
                         kCameraHeight / 2, half);
        cutout::RefineEdge(coarse, product.decoded.View(), half.View(),
                           cutout::ThresholdForNoise(coarse.noise), alpha);
        std::printf("the same with the plate at half the scale: IoU %.4f\n",
                    iou(alpha, product.truth));
    }

    // The export of a turn.
    const fs::path folder =
        fs::temp_directory_path() / ("korva-cutout-" + std::to_string(getpid()));
    fs::create_directories(folder / "shots");
    fs::create_directories(folder / "plates");
    std::vector<fs::path> files;
    for (int i = 1; i <= 36; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i);
        files.push_back(folder / "shots" / name);
        write(files.back(), product.jpeg);
        std::snprintf(name, sizeof name, "Plate%04d.jpg", i);
        write(folder / "plates" / name, plate.jpeg);
    }
    const double frameMb = kCameraWidth * kCameraHeight * 3 / 1e6;
    SpinSettings plain;
    plain.base = "Vase";
    plain.longEdge = 2000;
    const Run without = exportRuns(files, folder / "out", plain);
    SpinSettings cut = plain;
    cut.background = SpinBackground::White;
    cut.plate = (folder / "plates").string();
    cut.centre = true;
    const Run with = exportRuns(files, folder / "out", cut);
    std::printf(
        "export 36 frames at 2000 px without masks: %.0f ms = %.3f F a frame; peak "
        "memory growth %.0f MB\n",
        without.ms, without.ms / 36 / F, without.grownMb);
    std::printf(
        "export 36 frames at 2000 px, masks against a plate turn, centred, white: %.0f ms "
        "(median of 3) = %.3f F a frame [goal <= 1.5]; processor %.0f ms = %.3f "
        "F(processor) a frame; peak memory growth %.0f MB, %.1f camera frames above the "
        "export without masks [goal <= 3]\n",
        with.ms, with.ms / 36 / F, with.cpu, with.cpu / 36 / cpuF, with.grownMb,
        (with.grownMb - without.grownMb) / frameMb);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return without.ok && with.ok ? 0 : 1;
}
