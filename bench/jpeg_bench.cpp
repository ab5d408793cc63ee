// The program's JPEG reads and writes on the camera's picture. Files live in a
// folder under the system's temporary folder, so reads come from the page cache;
// writes include making the file safe on disk, as every real write does.

#include <benchmark/benchmark.h>

#include "camera_picture.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_file.h"

namespace korva::imaging::bench {
namespace {

// Argument: read mode (2 whole, 14 half, 16 quarter, 18 eighth).
void BM_ReadJpegFile(benchmark::State& state) {
    const std::filesystem::path& file = CameraJpegFile();
    PixelArray dib;
    for (auto _ : state) {
        if (!ReadJpegFile(dib, file, static_cast<std::int32_t>(state.range(0))))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(dib.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_ReadJpegFile)
    ->Arg(kReadWholeImage)
    ->Arg(kReadOneHalf)
    ->Arg(kReadOneQuarter)
    ->Arg(kReadOneEighth)
    ->Unit(benchmark::kMillisecond);

// Quality 100 at full size, as the first save of every shot.
void BM_WriteJpegFile(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    const std::filesystem::path file = BenchFolder() / "written.jpg";
    for (auto _ : state) {
        if (!WriteJpegFile(picture, file, 100, 1)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteJpegFile)->Unit(benchmark::kMillisecond);

// The same encoding into memory only, without the file.
void BM_EncodeJpeg(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    std::vector<std::uint8_t> jpeg;
    for (auto _ : state) {
        if (!EncodeJpeg(picture, 100, 1, jpeg)) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::imaging::bench
