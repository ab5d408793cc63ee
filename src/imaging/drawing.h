#pragma once

// Drawing instructions in a box's pixel units, for a window layer to render with
// whatever painter it has. Lines are one pixel wide.

#include <cstdint>
#include <vector>

#include "imaging/colour.h"

namespace korva::imaging {

// A straight line from (x1, y1) to (x2, y2), both ends drawn; y grows downwards.
struct Segment {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    Rgb color = 0;

    friend bool operator==(const Segment&, const Segment&) = default;
};

// The drawable size of a box in its scale units (pixels here); may be fractional.
struct BoxSize {
    double scaleWidth = 0;
    double scaleHeight = 0;
};

}  // namespace korva::imaging
