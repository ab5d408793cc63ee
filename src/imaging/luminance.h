#pragma once

// The two brightness measures of the image tools. They answer different
// questions and must not be merged.

#include <cstdint>

namespace korva::imaging {

// The histogram's fourth kind: the plain mean of the three channels.
constexpr std::int32_t HistogramLuminance(std::int32_t r, std::int32_t g, std::int32_t b) {
    return (r + g + b) / 3;
}

// Perceived brightness used to find over-exposed pixels; at most 255. It is
// ExposureSum / kExposureDivisor, rounded down.
inline constexpr std::int32_t kExposureDivisor = 1000;
constexpr std::int32_t ExposureSum(std::int32_t r, std::int32_t g, std::int32_t b) {
    return 222 * r + 707 * g + 71 * b;
}
constexpr std::int32_t ExposureLuminance(std::int32_t r, std::int32_t g, std::int32_t b) {
    return ExposureSum(r, g, b) / kExposureDivisor;
}

}  // namespace korva::imaging
