/*
 * Finds one Code 128 or QR code in a picture held in memory. A picture with a long side above the
 * limit is averaged down to a grey copy and read there first, and the original pixels are read
 * only when that gives nothing or no reduction was needed. Both attempts share the same decoder
 * settings. A library exception ends the read and comes back as text in the result, so a result
 * with neither a find nor an error means that no label was seen.
 */
#include "imaging/labels/label_reader.h"

// The library's text() is UTF-8 only with this set.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace korva::imaging::labels {

namespace {

// Luminance as the library itself computes it from colour.
inline std::uint32_t luma(const std::uint8_t* rgbx) {
    // The weights add up to 1024, so the shift divides by their sum and white stays 255.
    return (306u * rgbx[0] + 601u * rgbx[1] + 117u * rgbx[2]) >> 10;
}

// `picture` reduced by `factor` in each direction into `out` (width × height
// bytes, top row first); each value is the mean of a factor × factor square.
void reduce(const LabelPicture& picture, int factor, std::vector<std::uint8_t>& out, int& width,
            int& height) {
    // Rounding down leaves out a last strip narrower than `factor`, so no square reaches past the
    // picture.
    width = picture.width / factor;
    height = picture.height / factor;
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int pixelBytes = picture.layout == LabelPicture::Layout::Rgbx ? 4 : 1;
    const std::uint32_t cells = static_cast<std::uint32_t>(factor * factor);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width));
    // The source is walked line by line, with one running sum per output column, and divided only
    // once all `factor` lines are in.
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy) {
            const std::uint8_t* line =
                picture.pixels +
                static_cast<std::ptrdiff_t>(y * factor + dy) * picture.bytesPerLine;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = line + static_cast<std::ptrdiff_t>(x) * factor * pixelBytes;
                std::uint32_t s = 0;
                for (int dx = 0; dx < factor; ++dx, p += pixelBytes)
                    s += pixelBytes == 4 ? luma(p) : *p;
                sums[static_cast<std::size_t>(x)] += s;
            }
        }
        std::uint8_t* row = out.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<std::uint8_t>(sums[static_cast<std::size_t>(x)] / cells);
    }
}

LabelRead readOnce(const ZXing::ImageView& view) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    // ReadLabel does its own reduction, so the library need not repeat it.
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    LabelRead read;
    if (!r.isValid()) return read;
    read.found = true;
    read.text = r.text();
    // Only two formats are asked for, so whatever is not a QR code is Code 128.
    read.symbology = r.format() == ZXing::BarcodeFormat::QRCode ? "QR Code" : "Code 128";
    return read;
}

}  // namespace

LabelRead ReadLabel(const LabelPicture& picture) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return {};
    // Kept per thread, so concurrent reads do not share a buffer and later ones reuse its memory.
    thread_local std::vector<std::uint8_t> reduced;
    try {
        const int longSide = std::max(picture.width, picture.height);
        // Rounded up so that the reduced side never exceeds the limit: 3000 gives 1, 3001 gives 2
        // and a side of 1500.
        const int factor = (longSide + kLabelReadSide - 1) / kLabelReadSide;
        if (factor > 1) {
            int width = 0, height = 0;
            reduce(picture, factor, reduced, width, height);
            const ZXing::ImageView small(reduced.data(), width, height, ZXing::ImageFormat::Lum);
            if (LabelRead r = readOnce(small); r.found) return r;
        }
        // At full size the library reads the pixels where they are.
        const bool grey = picture.layout == LabelPicture::Layout::Grey;
        return readOnce(ZXing::ImageView(picture.pixels, picture.width, picture.height,
                                         grey ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::RGBX,
                                         picture.bytesPerLine));
    } catch (const std::exception& e) {
        LabelRead failed;
        failed.error = e.what();
        return failed;
    }
}

}  // namespace korva::imaging::labels
