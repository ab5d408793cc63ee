// The spin export's speed and memory on camera-size pictures (the noise
// picture of camera_picture.h), against F of timed_floor.h measured on that
// picture in the same run.
// A timed tool, not part of the test run:
//
//   build/bench/korva_spin_export_bench            # both cores
//   taskset -c 0 build/bench/korva_spin_export_bench
//
// Figures: exporting 36 frames of 6000 × 4000 at a long edge of 2000 pixels
// (whole picture, and square about the axis), all of it (frames, WebP,
// viewer, zip) as a ratio to 36 × F, goal ≤ 0.35; the growth of the peak
// resident memory during an export, in camera frames (72 MB each), goal: a few.

#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera_picture.h"
#include "imaging/spin_export.h"
#include "imaging/two_cores.h"
#include "resident.h"
#include "timed_floor.h"

namespace {

using namespace korva::imaging;
using namespace korva::imaging::bench;
namespace fs = std::filesystem;

}  // namespace

int main() {
    const FloorTime floor = FloorOf(CameraJpeg());
    const double F = floor.wallMs, cpuF = floor.cpuMs;
    std::printf(
        "F = TurboJPEG decode + encode q100 4:4:4 of the noise picture (6000 x 4000): %.1f ms "
        "(processor %.1f ms); cores: %d\n",
        F, cpuF, UsableCores());
    const fs::path folder =
        fs::temp_directory_path() / ("korva-spin-export-" + std::to_string(getpid()));
    fs::create_directories(folder / "shots");
    const std::vector<std::uint8_t>& jpeg = CameraJpeg();
    std::vector<fs::path> files;
    for (int i = 1; i <= 36; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Spin%04d.jpg", i);
        files.push_back(folder / "shots" / name);
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    const double frameMb = kCameraWidth * kCameraHeight * 3 / 1e6;
    int failures = 0;
    for (const SpinCrop crop : {SpinCrop::None, SpinCrop::Axis}) {
        SpinSettings s;
        s.base = "Spin";
        s.longEdge = 2000;
        s.crop = crop;
        std::vector<double> runs, cpuRuns;
        double grownMb = 0;
        for (int run = 0; run < 3; ++run) {
            const double before = statusMb("VmRSS");
            resetPeak();
            const auto t = Steady::now();
            const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            const SpinExportResult r = ExportSpin(files, folder / "out", s);
            runs.push_back(msSince(t));
            cpuRuns.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
            grownMb = std::max(grownMb, statusMb("VmHWM") - before);
            if (r.outcome != SpinExportResult::Done) {
                std::printf("export failed: %s\n", r.message.c_str());
                ++failures;
            }
        }
        const double ms = median(runs), cpu = median(cpuRuns);
        std::printf(
            "export 36 frames at 2000 px, crop %s: %.0f ms (median of 3) = %.3f F a frame "
            "[goal <= 0.35]; processor %.0f ms = %.3f F(processor) a frame; peak memory "
            "growth %.0f MB = %.1f camera frames\n",
            crop == SpinCrop::None ? "none" : "axis", ms, ms / 36 / F, cpu, cpu / 36 / cpuF,
            grownMb, grownMb / frameMb);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return failures == 0 ? 0 : 1;
}
