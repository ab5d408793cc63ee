/*
 * Reduces a picture to a coarse grid of brightness values with two summary figures, then judges
 * those figures against the run so far. SampleFrame builds the grid, FrameDifference compares two
 * of them, and FrameFlags turns the numbers into flag texts. Nothing is kept between calls: the
 * caller holds the previous sample and the run's figures and passes them in.
 */
#include "imaging/frame_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korva::imaging {

namespace {

// Luminance of 8-bit red, green, blue (Rec. 601 weights in fixed point).
inline int luma(int r, int g, int b) {
    // The weights add up to 256, so the shift by 8 brings white back to exactly 255; pure red
    // gives 255 × 77 >> 8 = 76.
    return (r * 77 + g * 150 + b * 29) >> 8;
}
// One bright channel is enough: pure red counts as clipped although its luminance is only 76.
inline bool clippedPixel(int r, int g, int b) {
    return std::max({r, g, b}) >= 253;
}

// Takes a copy because nth_element reorders the values. An empty list gives 0, which FrameFlags
// relies on for its floor.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2 == 1) return upper;
    // nth_element leaves nothing larger than `upper` before `mid`, so the largest value there is
    // the other middle one: {4, 1, 3, 2} gives 3 and 2, hence 2.5.
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

}  // namespace

FrameSample SampleFrame(const QImage& picture) {
    FrameSample s;
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return s;
    const int w = picture.width();
    const int h = picture.height();
    // The smallest step whose grid holds no more than kFrameSamples points.
    int step = 1;
    // Rounding up counts the points the loops below visit, since they start at 0. For 6000 × 4000,
    // step 19 gives 316 × 211 = 66676, too many; step 20 gives 300 × 200 = 60000.
    while (static_cast<long long>((w + step - 1) / step) * ((h + step - 1) / step) > kFrameSamples)
        ++step;
    s.columns = (w + step - 1) / step;
    s.rows = (h + step - 1) / step;
    s.luma.resize(static_cast<std::size_t>(s.columns) * static_cast<std::size_t>(s.rows));
    const QImage::Format f = picture.format();
    const bool rgb32 = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                       f == QImage::Format_ARGB32_Premultiplied;
    // The viewers hold their pictures as RGBX8888: red, green, blue, pad.
    const bool rgbx = f == QImage::Format_RGBX8888 || f == QImage::Format_RGBA8888;
    const bool rgb888 = f == QImage::Format_RGB888;
    const bool bgr888 = f == QImage::Format_BGR888;
    long long sum = 0;
    long long clipped = 0;
    std::size_t k = 0;
    for (int y = 0; y < h; y += step) {
        const uchar* line = picture.constScanLine(y);
        for (int x = 0; x < w; x += step) {
            int r, g, b;
            if (rgb32) {
                const QRgb p = reinterpret_cast<const QRgb*>(line)[x];
                r = qRed(p), g = qGreen(p), b = qBlue(p);
            } else if (rgbx) {
                const uchar* p = line + 4 * x;
                r = p[0], g = p[1], b = p[2];
            } else if (rgb888 || bgr888) {
                const uchar* p = line + 3 * x;
                r = rgb888 ? p[0] : p[2];
                g = p[1];
                b = rgb888 ? p[2] : p[0];
            } else {
                // Other layouts are rare here; the grid keeps this cheap.
                const QRgb p = picture.pixel(x, y);
                r = qRed(p), g = qGreen(p), b = qBlue(p);
            }
            const int l = luma(r, g, b);
            s.luma[k++] = static_cast<std::uint8_t>(l);
            sum += l;
            clipped += clippedPixel(r, g, b) ? 1 : 0;
        }
    }
    const double n = static_cast<double>(s.luma.size());
    s.luminance = static_cast<double>(sum) / n;
    s.clipped = static_cast<double>(clipped) / n;
    return s;
}

double FrameDifference(const FrameSample& a, const FrameSample& b) {
    // Equal columns and rows also guarantee that both value lists have the same length for the
    // loop.
    if (a.luma.empty() || a.columns != b.columns || a.rows != b.rows) return -1;
    long long sum = 0;
    for (std::size_t i = 0; i < a.luma.size(); ++i) sum += std::abs(a.luma[i] - b.luma[i]);
    return static_cast<double>(sum) / static_cast<double>(a.luma.size());
}

std::vector<std::string> FrameFlags(double difference, double luminance, double clipped, bool moved,
                                    const RunFigures& run, const FrameLimits& limits) {
    std::vector<std::string> flags;
    if (moved && difference >= 0) {
        // The floor applies whenever it is the larger value, not just for an empty run: a median
        // of 12 gives a limit of 3, while a median of 1 would give 0.25 and is raised to 0.5.
        const double still =
            std::max(limits.stillFloor, limits.stillShare * median(run.differences));
        if (difference < still) flags.emplace_back(kTableDidNotTurn);
    }
    // Without this test the median of an empty run would be 0, and a first frame brighter than 4
    // would be flagged.
    if (!run.luminances.empty()) {
        const double m = median(run.luminances);
        // At a median of 100 the frame may be off by 15; at 20 the share gives only 3, so the
        // minimum of 4 levels applies.
        if (std::abs(luminance - m) > std::max(4.0, limits.exposureJump * m))
            flags.emplace_back(kExposureJump);
    }
    if (clipped > limits.clippedShare) flags.emplace_back(kClipped);
    return flags;
}

}  // namespace korva::imaging
