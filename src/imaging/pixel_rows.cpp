#include "imaging/pixel_rows.h"

#include "imaging/processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korva::imaging {

namespace {

using RowFunction = void (*)(const std::uint8_t*, std::uint8_t*, std::int32_t);

#if defined(__x86_64__)
// Eight pixels a step: each 128-bit lane turns four pixels around with one
// byte shuffle. The build targets every x86-64, so these are compiled for
// AVX2 alone and chosen when the processor has it.
__attribute__((target("avx2"))) void RgbxRowToBgrAvx2(const std::uint8_t* in, std::uint8_t* out,
                                                      std::int32_t width) {
    // Per lane: four pixels' blue, green, red into the lane's first 12 bytes.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    // The two lanes' 12 bytes side by side.
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::int32_t x = 0;
    for (; x + 8 <= width; x += 8, in += 32, out += 24) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, order), join);
        // 24 bytes stored exactly: 16 and 8.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(v));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(v, 1));
    }
    pixel_rows::RgbxRowToBgrPortable(in, out, width - x);
}

__attribute__((target("avx2"))) void BgrRowToRgbxAvx2(const std::uint8_t* in, std::uint8_t* out,
                                                      std::int32_t width) {
    // Per lane: four pixels of three bytes (the lane's first 12) to red,
    // green, blue and an opaque pad.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2,
                                           1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::int32_t x = 0;
    // Each step loads 16 bytes at 0 and at 12, 28 in all: two pixels more
    // than it converts are left, so no load reaches past the row.
    for (; x + 10 <= width; x += 8, in += 24, out += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_or_si256(_mm256_shuffle_epi8(v, order), opaque));
    }
    pixel_rows::BgrRowToRgbxPortable(in, out, width - x);
}
#endif

// The AVX2 row when the processor has it; chosen at the first call.
RowFunction Chosen(RowFunction avx2, RowFunction portable) {
    return ProcessorHasAvx2() ? avx2 : portable;
}

#if !defined(__x86_64__)
constexpr RowFunction RgbxRowToBgrAvx2 = pixel_rows::RgbxRowToBgrPortable;
constexpr RowFunction BgrRowToRgbxAvx2 = pixel_rows::BgrRowToRgbxPortable;
#endif

}  // namespace

void RgbxRowToBgr(const std::uint8_t* in, std::uint8_t* out, std::int32_t width) {
    static const RowFunction row = Chosen(RgbxRowToBgrAvx2, pixel_rows::RgbxRowToBgrPortable);
    row(in, out, width);
}

void BgrRowToRgbx(const std::uint8_t* in, std::uint8_t* out, std::int32_t width) {
    static const RowFunction row = Chosen(BgrRowToRgbxAvx2, pixel_rows::BgrRowToRgbxPortable);
    row(in, out, width);
}

}  // namespace korva::imaging
