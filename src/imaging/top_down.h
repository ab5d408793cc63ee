#pragma once

// Moving pixels between a PixelArray and the top-down, red-first buffers that
// image toolkits use (a QImage in Format_RGB888 or Format_RGBA8888 /
// Format_RGBX8888 has exactly these byte orders). This is how a picture box's
// picture is read into the pixel layout and how a pixel array is drawn back onto
// a box's surface.

#include <cstddef>
#include <cstdint>

#include "imaging/pixel_array.h"

namespace korva::imaging {

// Byte order of one pixel in a top-down buffer.
enum class RgbLayout {
    Rgb888,    // R, G, B
    Rgba8888,  // R, G, B, A: alpha is ignored when read and written as 255
};

// Re-creates `data` as a width × height pixel array and fills it from a top-down
// buffer whose rows start `bytesPerLine` bytes apart. Returns false, with `data`
// left empty, when the size cannot be held (see PixelArray::Create).
bool FillFromTopDown(PixelArray& data, const std::uint8_t* pixels, std::int32_t width,
                     std::int32_t height, std::ptrdiff_t bytesPerLine, RgbLayout layout);

// Draws the whole of `data` onto a top-down surface of dstWidth × dstHeight pixels,
// stretched to fill it: each surface pixel takes the nearest picture pixel at or
// before its position, so equal sizes copy exactly and doubling repeats every
// pixel twice. An empty picture leaves the surface as it was.
void StretchToTopDown(const PixelArray& data, std::uint8_t* pixels, std::int32_t dstWidth,
                      std::int32_t dstHeight, std::ptrdiff_t bytesPerLine, RgbLayout layout);

}  // namespace korva::imaging
