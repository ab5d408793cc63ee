#include "imaging/histogram.h"

#include <algorithm>
#include <stdexcept>

#include "core/vb.h"
#include "imaging/luminance.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

namespace {

// Counting in integers and converting once gives exactly the value that adding
// 1.0f per pixel would: exact up to 2^24, after which a float no longer grows by 1.
float SaturatedCount(std::uint64_t n) {
    return static_cast<float>(std::min<std::uint64_t>(n, 16777216));
}

void CheckKind(std::int32_t kind) {
    if (kind < 0 || kind >= cHistogram::kKinds) throw std::out_of_range("histogram kind");
}

}  // namespace

void cHistogram::GenerateHistogram(const PixelArray& data) {
    // 32-bit counts suffice: a pixel array holds fewer than 2^31 bytes. Each core
    // counts its half of the picture into its own table; the tables are summed.
    using Table = std::array<std::array<std::uint32_t, kLevels>, kKinds>;
    std::array<Table, 2> halves{};
    OnTwoCores(data.Height(), static_cast<std::int64_t>(data.ImageSize()),
               [&](std::int32_t first, std::int32_t last, int half) {
                   Table& n = halves[static_cast<std::size_t>(half)];
                   for (std::int32_t y = first; y < last; ++y) {
                       const std::uint8_t* p = data.ScanLine(y).data();
                       for (std::int32_t x = 0; x < data.Width(); ++x, p += 3) {
                           const std::uint32_t b = p[0], g = p[1], r = p[2];
                           ++n[kKindRed][r];
                           ++n[kKindGreen][g];
                           ++n[kKindBlue][b];
                           ++n[kKindLuminance][static_cast<std::size_t>(HistogramLuminance(
                               static_cast<std::int32_t>(r), static_cast<std::int32_t>(g),
                               static_cast<std::int32_t>(b)))];
                       }
                   }
               });
    for (std::int32_t kind = 0; kind < kKinds; ++kind) {
        highest_[kind] = 0.0f;
        for (std::int32_t level = 0; level < kLevels; ++level) {
            counts_[kind][level] =
                SaturatedCount(std::uint64_t{halves[0][kind][level]} + halves[1][kind][level]);
            highest_[kind] = std::max(highest_[kind], counts_[kind][level]);
        }
    }
}

float cHistogram::CountAt(std::int32_t kind, std::int32_t level) const {
    CheckKind(kind);
    if (level < 0 || level >= kLevels) throw std::out_of_range("histogram level");
    return counts_[kind][level];
}

float cHistogram::HighestAt(std::int32_t kind) const {
    CheckKind(kind);
    return highest_[kind];
}

HistogramDrawing cHistogram::DrawHistogram(BoxSize chart, BoxSize gradient, std::int32_t kind,
                                           std::int32_t method, bool overlay) const {
    HistogramDrawing drawing;
    if (kind < 0 || kind >= kKinds) return drawing;
    drawing.clearChart = !overlay;
    const Rgb color = ChartColor(kind);
    drawing.gradient =
        DrawGradient(gradient, RGB(0, 0, 0), kind == kKindLuminance ? RGB(255, 255, 255) : color);

    const double highest = highest_[kind];
    if (highest <= 0.0 || (method != kMethodLines && method != kMethodBars)) return drawing;

    const std::int32_t hc = CInt32(chart.scaleHeight - 2);
    auto columnTop = [&](std::int32_t level) {
        return CInt32(hc - (static_cast<double>(counts_[kind][level]) / highest) * hc);
    };
    drawing.chart.reserve(kLevels);
    std::int32_t previousX = 0;
    std::int32_t previousY = columnTop(0);
    for (std::int32_t x = 0; x < kLevels; ++x) {
        const std::int32_t y = columnTop(x);
        if (method == kMethodLines) {
            drawing.chart.push_back({previousX, previousY, x, y, color});
            previousX = x;
            previousY = y;
        } else {
            drawing.chart.push_back({x, hc, x, y, color});
        }
    }
    return drawing;
}

}  // namespace korva::imaging
