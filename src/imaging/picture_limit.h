#pragma once

// The largest picture the program reads, shows and finishes, in pixels. It
// is the program's own bound, the same in every process and on every path:
// Qt's reader has a limit of its own (128 MB of pixels in Qt 6.4, about
// 33.5 MP, or whatever QT_IMAGEIO_MAXALLOC says), which the readers here
// never leave to decide.
//
// 200 million pixels holds the largest camera pictures (medium-format bodies
// of 151 MP, 14204 × 10652) with room, and keeps a run's memory at the bound
// (about ten full-size pictures at three bytes a pixel, some 6 GB) within a
// studio computer's. Every byte count of the pixel layouts, the
// views' pictures and the scratch bitmaps stays far below 2^31 there. A
// picture above it (a stitched or multi-shot picture of 400 MP) is refused
// before any of its pixels are decoded, and the refusal names its size.

#include <cstdint>
#include <string>

namespace korva::imaging {

inline constexpr std::int64_t kMostPicturePixels = 200'000'000;

// Whether a width × height picture is within the bound (a size of no
// pixels is not this bound's to refuse).
constexpr bool PictureSizeAccepted(std::int64_t width, std::int64_t height) {
    return width <= 0 || height <= 0 || width * height <= kMostPicturePixels;
}

// The reason for a refused size, as said of a picture (its size first, for a
// narrow status line): "201.6 MP (16000 × 12600 pixels), more than the 200 MP
// the program takes".
std::string PictureSizeRefusal(std::int64_t width, std::int64_t height);

}  // namespace korva::imaging
