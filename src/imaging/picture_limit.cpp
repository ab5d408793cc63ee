/*
 * Words the refusal of a picture's size; the megapixels are multiplied in floating point, so huge
 * sides cannot overflow an integer there, and the limit is given in whole megapixels.
 */
#include "imaging/picture_limit.h"

#include <cstdio>

namespace korva::imaging {

std::string PictureSizeRefusal(std::int64_t width, std::int64_t height) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%.1f MP (%lld × %lld pixels), more than the %lld MP the program takes",
                  static_cast<double>(width) * static_cast<double>(height) / 1e6,
                  static_cast<long long>(width), static_cast<long long>(height),
                  static_cast<long long>(kMostPicturePixels / 1'000'000));
    return text;
}

}  // namespace korva::imaging
