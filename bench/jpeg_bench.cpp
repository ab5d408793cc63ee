// The program's JPEG reads and writes on the camera's picture, in steady state:
// each benchmark first runs its operation untimed, so the buffers kept between
// pictures exist, as they do after the first shots of a run. Files live in a
// folder under the system's temporary folder, so reads come from the page cache;
// writes include making the file safe on disk (flushed before it replaces the
// old one), as every real write does. Argument 1 of the writes puts the file in
// /dev/shm instead, where that flush costs nothing: the same work without the disk.

#include <benchmark/benchmark.h>

#include "camera_picture.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_file.h"
#include "imaging/reduced_read.h"

namespace korva::imaging::bench {
namespace {

// Argument: read mode (2 whole, 14 half, 16 quarter, 18 eighth).
void BM_ReadJpegFile(benchmark::State& state) {
    const std::filesystem::path& file = CameraJpegFile();
    PixelArray dib;
    // Two reads: the picture and the codec's spare take turns.
    for (int i = 0; i < 2; ++i) ReadJpegFile(dib, file, static_cast<std::int32_t>(state.range(0)));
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
    const std::filesystem::path file = FileFolder(state.range(0)) / "written.jpg";
    WriteJpegFile(picture, file, 100, 1);
    for (auto _ : state) {
        if (!WriteJpegFile(picture, file, 100, 1)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteJpegFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same encoding into memory only, without the file.
void BM_EncodeJpeg(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    std::vector<std::uint8_t> jpeg;
    EncodeJpeg(picture, 100, 1, jpeg);
    for (auto _ : state) {
        if (!EncodeJpeg(picture, 100, 1, jpeg)) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);

// The picture the quality-100 rewrite's file gives read at 1/2, made from the
// pixels as the rewrite's reader makes it while the file is encoded.
void BM_ReduceAsRead(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    PixelArray half;
    ReduceAsRead(picture, picture.Width(), picture.Height(), 2, half);
    for (auto _ : state) {
        if (!ReduceAsRead(picture, picture.Width(), picture.Height(), 2, half))
            state.SkipWithError("reduce failed");
        benchmark::DoNotOptimize(half.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_ReduceAsRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::imaging::bench
