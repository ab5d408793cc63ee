#include "imaging/histogram.h"
#include "imaging/luminance.h"

namespace korva::imaging {

void cHistogram::markOverExposure(PixelArray& data, std::int32_t tExpose, Rgb cColor) {
    const auto r = static_cast<std::uint8_t>(ExtractR(cColor));
    const auto g = static_cast<std::uint8_t>(ExtractG(cColor));
    const auto b = static_cast<std::uint8_t>(ExtractB(cColor));
    for (std::int32_t y = 0; y < data.Height(); ++y) {
        std::uint8_t* p = data.ScanLine(y).data();
        for (std::int32_t x = 0; x < data.Width(); ++x, p += 3) {
            if (ExposureLuminance(p[2], p[1], p[0]) >= tExpose) {
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
    }
}

}  // namespace korva::imaging
