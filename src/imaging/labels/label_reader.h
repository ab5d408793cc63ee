#pragma once

// Reading a product's label in a picture: the first Code 128 barcode or QR
// code the barcode library finds. A camera picture is first read reduced
// (its long side at most kLabelReadSide pixels, each pixel the mean of a
// square of the picture's), which finds a label of ordinary size in a fraction
// of the full picture's time; only when that finds nothing is the picture read
// again at full size, for a label too small to survive the reduction. The
// reduced picture's buffer is kept from read to read on each thread, as the other
// camera-size buffers are.
//
// The text is handed back as the label holds it; whether it is fit to name
// pictures is the caller's to judge.

#include <cstdint>
#include <string>

namespace korva::imaging::labels {

// The long side a picture is reduced to before the first read.
inline constexpr int kLabelReadSide = 3000;

// Pixels in memory, top row first.
struct LabelPicture {
    enum class Layout { Rgbx, Grey };
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    Layout layout = Layout::Rgbx;
};

struct LabelRead {
    bool found = false;
    std::string text;       // the label's contents, when found
    std::string symbology;  // "Code 128" or "QR Code", when found
    std::string error;      // when the library itself failed
};

LabelRead ReadLabel(const LabelPicture& picture);

}  // namespace korva::imaging::labels
