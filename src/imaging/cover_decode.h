#pragma once

// Pictures read small enough to hold many of them: a JPEG is decoded at the
// smallest of the codec's scales (1/8, 2/8, … 8/8) at which it still covers a
// given size, so a view that size is filled without enlarging the picture. A
// 6000 × 4000 picture meant for a 1620 × 1080 view is decoded at 3/8, 2250 ×
// 1500, holding 10 MB instead of 72 MB. The file itself is only read.

#include <QImage>
#include <QSize>
#include <filesystem>
#include <span>
#include <string>

namespace korva::imaging {

struct CoverScale {
    int num = 1, denom = 1;
    bool operator==(const CoverScale&) const = default;
};

// The smallest decode scale at which a picture of `picture` size still covers
// `view`; 1/1 when only the whole size does (the picture is never enlarged).
CoverScale ScaleToCover(QSize picture, QSize view);

// Decodes a JPEG at ScaleToCover into a picture of 8-bit RGB (three bytes a
// pixel), with the codec's fast transform and upsampling: the picture is
// looked at, never stored. When `out` already has the decoded size and holds
// its memory alone, the picture is decoded into that memory, so a caller that
// keeps frames chooses where they live. False, with the codec's reason in
// `error` and `out` left empty, when it cannot be read. A picture decoded
// with a warning (damaged, cut short) is still given; `clean` tells whether
// there was none.
bool DecodeJpegToCover(std::span<const std::uint8_t> jpeg, QSize view, QImage& out,
                       std::string* error, bool* clean = nullptr);

// Memory for an 8-bit RGB frame. Frames are large and a spin preview takes
// dozens of fresh ones at once: the memory is advised for the system's large
// pages, where it offers them, so it is brought in a few faults per frame
// instead of thousands. Null when there is not enough memory.
QImage NewFrame(QSize size);

// A picture file read to cover `view`: a JPEG (by its content) through the
// scaled decode; any other picture Qt reads, reduced after reading. The
// result is 8-bit RGB. `clean`: the file was a JPEG decoded without warning;
// `pictureSize`: the picture's own size.
bool ReadPictureToCover(const std::filesystem::path& file, QSize view, QImage& out,
                        std::string* error, bool* clean = nullptr, QSize* pictureSize = nullptr);

}  // namespace korva::imaging
