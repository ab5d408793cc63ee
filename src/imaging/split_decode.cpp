#include "imaging/split_decode.h"

#include <jerror.h>

#include <system_error>
#include <thread>
#include <vector>

#include "imaging/libjpeg_errors.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

namespace {

using libjpeg::ErrorJump;
using libjpeg::Prepare;

// Below this many pixels a thread costs more than the half decode it saves.
constexpr std::int64_t kSplitFromPixels = std::int64_t{4} << 20;

// The top band's share of the lines. The helper also entropy-decodes the top
// band's data, about two fifths of a line's work, so the bands come out even
// near five eighths.
constexpr int kTopEighths = 5;

struct Band {
    JDIMENSION first = 0;  // first line written
    JDIMENSION last = 0;   // one past the last line written
    bool ok = false;
    bool warned = false;
};

// One codec over `jpeg`, writing lines [band.first, band.last) into `rows`,
// each `width` pixels; the lines above the band are skipped. Once the header
// is read, `go(oneBaselineScan)` decides whether to decode at all (false:
// nothing is written, band.ok stays false).
template <typename Go>
void DecodeBand(std::span<const std::uint8_t> jpeg, std::vector<JSAMPROW>& rows, int width,
                Band& band, Go go) {
    jpeg_decompress_struct info;
    ErrorJump error;
    Prepare(error, reinterpret_cast<j_common_ptr>(&info));
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        band.warned = error.warned;
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    if (!go(!info.arith_code && !jpeg_has_multiple_scans(&info))) {
        jpeg_destroy_decompress(&info);
        return;
    }
    info.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    // Lines of another size than the caller's would run past its memory.
    if (info.output_height != rows.size() || info.output_width != static_cast<JDIMENSION>(width))
        ERREXIT(&info, JERR_IMAGE_TOO_BIG);
    // The codec's skip reads the block rows it needs to smooth the band's first line.
    if (band.first > 0) jpeg_skip_scanlines(&info, band.first);
    while (info.output_scanline < band.last)
        jpeg_read_scanlines(&info, rows.data() + info.output_scanline,
                            band.last - info.output_scanline);
    // The band that ends the picture reads the file to its end, as a whole decode does.
    if (band.last == info.output_height)
        jpeg_finish_decompress(&info);
    else
        jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    band.ok = true;
    band.warned = error.warned;
}

}  // namespace

SplitDecode DecodeRgbxOnTwoCores(std::span<const std::uint8_t> jpeg, std::uint8_t* pixels,
                                 int width, int height, std::size_t stride) {
    if (jpeg.empty() || width <= 0 || height < 64 ||
        static_cast<std::int64_t>(width) * height < kSplitFromPixels || UsableCores() < 2)
        return SplitDecode::NotSplit;
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = pixels + static_cast<std::size_t>(y) * stride;
    // Cut on a block-row boundary of the largest sampling (16 lines).
    const auto cut = static_cast<JDIMENSION>(height * kTopEighths / 8 / 16 * 16);
    Band top{0, cut};
    Band bottom{cut, static_cast<JDIMENSION>(height)};
    std::thread helper;
    bool split = false;
    // The helper starts once the caller's codec has seen that the file is one
    // baseline scan.
    DecodeBand(jpeg, rows, width, top, [&](bool oneBaselineScan) {
        if (!oneBaselineScan) return false;
        try {
            helper = std::thread(
                [&] { DecodeBand(jpeg, rows, width, bottom, [](bool) { return true; }); });
        } catch (const std::system_error&) {
            return false;
        }
        split = true;
        return true;
    });
    if (helper.joinable()) helper.join();
    if (!split) return top.warned ? SplitDecode::Failed : SplitDecode::NotSplit;
    if (!top.ok || !bottom.ok || top.warned || bottom.warned) return SplitDecode::Failed;
    return SplitDecode::Done;
}

}  // namespace korva::imaging
