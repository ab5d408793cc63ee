#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

#include "imaging/histogram.h"
#include "imaging/luminance.h"
#include "imaging/processor.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

namespace {

// Pixels looked at together: a block whose bytes are all below the threshold
// holds no hot spot, and most blocks of a photograph are such.
constexpr std::int32_t kBlockPixels = 16;

#if defined(__x86_64__)
// One line painted eight pixels a step: each 128-bit lane takes four pixels
// of three bytes, works out their weighted sums in 32 bits (the same integers
// as ExposureSum) and blends the colour over the hot ones. Returns the pixels
// done; the caller paints the rest. A step loads 28 bytes and stores back 28,
// the last 4 unchanged, so two pixels more than it paints must be left in
// the line: no byte outside the line is touched.
__attribute__((target("avx2"))) std::int32_t PaintLineAvx2(std::uint8_t* p, std::int32_t width,
                                                           std::int32_t atLeast, std::uint8_t below,
                                                           std::uint8_t r, std::uint8_t g,
                                                           std::uint8_t b) {
    constexpr char kNone = -1;
    // Per pixel, red and green as two 16-bit numbers, and blue with a zero.
    const __m256i redGreen = _mm256_setr_epi8(
        2, kNone, 1, kNone, 5, kNone, 4, kNone, 8, kNone, 7, kNone, 11, kNone, 10, kNone, 2, kNone,
        1, kNone, 5, kNone, 4, kNone, 8, kNone, 7, kNone, 11, kNone, 10, kNone);
    const __m256i blue =
        _mm256_setr_epi8(0, kNone, kNone, kNone, 3, kNone, kNone, kNone, 6, kNone, kNone, kNone, 9,
                         kNone, kNone, kNone, 0, kNone, kNone, kNone, 3, kNone, kNone, kNone, 6,
                         kNone, kNone, kNone, 9, kNone, kNone, kNone);
    const __m256i redGreenWeights =
        _mm256_set1_epi32(ExposureSum(1, 0, 0) | ExposureSum(0, 1, 0) << 16);
    const __m256i blueWeight = _mm256_set1_epi32(ExposureSum(0, 0, 1));
    // A pixel's answer spread over its three bytes; the lane's last four
    // bytes are never painted.
    const __m256i spread =
        _mm256_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, kNone, kNone, kNone, kNone, 0, 0, 0,
                         4, 4, 4, 8, 8, 8, 12, 12, 12, kNone, kNone, kNone, kNone);
    const auto c = [](std::uint8_t v) { return static_cast<char>(v); };
    const __m256i colour = _mm256_setr_epi8(
        c(b), c(g), c(r), c(b), c(g), c(r), c(b), c(g), c(r), c(b), c(g), c(r), 0, 0, 0, 0, c(b),
        c(g), c(r), c(b), c(g), c(r), c(b), c(g), c(r), c(b), c(g), c(r), 0, 0, 0, 0);
    const __m256i under = _mm256_set1_epi32(atLeast - 1);
    // A byte at or above `below` is one that stays above zero after taking below - 1.
    const __m256i notHot = _mm256_set1_epi8(static_cast<char>(below == 0 ? 0 : below - 1));
    std::int32_t x = 0;
    for (; x + 10 <= width; x += 8, p += 24) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        // Most steps of a photograph hold no byte that high: nothing to work out.
        if (below > 0 && _mm256_testz_si256(_mm256_subs_epu8(v, notHot),
                                            _mm256_set_epi32(0, -1, -1, -1, 0, -1, -1, -1)))
            continue;
        const __m256i sums =
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, redGreen), redGreenWeights),
                             _mm256_madd_epi16(_mm256_shuffle_epi8(v, blue), blueWeight));
        const __m256i hot = _mm256_shuffle_epi8(_mm256_cmpgt_epi32(sums, under), spread);
        if (_mm256_testz_si256(hot, hot)) continue;
        const __m256i painted = _mm256_blendv_epi8(v, colour, hot);
        // The low lane first: the high lane's store puts its first 4 bytes back.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(painted));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_extracti128_si256(painted, 1));
    }
    return x;
}
#endif

}  // namespace

void cHistogram::markOverExposure(PixelArray& data, std::int32_t tExpose, Rgb cColor) {
    const auto r = static_cast<std::uint8_t>(ExtractR(cColor));
    const auto g = static_cast<std::uint8_t>(ExtractG(cColor));
    const auto b = static_cast<std::uint8_t>(ExtractB(cColor));
    // ExposureLuminance(r, g, b) >= t exactly when its weighted sum reaches 1000·t
    // (the sum is never negative and t is whole), so the loop needs no division.
    const std::int64_t atLeast = std::int64_t{tExpose} * kExposureDivisor;
    // The weights add up to the divisor, so the sum never exceeds 1000 times
    // the pixel's brightest byte: a pixel with every byte below t is not hot.
    static_assert(ExposureSum(1, 1, 1) == kExposureDivisor);
    if (atLeast > ExposureSum(255, 255, 255)) return;
    const std::uint8_t below = static_cast<std::uint8_t>(std::clamp(tExpose, 0, 255));
    const std::int32_t width = data.Width();
    auto paint = [&](std::uint8_t* p, std::int32_t pixels) {
        for (std::int32_t x = 0; x < pixels; ++x, p += 3) {
            if (ExposureSum(p[2], p[1], p[0]) >= atLeast) {
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
    };
#if defined(__x86_64__)
    if (ProcessorHasAvx2()) {
        // Sums are never negative: a threshold at or under zero makes every
        // pixel hot, as zero does, and the sum then fits 32 bits.
        const auto sum = static_cast<std::int32_t>(std::max<std::int64_t>(atLeast, 0));
        OnTwoCores(data.Height(), static_cast<std::int64_t>(data.ImageSize()),
                   [&](std::int32_t first, std::int32_t last, int) {
                       for (std::int32_t y = first; y < last; ++y) {
                           std::uint8_t* p = data.ScanLine(y).data();
                           const std::int32_t done = PaintLineAvx2(p, width, sum, below, r, g, b);
                           paint(p + 3 * static_cast<std::ptrdiff_t>(done), width - done);
                       }
                   });
        return;
    }
#endif
    OnTwoCores(data.Height(), static_cast<std::int64_t>(data.ImageSize()),
               [&](std::int32_t first, std::int32_t last, int) {
                   for (std::int32_t y = first; y < last; ++y) {
                       std::uint8_t* p = data.ScanLine(y).data();
                       std::int32_t x = 0;
                       for (; x + kBlockPixels <= width; x += kBlockPixels, p += 3 * kBlockPixels) {
                           std::uint8_t brightest = 0;
                           for (std::int32_t i = 0; i < 3 * kBlockPixels; ++i)
                               brightest = std::max(brightest, p[i]);
                           if (brightest >= below) paint(p, kBlockPixels);
                       }
                       paint(p, width - x);
                   }
               });
}

}  // namespace korva::imaging
