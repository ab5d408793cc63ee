#include <benchmark/benchmark.h>

#include "camera_picture.h"
#include "imaging/jpeg_codec.h"

namespace korva::imaging::bench {
namespace {

// Argument: read mode (2 whole, 14 half, 16 quarter, 18 eighth).
void BM_DecodeJpeg(benchmark::State& state) {
    const std::vector<std::uint8_t>& jpeg = CameraJpeg();
    PixelArray dib;
    for (auto _ : state) {
        if (!DecodeJpeg(jpeg, static_cast<std::int32_t>(state.range(0)), dib))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(dib.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_DecodeJpeg)
    ->Arg(kReadWholeImage)
    ->Arg(kReadOneHalf)
    ->Arg(kReadOneQuarter)
    ->Arg(kReadOneEighth)
    ->Unit(benchmark::kMillisecond);

// Arguments: quality, reduction divisor.
void BM_EncodeJpeg(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    std::vector<std::uint8_t> jpeg;
    for (auto _ : state) {
        if (!EncodeJpeg(picture, static_cast<std::int32_t>(state.range(0)),
                        static_cast<std::int32_t>(state.range(1)), jpeg))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_EncodeJpeg)
    ->Args({100, 1})
    ->Args({90, 1})
    ->Args({100, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::imaging::bench
