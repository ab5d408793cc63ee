#include <cstdlib>

#include "core/vb.h"
#include "imaging/histogram.h"

namespace korva::imaging {

std::vector<Segment> cHistogram::DrawGradient(BoxSize target, Rgb Color1, Rgb Color2) {
    const std::int32_t wg = core::CInt32(target.scaleWidth);
    const std::int32_t hg = core::CInt32(target.scaleHeight);
    // The per-column step is kept as a 32-bit float, which decides how the
    // rounded components come out. A box without width gets one column of Color1.
    auto step = [wg](std::int32_t c1, std::int32_t c2) {
        if (wg == 0) return 0.0f;
        const auto s = static_cast<float>(static_cast<double>(std::abs(c1 - c2)) / wg);
        return c2 < c1 ? -s : s;
    };
    const std::int32_t r1 = ExtractR(Color1), g1 = ExtractG(Color1), b1 = ExtractB(Color1);
    const float stepR = step(r1, ExtractR(Color2));
    const float stepG = step(g1, ExtractG(Color2));
    const float stepB = step(b1, ExtractB(Color2));

    std::vector<Segment> columns;
    for (std::int32_t x = 0; x <= wg; ++x) {
        auto at = [x](std::int32_t c1, float s) {
            return core::CInt32(c1 + static_cast<double>(s) * x);
        };
        columns.push_back({x, 0, x, hg, RGB(at(r1, stepR), at(g1, stepG), at(b1, stepB))});
    }
    return columns;
}

}  // namespace korva::imaging
