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

namespace {

// The counts of one run of pixels. Luminance is counted by the sum r + g + b
// (0–765) and divided by 3 once per level at the end, not once per pixel.
struct LevelCounts {
    std::array<std::uint32_t, 256> r{}, g{}, b{};
    std::array<std::uint32_t, 768> sum{};
};

// Two sets of counts, one for the even and one for the odd pixels of a line:
// neighbouring pixels are often alike, and counting both into the same entry
// would make each increment wait for the one before.
struct PairCounts {
    std::array<LevelCounts, 2> set;

    void count(const std::uint8_t* p, std::int32_t width) {
        LevelCounts& even = set[0];
        LevelCounts& odd = set[1];
        std::int32_t x = 0;
        for (; x + 1 < width; x += 2, p += 6) {
            const std::uint32_t b0 = p[0], g0 = p[1], r0 = p[2];
            const std::uint32_t b1 = p[3], g1 = p[4], r1 = p[5];
            ++even.r[r0];
            ++even.g[g0];
            ++even.b[b0];
            ++even.sum[r0 + g0 + b0];
            ++odd.r[r1];
            ++odd.g[g1];
            ++odd.b[b1];
            ++odd.sum[r1 + g1 + b1];
        }
        if (x < width) {
            const std::uint32_t b0 = p[0], g0 = p[1], r0 = p[2];
            ++even.r[r0];
            ++even.g[g0];
            ++even.b[b0];
            ++even.sum[r0 + g0 + b0];
        }
    }
};

}  // namespace

void cHistogram::GenerateHistogram(const PixelArray& data) {
    // 32-bit counts suffice: a pixel array holds fewer than 2^31 bytes. Each
    // thread counts its runs of lines into its own tables; the tables are summed.
    std::array<PairCounts, 2> halves{};
    const std::int32_t width = data.Width();
    OnTwoCores(data.Height(), static_cast<std::int64_t>(data.ImageSize()),
               [&](std::int32_t first, std::int32_t last, int half) {
                   PairCounts& n = halves[static_cast<std::size_t>(half)];
                   for (std::int32_t y = first; y < last; ++y)
                       n.count(data.ScanLine(y).data(), width);
               });
    std::array<std::array<std::uint64_t, kLevels>, kKinds> n{};
    for (const PairCounts& half : halves)
        for (const LevelCounts& c : half.set) {
            for (std::size_t level = 0; level < kLevels; ++level) {
                n[kKindRed][level] += c.r[level];
                n[kKindGreen][level] += c.g[level];
                n[kKindBlue][level] += c.b[level];
            }
            // The luminance of a sum is that of any pixel with that sum.
            for (std::int32_t sum = 0; sum <= 3 * 255; ++sum)
                n[kKindLuminance][static_cast<std::size_t>(HistogramLuminance(sum, 0, 0))] +=
                    c.sum[static_cast<std::size_t>(sum)];
        }
    for (std::int32_t kind = 0; kind < kKinds; ++kind)
        for (std::int32_t level = 0; level < kLevels; ++level)
            counts_[kind][level] = SaturatedCount(n[kind][level]);
    for (std::int32_t kind = 0; kind < kKinds; ++kind)
        highest_[kind] = *std::max_element(counts_[kind].begin(), counts_[kind].end());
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

    const std::int32_t hc = core::CInt32(chart.scaleHeight - 2);
    auto columnTop = [&](std::int32_t level) {
        return core::CInt32(hc - (static_cast<double>(counts_[kind][level]) / highest) * hc);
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
