#include "imaging/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace korva::imaging {
namespace {

// Bytes around each row that no conversion may touch.
constexpr std::size_t kGuard = 40;
constexpr std::uint8_t kGuardByte = 0xA5;

std::vector<std::uint8_t> NoiseBytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(n);
    for (std::uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

using Row = void (*)(const std::uint8_t*, std::uint8_t*, std::int32_t);

// Converts `in` (`inBytes` a pixel) into a guarded row of `outBytes` a pixel.
std::vector<std::uint8_t> Converted(Row row, const std::vector<std::uint8_t>& in,
                                    std::int32_t width, std::size_t outBytes) {
    std::vector<std::uint8_t> out(2 * kGuard + outBytes * static_cast<std::size_t>(width),
                                  kGuardByte);
    row(in.data(), out.data() + kGuard, width);
    return out;
}

// Widths around every step of eight and four pixels and the rows' tails,
// and a camera's; each by the row the processor gets and by the portable row,
// against byte by byte.
TEST(PixelRowsTest, RowsAreTurnedAroundByteForByteAndNoFurther) {
    struct Direction {
        const char* name;
        Row chosen, portable;
        std::size_t inBytes, outBytes;
    };
    const Direction directions[] = {
        {"RGBX to BGR", RgbxRowToBgr, pixel_rows::RgbxRowToBgrPortable, 4, 3},
        {"BGR to RGBX", BgrRowToRgbx, pixel_rows::BgrRowToRgbxPortable, 3, 4},
    };
    std::vector<std::int32_t> widths;
    for (std::int32_t w = 0; w <= 35; ++w) widths.push_back(w);
    widths.push_back(6000);
    for (const Direction& d : directions)
        for (const std::int32_t width : widths) {
            SCOPED_TRACE(testing::Message() << d.name << ", " << width << " pixels");
            // The input ends where the row does: a read past it would be a read
            // past the picture.
            const std::vector<std::uint8_t> in =
                NoiseBytes(d.inBytes * static_cast<std::size_t>(width), 7u + width);
            std::vector<std::uint8_t> expected(
                2 * kGuard + d.outBytes * static_cast<std::size_t>(width), kGuardByte);
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = in.data() + d.inBytes * x;
                std::uint8_t* q = expected.data() + kGuard + d.outBytes * x;
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                if (d.outBytes == 4) q[3] = 255;
            }
            EXPECT_EQ(Converted(d.chosen, in, width, d.outBytes), expected);
            EXPECT_EQ(Converted(d.portable, in, width, d.outBytes), expected);
        }
}

}  // namespace
}  // namespace korva::imaging
