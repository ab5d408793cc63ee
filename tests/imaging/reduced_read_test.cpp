#include "imaging/reduced_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/pictures.h"

namespace korva::imaging {
namespace {

using test::Pixel;

int clamp8(int v) {
    return std::clamp(v, 0, 255);
}

// Pictures that stress what a reduced read keeps: grain in every pixel, hard
// edges between saturated colours (where rounding and clipping part ways),
// smooth ramps and flat areas.
struct Kind {
    const char* name;
    std::function<Pixel(int, int)> at;
};

std::vector<Kind> Kinds() {
    return {
        {"grain",
         [](int x, int row) {
             std::uint32_t s = static_cast<std::uint32_t>(x * 7919 + row * 104729) * 2654435761u;
             const int grain = static_cast<int>(s >> 27) - 16;
             return Pixel{clamp8(x % 256 + grain), clamp8(row % 256 - grain), clamp8(128 + grain)};
         }},
        {"saturated edges",
         [](int x, int row) {
             const int cell = (x / 3 + row / 5) % 4;
             static const Pixel colours[] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 0, 0}};
             return colours[cell];
         }},
        {"black and white checks",
         [](int x, int row) {
             return ((x ^ row) & 1) ? Pixel{255, 255, 255} : Pixel{0, 0, 0};
         }},
        {"ramps",
         [](int x, int row) {
             return Pixel{(x * 255) / 300, (row * 255) / 200, ((x + row) * 3) % 256};
         }},
        {"wrapping sawtooth",
         [](int x, int row) {
             return Pixel{(x * 11) % 256, (row * 13) % 256, ((x + row) * 17) % 256};
         }},
    };
}

struct Size {
    int width, height;
};

// The colour conversion the processor gets gives the portable row's samples
// exactly, at every width around its steps and for the extremes of every
// channel (where the split weights and the rounding would part first), and
// writes no sample past the row.
TEST(ReduceAsReadTest, TheFastColourConversionGivesThePortableSamples) {
    std::vector<std::int32_t> widths;
    for (std::int32_t w = 0; w <= 34; ++w) widths.push_back(w);
    widths.push_back(6000);
    const std::uint8_t extremes[] = {0, 1, 127, 128, 254, 255};
    for (const std::int32_t width : widths) {
        SCOPED_TRACE(width);
        std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(width));
        std::uint32_t noise = 3u + static_cast<std::uint32_t>(width);
        for (std::size_t i = 0; i < bgr.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            // Every other pixel made of extremes, the rest noise.
            bgr[i] =
                (i / 3) % 2 ? extremes[(noise >> 24) % 6] : static_cast<std::uint8_t>(noise >> 24);
        }
        constexpr std::int32_t kUntouched = -12345;
        const auto samples = [&](auto convert) {
            std::vector<std::int32_t> y(width + 8, kUntouched), cb(y), cr(y);
            convert(bgr.data(), width, y.data(), cb.data(), cr.data());
            return std::vector<std::vector<std::int32_t>>{y, cb, cr};
        };
        const auto fast = samples(reduced_read::ConvertRow);
        EXPECT_EQ(fast, samples(reduced_read::ConvertRowPortable));
        for (const auto& channel : fast)
            for (std::size_t i = static_cast<std::size_t>(width); i < channel.size(); ++i)
                ASSERT_EQ(channel[i], kUntouched) << "sample " << i;
    }
}

// The picture made from the pixels is the codec's own reduced read of the
// quality-100 file within 4 levels, at the same size and with the same zeroed
// remainder; over these pictures it is mostly exact.
TEST(ReduceAsReadTest, IsTheCodecsReducedReadOfTheQuality100FileWithin4Levels) {
    for (const Kind& kind : Kinds())
        for (const Size size : {Size{300, 200}, Size{61, 47}, Size{17, 33}, Size{16, 16}})
            for (const std::int32_t mode : {kReadOneHalf, kReadOneQuarter, kReadOneEighth}) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + " mode " + std::to_string(mode));
                const PixelArray picture = test::MakePicture(size.width, size.height, kind.at);
                std::vector<std::uint8_t> file;
                ASSERT_TRUE(EncodeJpeg(picture, 100, 1, file));
                PixelArray read;
                ASSERT_TRUE(DecodeJpeg(file, mode, read));
                PixelArray made;
                ASSERT_TRUE(
                    ReduceAsRead(picture, size.width, size.height, ReadModeDivisor(mode), made));
                ASSERT_EQ(made.Width(), read.Width());
                ASSERT_EQ(made.Height(), read.Height());
                int worst = 0;
                long exact = 0, count = 0;
                for (int line = 0; line <= read.Height(); ++line) {
                    const auto a = read.ScanLine(line), b = made.ScanLine(line);
                    for (std::size_t i = 0; i < a.size(); ++i) {
                        const int d = std::abs(int{a[i]} - int{b[i]});
                        worst = std::max(worst, d);
                        exact += d == 0;
                        ++count;
                    }
                }
                EXPECT_LE(worst, 4);
                EXPECT_GE(exact * 2, count) << "most bytes are exact";
            }
}

// Only the part of the source asked for is used: a picture taken from the
// top-left of a larger one equals the one made from that part alone. Memory
// reused from a larger, brighter picture leaves no trace.
TEST(ReduceAsReadTest, TakesOnlyTheTopLeftPartAskedFor) {
    const auto at = Kinds()[0].at;
    const PixelArray whole = test::MakePicture(100, 80, at);
    const PixelArray part = test::MakePicture(50, 40, at);
    PixelArray fromWhole = test::Uniform(120, 90, {255, 255, 255}), fromPart;
    ASSERT_TRUE(ReduceAsRead(whole, 50, 40, 2, fromWhole));
    ASSERT_TRUE(ReduceAsRead(part, 50, 40, 2, fromPart));
    EXPECT_TRUE(fromWhole == fromPart);
}

TEST(ReduceAsReadTest, RefusesWhatNoReducedReadGivesAndLeavesItsPictureAlone) {
    const PixelArray picture = test::Uniform(40, 30, {10, 20, 30});
    PixelArray out = test::Uniform(3, 2, {1, 2, 3});
    const PixelArray before = out;
    struct Refused {
        int width, height, divisor;
    };
    for (const Refused r : {Refused{40, 30, 1}, Refused{40, 30, 3}, Refused{40, 30, 16},
                            Refused{41, 30, 2}, Refused{40, 31, 2}, Refused{0, 30, 2},
                            Refused{40, -1, 2}, Refused{15, 30, 2}, Refused{40, 15, 8}}) {
        EXPECT_FALSE(ReduceAsRead(picture, r.width, r.height, r.divisor, out))
            << r.width << "x" << r.height << " / " << r.divisor;
        EXPECT_TRUE(out == before);
    }
}

}  // namespace
}  // namespace korva::imaging
