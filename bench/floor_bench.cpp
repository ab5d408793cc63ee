// The reference figures the others are measured against: the floor F of
// timed_floor.h on this program's picture (CameraJpeg), TurboJPEG alone doing
// what the program's reads and writes do, and a plain read of a picture's bytes.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstring>

#include "camera_picture.h"
#include "imaging/jpeg_codec.h"
#include "timed_floor.h"

namespace korva::imaging::bench {
namespace {

// A handle and an output buffer made once, outside the timed loop.
struct Turbo {
    tjhandle decompress = tjInitDecompress();
    tjhandle compress = tjInitCompress();
    unsigned char* out =
        tjAlloc(static_cast<int>(tjBufSize(kCameraWidth, kCameraHeight, TJSAMP_444)));
    ~Turbo() {
        tjFree(out);
        tjDestroy(compress);
        tjDestroy(decompress);
    }
    // Decodes at 1 / divisor into the top rows of `dib`, with its full row stride.
    bool decode(PixelArray& dib, int divisor) {
        const std::vector<std::uint8_t>& jpeg = CameraJpeg();
        const tjscalingfactor scale{1, divisor};
        const int w = TJSCALED(dib.Width(), scale), h = TJSCALED(dib.Height(), scale);
        std::uint8_t* top =
            dib.DIBSectionBitsPtr() + static_cast<std::size_t>(dib.Height() - h) *
                                          static_cast<std::size_t>(dib.BytesPerScanLine());
        return tjDecompress2(decompress, jpeg.data(), jpeg.size(), top, w, dib.BytesPerScanLine(),
                             h, TJPF_BGR, TJFLAG_BOTTOMUP) == 0;
    }
    bool encode(const PixelArray& dib, int quality, int subsampling, unsigned long& size) {
        return tjCompress2(compress, dib.DIBSectionBitsPtr(), dib.Width(), dib.BytesPerScanLine(),
                           dib.Height(), TJPF_BGR, &out, &size, subsampling, quality,
                           TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) == 0;
    }
};

void BM_Floor(benchmark::State& state) {
    FloorSampler floor(CameraJpeg());
    floor.Sample();
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor.Sample());
        if (!floor.ok()) state.SkipWithError("the camera picture cannot be decoded and encoded");
    }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

// Argument: read mode, turned into the scale the program's read uses.
void BM_TurboDecode(benchmark::State& state) {
    Turbo turbo;
    PixelArray dib;
    dib.Create(kCameraWidth, kCameraHeight);
    const int divisor = ReadModeDivisor(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        if (!turbo.decode(dib, divisor)) state.SkipWithError(tjGetErrorStr2(turbo.decompress));
        benchmark::DoNotOptimize(dib.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_TurboDecode)
    ->Arg(kReadWholeImage)
    ->Arg(kReadOneHalf)
    ->Arg(kReadOneQuarter)
    ->Arg(kReadOneEighth)
    ->Unit(benchmark::kMillisecond);

// Quality 100 with the sampling the program's writer uses.
void BM_TurboCompress(benchmark::State& state) {
    Turbo turbo;
    const PixelArray& picture = CameraPicture();
    unsigned long size = 0;
    turbo.encode(picture, 100, TJSAMP_420, size);
    for (auto _ : state) {
        if (!turbo.encode(picture, 100, TJSAMP_420, size))
            state.SkipWithError(tjGetErrorStr2(turbo.compress));
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_TurboCompress)->Unit(benchmark::kMillisecond);

// Every byte of the picture loaded once: what any pass over it costs at least.
void BM_PlainRead(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    const std::uint8_t* bytes = picture.DIBSectionBitsPtr();
    const std::size_t words = picture.ImageSize() / 8;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t w;
            std::memcpy(&w, bytes + 8 * i, 8);
            sum += w;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::imaging::bench
