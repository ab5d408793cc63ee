#pragma once

// One row of pixels between the two byte orders the program meets: red-green-
// blue-pad (a QImage in Format_RGBX8888, four bytes a pixel) and blue-green-red
// (the pixel layout and BMP files, three bytes a pixel). Every conversion of a
// whole picture runs through RgbxRowToBgr and BgrRowToRgbx: on a processor with
// AVX2 eight pixels a step with byte shuffles, elsewhere four pixels a step in
// words (the portable rows below, which also finish the last few pixels of a
// row). Both give the same bytes.

#include <bit>
#include <cstdint>
#include <cstring>

namespace korva::imaging {

static_assert(std::endian::native == std::endian::little, "pixel words are read little-endian");

namespace pixel_rows {
inline std::uint32_t Load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
// A pixel word R | G << 8 | B << 16 | pad << 24 as B | G << 8 | R << 16, and back
// (with an opaque pad).
inline std::uint32_t ToBgr(std::uint32_t rgbx) {
    return __builtin_bswap32(rgbx) >> 8;
}
inline std::uint32_t ToRgbx(std::uint32_t bgr) {
    return __builtin_bswap32(bgr << 8) | 0xFF000000u;
}

// `width` pixels of red, green, blue, pad to blue, green, red (pad dropped).
inline void RgbxRowToBgrPortable(const std::uint8_t* in, std::uint8_t* out, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + 4 <= width; x += 4, in += 16, out += 12) {
        const std::uint32_t p0 = ToBgr(Load(in)), p1 = ToBgr(Load(in + 4));
        const std::uint32_t p2 = ToBgr(Load(in + 8)), p3 = ToBgr(Load(in + 12));
        Store(out, p0 | p1 << 24);
        Store(out + 4, p1 >> 8 | p2 << 16);
        Store(out + 8, p2 >> 16 | p3 << 8);
    }
    for (; x < width; ++x, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

// `width` pixels of blue, green, red to red, green, blue, 255.
inline void BgrRowToRgbxPortable(const std::uint8_t* in, std::uint8_t* out, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + 4 <= width; x += 4, in += 12, out += 16) {
        const std::uint32_t w0 = Load(in), w1 = Load(in + 4), w2 = Load(in + 8);
        Store(out, ToRgbx(w0));
        Store(out + 4, ToRgbx(w0 >> 24 | w1 << 8));
        Store(out + 8, ToRgbx(w1 >> 16 | w2 << 16));
        Store(out + 12, ToRgbx(w2 >> 8));
    }
    for (; x < width; ++x, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
    }
}

}  // namespace pixel_rows

// As the portable rows, by the fastest way the processor has. Neither reads
// or writes a byte outside the row's pixels.
void RgbxRowToBgr(const std::uint8_t* in, std::uint8_t* out, std::int32_t width);
void BgrRowToRgbx(const std::uint8_t* in, std::uint8_t* out, std::int32_t width);

}  // namespace korva::imaging
