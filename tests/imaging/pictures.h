#pragma once

// Synthetic pictures for the imaging tests, described top-down in (r, g, b) as a
// viewer sees them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "imaging/pixel_array.h"

namespace korva::imaging::test {

using Pixel = std::array<int, 3>;  // r, g, b

// A width × height picture whose pixel at column x, row `row` (0 = top) is f(x, row).
inline PixelArray MakePicture(int width, int height, const std::function<Pixel(int, int)>& f) {
    PixelArray p;
    p.Create(width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const Pixel c = f(x, row);
            const int line = height - 1 - row;
            p(3 * x + 2, line) = static_cast<std::uint8_t>(c[0]);
            p(3 * x + 1, line) = static_cast<std::uint8_t>(c[1]);
            p(3 * x + 0, line) = static_cast<std::uint8_t>(c[2]);
        }
    return p;
}

inline PixelArray Uniform(int width, int height, Pixel c) {
    return MakePicture(width, height, [c](int, int) { return c; });
}

// Pixel at column x, row `row` (0 = top), read back as (r, g, b).
inline Pixel PixelAt(const PixelArray& p, int x, int row) {
    const int line = p.Height() - 1 - row;
    return {p(3 * x + 2, line), p(3 * x + 1, line), p(3 * x, line)};
}

// The largest difference between two pictures of one size, in levels, over
// every byte (pad bytes and the extra line included).
inline int WorstDifference(const PixelArray& a, const PixelArray& b) {
    int worst = 0;
    for (int line = 0; line <= a.Height(); ++line) {
        const auto x = a.ScanLine(line), y = b.ScanLine(line);
        for (std::size_t i = 0; i < x.size(); ++i)
            worst = std::max(worst, std::abs(int{x[i]} - int{y[i]}));
    }
    return worst;
}

// A JPEG whose frame header claims `width` × `height` pixels: its data still
// holds the picture it was made of, so only what is read from the header
// before any decoding can be trusted. The frame header is the first SOFn marker
// (its size fields follow the segment length and the sample precision).
inline std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> jpeg, int width,
                                                 int height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] < 0xC0 || jpeg[i + 1] > 0xC2) continue;
        jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
        jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
        jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
        jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
        break;
    }
    return jpeg;
}

}  // namespace korva::imaging::test
