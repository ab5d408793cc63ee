#include "imaging/histogram.h"
#include "imaging/luminance.h"
#include "imaging/two_cores.h"

namespace korva::imaging {

void cHistogram::markOverExposure(PixelArray& data, std::int32_t tExpose, Rgb cColor) {
    const auto r = static_cast<std::uint8_t>(ExtractR(cColor));
    const auto g = static_cast<std::uint8_t>(ExtractG(cColor));
    const auto b = static_cast<std::uint8_t>(ExtractB(cColor));
    // ExposureLuminance(r, g, b) >= t exactly when its weighted sum reaches 1000·t
    // (the sum is never negative and t is whole), so the loop needs no division.
    const std::int64_t atLeast = std::int64_t{tExpose} * kExposureDivisor;
    OnTwoCores(data.Height(), static_cast<std::int64_t>(data.ImageSize()),
               [&](std::int32_t first, std::int32_t last, int) {
                   for (std::int32_t y = first; y < last; ++y) {
                       std::uint8_t* p = data.ScanLine(y).data();
                       for (std::int32_t x = 0; x < data.Width(); ++x, p += 3) {
                           if (ExposureSum(p[2], p[1], p[0]) >= atLeast) {
                               p[0] = b;
                               p[1] = g;
                               p[2] = r;
                           }
                       }
                   }
               });
}

}  // namespace korva::imaging
