#pragma once

// Copying rectangles of pixels between a QImage (top-down, any format) and a
// PixelArray (bottom-up BGR). Both work in picture positions from the top left,
// as a bit-block transfer between two device contexts does, and clip the
// rectangle to both pictures.

#include <QImage>
#include <cstdint>

#include "imaging/pixel_array.h"

namespace korva::imaging {

// Copies the w × h pixels at (sx, sy) of `src` to (dx, dy) of `dst`.
void CopyToPixelArray(const QImage& src, int sx, int sy, int w, int h, PixelArray& dst, int dx,
                      int dy);

// Copies the w × h pixels at (sx, sy) of `src` to (dx, dy) of `dst`, which keeps
// its format.
void CopyFromPixelArray(const PixelArray& src, int sx, int sy, int w, int h, QImage& dst, int dx,
                        int dy);

}  // namespace korva::imaging
