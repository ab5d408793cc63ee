#pragma once

// The note the simulated studio camera writes into each picture (a JPEG
// comment, or the heading of a RAW stand-in) saying how it was taken, so that
// a test or an operator can tell which table angle a picture shows.
//
//   KORVA simulated camera; angle=123.40; ev=-1.00; shot=17; model=EOS Studio (simulated)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva::camera {

struct StudioStamp {
    double angleDeg = 0;    // table angle when the shutter opened
    double ev = 0;          // exposure offset in stops
    std::int32_t shot = 0;  // exposures of this body so far, this one included
    std::string model;
};

std::string FormatStudioStamp(const StudioStamp& stamp);
// Nothing when the text is not such a note.
std::optional<StudioStamp> ParseStudioStamp(std::string_view text);

}  // namespace korva::camera
