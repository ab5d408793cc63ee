/*
 * Times building the histogram and marking over-exposure, each on the whole camera picture.
 */
#include <benchmark/benchmark.h>

#include "camera_picture.h"
#include "imaging/histogram.h"

namespace korva::imaging::bench {
namespace {

void BM_GenerateHistogram(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    cHistogram histogram;
    for (auto _ : state) {
        histogram.GenerateHistogram(picture);
        benchmark::DoNotOptimize(histogram.HighestAt(kKindLuminance));
    }
}
BENCHMARK(BM_GenerateHistogram)->Unit(benchmark::kMillisecond);

void BM_markOverExposure(benchmark::State& state) {
    // A copy, because the marking writes into its argument and CameraPicture() is shared. It is
    // not restored between iterations, so each later one starts from what the last left.
    PixelArray picture = CameraPicture();
    for (auto _ : state) {
        cHistogram::markOverExposure(picture, 200, RGB(255, 0, 0));
        benchmark::DoNotOptimize(picture.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_markOverExposure)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::imaging::bench
