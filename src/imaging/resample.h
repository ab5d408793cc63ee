#pragma once

// Picture resizing with a Lanczos-3 filter (three lobes of a windowed sinc),
// separable: rows first, then columns. When a picture is made smaller the
// filter is widened by the reduction, so every source pixel counts and fine
// detail does not alias into moiré; when it is made larger it interpolates.
// Pixels are 8-bit RGB, three bytes each, scan lines top-down.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva::imaging {

struct RgbView {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0;
    std::ptrdiff_t stride = 0;  // bytes from one scan line to the next
};

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * 3 bytes a line, no padding
    RgbView View() const { return {pixels.data(), width, height, std::ptrdiff_t{width} * 3}; }
};

// Resizes the part of `src` that starts at (x, y) and is w × h source pixels
// (fractions allowed) to `outWidth` × `outHeight`. The filter may read pixels
// around that part, as far as the picture goes; beyond its edges the edge
// pixels repeat. The part must lie inside `src` and the out size be positive.
void ResampleLanczos3(const RgbView& src, double x, double y, double w, double h, int outWidth,
                      int outHeight, RgbImage& out);

}  // namespace korva::imaging
