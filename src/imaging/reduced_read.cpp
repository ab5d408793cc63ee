#include "imaging/reduced_read.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <vector>

#include "imaging/processor.h"

namespace korva::imaging {

namespace {

constexpr int kScale = 16;  // the codec's fixed-point bits for colour conversion
constexpr std::int32_t kHalf = std::int32_t{1} << (kScale - 1);
constexpr std::int32_t Fix(double x) {
    return static_cast<std::int32_t>(x * (1 << kScale) + 0.5);
}

#if defined(__x86_64__)
// Eight pixels a step, each 128-bit lane four: the pixels' bytes are spread
// into pairs of 16-bit numbers, (red, green) and (blue, green), and each
// weighted sum is two multiply-adds of those pairs. The weights are the
// portable row's, split where one does not fit 16 bits (green's share of
// luma) or put in as a shift (the halves, 32768): the same integers, so the
// same samples.
constexpr std::int32_t WeightPair(std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low & 0xFFFF) |
                                     static_cast<std::uint32_t>(high) << 16);
}

__attribute__((target("avx2"))) std::int32_t ConvertRowAvx2(const std::uint8_t* bgr, std::int32_t n,
                                                            std::int32_t* y, std::int32_t* cb,
                                                            std::int32_t* cr) {
    constexpr char kNone = -1;
    const __m256i redGreen = _mm256_setr_epi8(
        2, kNone, 1, kNone, 5, kNone, 4, kNone, 8, kNone, 7, kNone, 11, kNone, 10, kNone, 2, kNone,
        1, kNone, 5, kNone, 4, kNone, 8, kNone, 7, kNone, 11, kNone, 10, kNone);
    const __m256i blueGreen = _mm256_setr_epi8(
        0, kNone, 1, kNone, 3, kNone, 4, kNone, 6, kNone, 7, kNone, 9, kNone, 10, kNone, 0, kNone,
        1, kNone, 3, kNone, 4, kNone, 6, kNone, 7, kNone, 9, kNone, 10, kNone);
    constexpr std::int32_t kGreenPart = Fix(0.58700) / 2;  // of luma's green weight, each part
    static_assert(Fix(0.5) == std::int32_t{1} << (kScale - 1));
    const __m256i lumaRedGreen = _mm256_set1_epi32(WeightPair(Fix(0.29900), kGreenPart));
    const __m256i lumaBlueGreen =
        _mm256_set1_epi32(WeightPair(Fix(0.11400), Fix(0.58700) - kGreenPart));
    const __m256i cbRedGreen = _mm256_set1_epi32(WeightPair(-Fix(0.16874), -Fix(0.33126)));
    const __m256i crBlueGreen = _mm256_set1_epi32(WeightPair(-Fix(0.08131), -Fix(0.41869)));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i half = _mm256_set1_epi32(kHalf);
    const __m256i chromaRound = _mm256_set1_epi32((128 << kScale) + kHalf - 1);
    std::int32_t x = 0;
    // A step loads 16 bytes at 0 and at 12: two pixels more than it converts
    // are left, so no load reaches past the row.
    for (; x + 10 <= n; x += 8, bgr += 24) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 12));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256i rg = _mm256_shuffle_epi8(v, redGreen);
        const __m256i bg = _mm256_shuffle_epi8(v, blueGreen);
        const __m256i luma =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg, lumaRedGreen),
                                              _mm256_madd_epi16(bg, lumaBlueGreen)),
                             half);
        const __m256i blue = _mm256_slli_epi32(_mm256_and_si256(bg, low16), kScale - 1);
        const __m256i red = _mm256_slli_epi32(_mm256_and_si256(rg, low16), kScale - 1);
        const __m256i blueDiff = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(rg, cbRedGreen), blue), chromaRound);
        const __m256i redDiff = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(bg, crBlueGreen), red), chromaRound);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + x), _mm256_srai_epi32(luma, kScale));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cb + x),
                            _mm256_srai_epi32(blueDiff, kScale));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cr + x), _mm256_srai_epi32(redDiff, kScale));
    }
    return x;
}
#endif

}  // namespace

namespace reduced_read {

// The encoder's RGB to YCbCr, multiplication for multiplication as its tables
// hold them: each sample rounded as the encoder rounds it. Written for the
// compiler to vectorise.
void ConvertRowPortable(const std::uint8_t* __restrict bgr, std::int32_t n,
                        std::int32_t* __restrict y, std::int32_t* __restrict cb,
                        std::int32_t* __restrict cr) {
    constexpr std::int32_t kChromaRound = (128 << kScale) + kHalf - 1;
    for (std::int32_t x = 0; x < n; ++x) {
        const std::int32_t b = bgr[3 * x], g = bgr[3 * x + 1], r = bgr[3 * x + 2];
        y[x] = (Fix(0.29900) * r + Fix(0.58700) * g + Fix(0.11400) * b + kHalf) >> kScale;
        cb[x] = (-Fix(0.16874) * r - Fix(0.33126) * g + Fix(0.5) * b + kChromaRound) >> kScale;
        cr[x] = (Fix(0.5) * r - Fix(0.41869) * g - Fix(0.08131) * b + kChromaRound) >> kScale;
    }
}

void ConvertRow(const std::uint8_t* bgr, std::int32_t n, std::int32_t* y, std::int32_t* cb,
                std::int32_t* cr) {
    std::int32_t done = 0;
#if defined(__x86_64__)
    if (ProcessorHasAvx2()) done = ConvertRowAvx2(bgr, n, y, cb, cr);
#endif
    ConvertRowPortable(bgr + 3 * static_cast<std::ptrdiff_t>(done), n - done, y + done, cb + done,
                       cr + done);
}

}  // namespace reduced_read

namespace {

// One row of 4:2:0 cells from two converted rows: the four lumas' sum, and
// the encoder's chroma sample, the 2 × 2 average with its rounding
// alternating 1 and 2.
__attribute__((target_clones("avx2", "default"))) void PairRows(
    std::int32_t cells, const std::int32_t* __restrict y0, const std::int32_t* __restrict y1,
    const std::int32_t* __restrict cb0, const std::int32_t* __restrict cb1,
    const std::int32_t* __restrict cr0, const std::int32_t* __restrict cr1,
    std::int32_t* __restrict lumaSum, std::int32_t* __restrict cbSample,
    std::int32_t* __restrict crSample) {
    for (std::int32_t c = 0; c < cells; ++c) {
        const std::int32_t bias = 1 + (c & 1);
        lumaSum[c] = y0[2 * c] + y0[2 * c + 1] + y1[2 * c] + y1[2 * c + 1];
        cbSample[c] = (cb0[2 * c] + cb0[2 * c + 1] + cb1[2 * c] + cb1[2 * c + 1] + bias) >> 2;
        crSample[c] = (cr0[2 * c] + cr0[2 * c + 1] + cr1[2 * c] + cr1[2 * c + 1] + bias) >> 2;
    }
}

// The decoder's YCbCr to RGB, computed as its tables are: luma and chroma
// as the averages of their sums (rounded by the shifts), the colour
// differences rounded as the tables round them, and every result clipped.
__attribute__((target_clones("avx2", "default"))) void OutputRow(
    std::int32_t n, const std::int32_t* __restrict lumaSum, const std::int32_t* __restrict cbSum,
    const std::int32_t* __restrict crSum, int lumaShift, int chromaShift,
    std::uint8_t* __restrict bgr) {
    const std::int32_t lumaRound = (1 << lumaShift) >> 1;
    const std::int32_t chromaRound = (1 << chromaShift) >> 1;
    for (std::int32_t o = 0; o < n; ++o) {
        const std::int32_t y = (lumaSum[o] + lumaRound) >> lumaShift;
        const std::int32_t blue = ((cbSum[o] + chromaRound) >> chromaShift) - 128;
        const std::int32_t red = ((crSum[o] + chromaRound) >> chromaShift) - 128;
        const std::int32_t b = y + ((Fix(1.77200) * blue + kHalf) >> kScale);
        const std::int32_t g = y + ((-Fix(0.34414) * blue + kHalf - Fix(0.71414) * red) >> kScale);
        const std::int32_t r = y + ((Fix(1.40200) * red + kHalf) >> kScale);
        bgr[3 * o] = static_cast<std::uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
        bgr[3 * o + 1] = static_cast<std::uint8_t>(g < 0 ? 0 : (g > 255 ? 255 : g));
        bgr[3 * o + 2] = static_cast<std::uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
    }
}

// One converted row; the columns past the picture repeat its last one, as the
// encoder's do.
struct Row {
    std::vector<std::int32_t> y, cb, cr;
    void Resize(std::size_t n) {
        y.resize(n);
        cb.resize(n);
        cr.resize(n);
    }
    void Convert(const std::uint8_t* line, std::int32_t width) {
        reduced_read::ConvertRow(line, width, y.data(), cb.data(), cr.data());
        const auto last = static_cast<std::size_t>(width - 1);
        std::fill(y.begin() + width, y.end(), y[last]);
        std::fill(cb.begin() + width, cb.end(), cb[last]);
        std::fill(cr.begin() + width, cr.end(), cr[last]);
    }
};

// log2 of a power of two.
int log2Of(std::int32_t v) {
    return std::countr_zero(static_cast<std::uint32_t>(v));
}

}  // namespace

bool CanReduceAsRead(std::int32_t width, std::int32_t height, std::int32_t divisor) {
    constexpr std::int32_t kSmallest = 16;
    return (divisor == 2 || divisor == 4 || divisor == 8) && width >= kSmallest &&
           height >= kSmallest;
}

bool ReduceAsRead(const PixelArray& dib, std::int32_t width, std::int32_t height,
                  std::int32_t divisor, PixelArray& out) {
    if (!CanReduceAsRead(width, height, divisor) || width > dib.Width() || height > dib.Height())
        return false;
    const std::int32_t outWidth = (width + divisor - 1) / divisor;
    const std::int32_t outHeight = (height + divisor - 1) / divisor;
    // Columns out to whole reduced pixels.
    const std::int32_t columns = outWidth * divisor;
    const std::int32_t cells = columns / 2;
    const auto cellCount = static_cast<std::size_t>(cells);
    const auto outCount = static_cast<std::size_t>(outWidth);
    Row top, bottom;
    std::vector<std::int32_t> cellLuma, cellCb, cellCr, lumaSum, cbSum, crSum;
    try {
        top.Resize(static_cast<std::size_t>(columns));
        bottom.Resize(static_cast<std::size_t>(columns));
        cellLuma.resize(cellCount);
        cellCb.resize(cellCount);
        cellCr.resize(cellCount);
        lumaSum.resize(outCount);
        cbSum.resize(outCount);
        crSum.resize(outCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Into the memory `out` already has, when it is large enough.
    if (!out.CreateForOverwrite(width, height)) return false;
    ClearOutsideTopLeft(out, outWidth, outHeight);

    const std::int32_t cellsAcross = divisor / 2;  // 4:2:0 cells across a reduced pixel
    // Averages over divisor² lumas and cellsAcross² chroma samples, rounded.
    const int lumaShift = 2 * log2Of(divisor);
    const int chromaShift = 2 * log2Of(cellsAcross);
    // At 1/2 a reduced pixel is one cell, whose sums need no adding up.
    const bool one = cellsAcross == 1;
    auto line = [&](std::int32_t row) {
        return dib.ScanLine(dib.Height() - 1 - std::min(row, height - 1)).data();
    };
    for (std::int32_t oy = 0; oy < outHeight; ++oy) {
        if (!one) {
            std::fill(lumaSum.begin(), lumaSum.end(), 0);
            std::fill(cbSum.begin(), cbSum.end(), 0);
            std::fill(crSum.begin(), crSum.end(), 0);
        }
        for (std::int32_t pair = 0; pair < cellsAcross; ++pair) {
            const std::int32_t row = oy * divisor + pair * 2;
            top.Convert(line(row), width);
            bottom.Convert(line(row + 1), width);
            PairRows(cells, top.y.data(), bottom.y.data(), top.cb.data(), bottom.cb.data(),
                     top.cr.data(), bottom.cr.data(), one ? lumaSum.data() : cellLuma.data(),
                     one ? cbSum.data() : cellCb.data(), one ? crSum.data() : cellCr.data());
            if (one) continue;
            for (std::size_t c = 0; c < cellCount; ++c) {
                const std::size_t o = c / static_cast<std::size_t>(cellsAcross);
                lumaSum[o] += cellLuma[c];
                cbSum[o] += cellCb[c];
                crSum[o] += cellCr[c];
            }
        }
        OutputRow(outWidth, lumaSum.data(), cbSum.data(), crSum.data(), lumaShift, chromaShift,
                  out.ScanLine(height - 1 - oy).data());
    }
    return true;
}

}  // namespace korva::imaging
