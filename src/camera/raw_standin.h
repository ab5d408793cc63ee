#pragma once

// The file the simulated studio camera delivers where a body would deliver its
// RAW picture: plainly labelled as a stand-in, then the stamp, the size and the
// picture's pixels, uncompressed, so it has the bulk of a raw file.

#include <optional>
#include <string>
#include <string_view>

#include "imaging/pixel_array.h"

namespace korva::camera {

inline constexpr std::string_view kRawStandInLabel =
    "KORVA SIMULATED RAW: a stand-in written by the simulated camera, not a real raw picture.\n";

// The label, the stamp line, "width=W height=H", a blank line, then the
// picture's scan lines as the pixel array stores them.
std::string MakeRawStandIn(const imaging::PixelArray& picture, const std::string& stamp);

// The stamp line of a stand-in, or nothing when the bytes are not one.
std::optional<std::string> RawStandInStamp(std::string_view bytes);

}  // namespace korva::camera
