#pragma once

// Moves a picture box's picture into a pixel array and a pixel array back onto
// a box, whole, so the image tools loop over bytes instead of asking the screen
// pixel by pixel.
//
// The read takes the box's loaded picture only (lines drawn on the box are not
// read). The write draws onto the box's surface, stretched to fill it, and with
// the box's AutoRedraw makes the result its picture, so a following read sees it.

#include <cstdint>

#include "imaging/pixel_array.h"

namespace korva::ui {

class PictureBox;

class FastDrawing {
  public:
    // Size of the box's picture in pixels; 0 when it has none.
    std::int32_t GetImageWidth(const PictureBox& SrcPictureBox) const;
    std::int32_t GetImageHeight(const PictureBox& SrcPictureBox) const;

    // Re-creates `ImageData` as the box's picture in the pixel layout (bottom-up
    // blue-green-red, 4-byte scan lines, one extra zero line). A box without a
    // picture gives an empty 0 × 0 array.
    void GetImageData2D(const PictureBox& SrcPictureBox, imaging::PixelArray& ImageData) const;

    // Draws `ImageData`, whose size is OriginalWidth × OriginalHeight, onto the
    // box's surface, stretched to the surface's size. An array of another size
    // than the one given, or an empty one, is not drawn (it would be read outside
    // its memory) and changes nothing. With AutoRedraw the drawn surface then
    // becomes the box's picture. Last, pending window events run once.
    // `unscaledPicture`, when given, receives the QImage::cacheKey of the
    // box's new picture if it became exactly `ImageData` (drawn at its own
    // size, with AutoRedraw), taken before those events run; otherwise 0.
    void SetImageData2D(PictureBox& DstPictureBox, std::int32_t OriginalWidth,
                        std::int32_t OriginalHeight, const imaging::PixelArray& ImageData,
                        std::int64_t* unscaledPicture = nullptr) const;
};

}  // namespace korva::ui
