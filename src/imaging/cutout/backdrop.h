#pragma once

// A plain backdrop without a plate: a smooth surface (a quadratic in x and y,
// per channel) fitted to the picture's background, for a key when no picture
// of the empty set was taken. The fit starts from the top and the sides of the
// picture, where a studio's backdrop shows, and widens to every pixel that
// lies near it, leaving out what stands in front. The surface then stands in
// for the plate (mask.h): whatever differs from a plain backdrop is kept, so a
// turntable or floor that shows in the picture is kept with the product.

#include <array>

#include "imaging/resample.h"

namespace korva::imaging::cutout {

struct BackdropModel {
    // Per channel: c0 + c1 u + c2 v + c3 u² + c4 u v + c5 v², with u and v the
    // position as fractions of the width and height (0 .. 1).
    std::array<std::array<double, 6>, 3> c{};
    bool fitted = false;
};

BackdropModel FitBackdrop(const RgbView& picture);

// The model drawn as a picture of width × height.
void DrawBackdrop(const BackdropModel& model, int width, int height, RgbImage& out);

}  // namespace korva::imaging::cutout
