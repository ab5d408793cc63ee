#include <algorithm>

#include "imaging/histogram.h"
#include "imaging/luminance.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

namespace {

// Pixels looked at together: a block whose bytes are all below the threshold
// holds no hot spot, and most blocks of a photograph are such.
constexpr std::int32_t kBlockPixels = 16;

}  // namespace

void cHistogram::markOverExposure(PixelArray& data, std::int32_t tExpose, Rgb cColor) {
    const auto r = static_cast<std::uint8_t>(ExtractR(cColor));
    const auto g = static_cast<std::uint8_t>(ExtractG(cColor));
    const auto b = static_cast<std::uint8_t>(ExtractB(cColor));
    // ExposureLuminance(r, g, b) >= t exactly when its weighted sum reaches 1000·t
    // (the sum is never negative and t is whole), so the loop needs no division.
    const std::int64_t atLeast = std::int64_t{tExpose} * kExposureDivisor;
    // The weights add up to the divisor, so the sum never exceeds 1000 times
    // the pixel's brightest byte: a pixel with every byte below t is not hot.
    static_assert(ExposureSum(1, 1, 1) == kExposureDivisor);
    if (atLeast > ExposureSum(255, 255, 255)) return;
    const std::uint8_t below = static_cast<std::uint8_t>(std::clamp(tExpose, 0, 255));
    const std::int32_t width = data.Width();
    auto paint = [&](std::uint8_t* p, std::int32_t pixels) {
        for (std::int32_t x = 0; x < pixels; ++x, p += 3) {
            if (ExposureSum(p[2], p[1], p[0]) >= atLeast) {
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
    };
    OnTwoCores(data.Height(), static_cast<std::int64_t>(data.ImageSize()),
               [&](std::int32_t first, std::int32_t last, int) {
                   for (std::int32_t y = first; y < last; ++y) {
                       std::uint8_t* p = data.ScanLine(y).data();
                       std::int32_t x = 0;
                       for (; x + kBlockPixels <= width; x += kBlockPixels, p += 3 * kBlockPixels) {
                           std::uint8_t brightest = 0;
                           for (std::int32_t i = 0; i < 3 * kBlockPixels; ++i)
                               brightest = std::max(brightest, p[i]);
                           if (brightest >= below) paint(p, kBlockPixels);
                       }
                       paint(p, width - x);
                   }
               });
}

}  // namespace korva::imaging
