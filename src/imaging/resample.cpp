#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace korva::imaging {

namespace {

constexpr int kLobes = 3;
constexpr int kShift = 14;  // weights are fixed point with 14 fraction bits
constexpr int kOne = 1 << kShift;

typedef float Float4 __attribute__((vector_size(16)));

double lanczos(double t) {
    t = std::abs(t);
    if (t < 1e-9) return 1.0;
    if (t >= kLobes) return 0.0;
    const double pt = std::numbers::pi * t;
    return kLobes * std::sin(pt) * std::sin(pt / kLobes) / (pt * pt);
}

// For each output position, the first source index and its taps' weights.
struct Taps {
    int count = 0;                // taps per output position
    std::vector<int> first;       // first source index, per output position
    std::vector<std::int32_t> w;  // count weights per output position, summing to kOne
};

Taps makeTaps(double origin, double length, int out, int sourceSize) {
    const double step = length / out;
    const double scale = std::max(1.0, step);  // widen the filter when reducing
    const double support = kLobes * scale;
    Taps t;
    t.count = static_cast<int>(std::ceil(support)) * 2 + 1;
    t.first.resize(static_cast<std::size_t>(out));
    t.w.assign(static_cast<std::size_t>(out) * t.count, 0);
    std::vector<double> raw(static_cast<std::size_t>(t.count));
    for (int o = 0; o < out; ++o) {
        const double centre = origin + (o + 0.5) * step;  // pixel i covers [i, i + 1)
        const int left = static_cast<int>(std::floor(centre - support));
        double sum = 0;
        for (int k = 0; k < t.count; ++k) {
            raw[k] = lanczos((left + k + 0.5 - centre) / scale);
            sum += raw[k];
        }
        // Taps beyond the picture repeat its edge pixel: fold them onto it,
        // so that the table can use one run of consecutive indexes.
        int first = std::clamp(left, 0, std::max(0, sourceSize - t.count));
        std::int32_t* w = &t.w[static_cast<std::size_t>(o) * t.count];
        std::int32_t total = 0;
        int biggest = 0;
        for (int k = 0; k < t.count; ++k) {
            const int index = std::clamp(left + k, 0, sourceSize - 1);
            const int slot = std::clamp(index - first, 0, t.count - 1);
            const auto v = static_cast<std::int32_t>(std::lround(raw[k] / sum * kOne));
            w[slot] += v;
            total += v;
        }
        for (int k = 1; k < t.count; ++k)
            if (w[k] > w[biggest]) biggest = k;
        w[biggest] += kOne - total;  // rounding never changes the picture's brightness
        t.first[o] = first;
    }
    return t;
}

std::uint8_t clampByte(std::int32_t acc) {
    const std::int32_t v = (acc + (kOne >> 1)) >> kShift;
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

void ResampleLanczos3(const RgbView& src, double x, double y, double w, double h, int outWidth,
                      int outHeight, RgbImage& out) {
    // Whole pixels at the same size: the filter would give them back unchanged.
    if (w == outWidth && h == outHeight && x == std::floor(x) && y == std::floor(y)) {
        const std::size_t bytes = static_cast<std::size_t>(outWidth) * 3;
        out.width = outWidth;
        out.height = outHeight;
        out.pixels.resize(bytes * static_cast<std::size_t>(outHeight));
        for (int line = 0; line < outHeight; ++line)
            std::memcpy(&out.pixels[bytes * static_cast<std::size_t>(line)],
                        src.data + (static_cast<std::ptrdiff_t>(y) + line) * src.stride +
                            static_cast<std::ptrdiff_t>(x) * 3,
                        bytes);
        return;
    }
    const Taps across = makeTaps(x, w, outWidth, src.width);
    const Taps down = makeTaps(y, h, outHeight, src.height);
    // Only the source lines the column pass reads are filtered across.
    const int top = down.first.front();
    const int bottom = std::min(src.height, down.first.back() + down.count);
    const int lines = bottom - top;
    const std::size_t lineBytes = static_cast<std::size_t>(outWidth) * 3;
    // Kept for the next call on this thread: a fresh buffer of this size costs
    // more in zeroing and page faults than the filtering itself.
    thread_local std::vector<std::uint8_t> across_;
    across_.resize(static_cast<std::size_t>(lines) * lineBytes);
    // The row pass works on four floats a pixel (red, green, blue, unused), so
    // that each tap is one multiply-add of four lanes.
    const int n = across.count;
    std::vector<float> weights(across.w.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = static_cast<float>(across.w[i]) / kOne;
    thread_local std::vector<Float4> row;
    row.resize(static_cast<std::size_t>(src.width));
    for (int line = 0; line < lines; ++line) {
        const std::uint8_t* s = src.data + (top + line) * src.stride;
        for (int i = 0; i < src.width; ++i)
            row[i] = Float4{static_cast<float>(s[3 * i]), static_cast<float>(s[3 * i + 1]),
                            static_cast<float>(s[3 * i + 2]), 0.0f};
        std::uint8_t* d = &across_[static_cast<std::size_t>(line) * lineBytes];
        for (int o = 0; o < outWidth; ++o) {
            const Float4* p = &row[static_cast<std::size_t>(across.first[o])];
            const float* wt = &weights[static_cast<std::size_t>(o) * n];
            Float4 acc = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int k = 0, limit = std::min(n, src.width - across.first[o]); k < limit; ++k)
                acc += wt[k] * p[k];
            for (int c = 0; c < 3; ++c)
                d[3 * o + c] = static_cast<std::uint8_t>(std::clamp(acc[c] + 0.5f, 0.0f, 255.0f));
        }
    }
    out.width = outWidth;
    out.height = outHeight;
    out.pixels.resize(static_cast<std::size_t>(outHeight) * lineBytes);
    thread_local std::vector<std::int32_t> acc;
    acc.resize(lineBytes);
    for (int o = 0; o < outHeight; ++o) {
        std::fill(acc.begin(), acc.end(), 0);
        const std::int32_t* wt = &down.w[static_cast<std::size_t>(o) * down.count];
        const int first = down.first[o] - top;
        for (int k = 0, limit = std::min(down.count, lines - first); k < limit; ++k) {
            if (wt[k] == 0) continue;
            const std::uint8_t* s = &across_[static_cast<std::size_t>(first + k) * lineBytes];
            // Weights fit 16 bits and pixels 8: a 16-bit multiply widened to 32
            // bits, which the vector units do eight at a time.
            const auto weight = static_cast<std::int16_t>(wt[k]);
            for (std::size_t i = 0; i < lineBytes; ++i)
                acc[i] += static_cast<std::int32_t>(weight) * static_cast<std::int16_t>(s[i]);
        }
        std::uint8_t* d = &out.pixels[static_cast<std::size_t>(o) * lineBytes];
        for (std::size_t i = 0; i < lineBytes; ++i) d[i] = clampByte(acc[i]);
    }
}

}  // namespace korva::imaging
