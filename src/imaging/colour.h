#pragma once

// Colour values as the program stores them: one 32-bit number with red in the
// low byte, RGB(r, g, b) = r + 256·g + 65536·b.

#include <algorithm>
#include <cstdint>

namespace korva::imaging {

using Rgb = std::int32_t;

// A component outside 0–255 is held at the nearer end, so it cannot spill into
// the neighbouring byte.
constexpr Rgb RGB(std::int32_t r, std::int32_t g, std::int32_t b) {
    return std::clamp(r, 0, 255) + 256 * std::clamp(g, 0, 255) + 65536 * std::clamp(b, 0, 255);
}

// Components of a colour value, each 0–255. Masking (rather than a plain
// remainder) keeps a stray negative value from producing a negative channel.
constexpr std::int32_t ExtractR(Rgb CurrentColor) {
    return CurrentColor & 0xFF;
}
constexpr std::int32_t ExtractG(Rgb CurrentColor) {
    return (CurrentColor >> 8) & 0xFF;
}
constexpr std::int32_t ExtractB(Rgb CurrentColor) {
    return (CurrentColor >> 16) & 0xFF;
}

}  // namespace korva::imaging
