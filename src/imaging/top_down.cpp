/*
 * Converts between top-down, red-first buffers and a PixelArray, whose lines are stored bottom-up
 * with blue first. Both directions mirror the row number and swap the first and third byte of each
 * pixel. The rows are shared out by OnTwoCores, which works without locks because each row writes
 * only its own destination line, and which returns only when all rows are done, so the lambdas may
 * capture locals by reference.
 */
#include "imaging/top_down.h"

#include <cstring>
#include <vector>

#include "imaging/pixel_rows.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

namespace {

constexpr std::int32_t BytesPerPixel(RgbLayout layout) {
    return layout == RgbLayout::Rgb888 ? 3 : 4;
}

}  // namespace

bool FillFromTopDown(PixelArray& data, const std::uint8_t* pixels, std::int32_t width,
                     std::int32_t height, std::ptrdiff_t bytesPerLine, RgbLayout layout) {
    // Every byte is written below (pad bytes and the extra line as zeros), so
    // the memory need not be cleared first.
    if (!data.CreateForOverwrite(width, height)) return false;
    const std::int32_t step = BytesPerPixel(layout);
    // The line length is read after the array has its new size. The pad is what remains of a line
    // after three bytes per pixel.
    const auto pad = static_cast<std::size_t>(data.BytesPerScanLine() - 3 * width);
    OnTwoCores(height, static_cast<std::int64_t>(data.ImageSize()),
               [&](std::int32_t first, std::int32_t last, int) {
                   for (std::int32_t row = first; row < last; ++row) {
                       const std::uint8_t* src = pixels + row * bytesPerLine;
                       std::uint8_t* dst = data.ScanLine(height - 1 - row).data();
                       if (layout == RgbLayout::Rgba8888) {
                           RgbxRowToBgr(src, dst, width);
                       } else {
                           for (std::int32_t x = 0; x < width; ++x, src += step) {
                               dst[3 * x + 0] = src[2];
                               dst[3 * x + 1] = src[1];
                               dst[3 * x + 2] = src[0];
                           }
                       }
                       std::memset(dst + 3 * width, 0, pad);
                   }
               });
    std::memset(data.ScanLine(height).data(), 0, static_cast<std::size_t>(data.BytesPerScanLine()));
    return true;
}

void StretchToTopDown(const PixelArray& data, std::uint8_t* pixels, std::int32_t dstWidth,
                      std::int32_t dstHeight, std::ptrdiff_t bytesPerLine, RgbLayout layout) {
    const std::int32_t srcWidth = data.Width();
    const std::int32_t srcHeight = data.Height();
    if (srcWidth == 0 || srcHeight == 0 || dstWidth <= 0 || dstHeight <= 0) return;
    const std::int32_t step = BytesPerPixel(layout);
    // Source byte of each surface column, worked out once instead of per pixel.
    std::vector<std::int32_t> column(static_cast<std::size_t>(dstWidth));
    // The product is taken in 64 bits because two large widths can overflow 32. Stretching 3
    // pixels to 6 gives source pixels 0, 0, 1, 1, 2, 2, stored as byte offsets 0, 0, 3, 3, 6, 6.
    // Since x stays below dstWidth, the result stays below srcWidth.
    for (std::int32_t x = 0; x < dstWidth; ++x)
        column[static_cast<std::size_t>(x)] =
            3 * static_cast<std::int32_t>(static_cast<std::int64_t>(x) * srcWidth / dstWidth);
    // Only the widths need to agree for whole rows to be converted at once, since the source row
    // is chosen separately for each surface row.
    const bool sameWidth = srcWidth == dstWidth;
    OnTwoCores(dstHeight, static_cast<std::int64_t>(dstHeight) * bytesPerLine,
               [&](std::int32_t firstRow, std::int32_t lastRow, int) {
                   for (std::int32_t row = firstRow; row < lastRow; ++row) {
                       // Rows are matched top-down, as the surface sees the picture.
                       const auto srcRow = static_cast<std::int32_t>(
                           static_cast<std::int64_t>(row) * srcHeight / dstHeight);
                       const std::uint8_t* line = data.ScanLine(srcHeight - 1 - srcRow).data();
                       std::uint8_t* dst = pixels + row * bytesPerLine;
                       if (sameWidth && layout == RgbLayout::Rgba8888) {
                           // The common case, a picture drawn at its own size: a straight copy.
                           BgrRowToRgbx(line, dst, dstWidth);
                           continue;
                       }
                       for (std::int32_t x = 0; x < dstWidth; ++x, dst += step) {
                           const std::uint8_t* src = line + column[static_cast<std::size_t>(x)];
                           dst[0] = src[2];
                           dst[1] = src[1];
                           dst[2] = src[0];
                           if (layout == RgbLayout::Rgba8888) dst[3] = 255;
                       }
                   }
               });
}

}  // namespace korva::imaging
