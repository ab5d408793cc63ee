#pragma once

// The libgphoto2 backend's translations between the program's numbers and a
// body's setting texts: the program's lists (ISO, aperture, shutter time,
// picture style, and the meanings of the other setting indexes), matched
// against whatever labels the body's live choice list holds; the parameter
// file of libgphoto2 settings; the PTP/IP port path. No libgphoto2 here.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera/program_lists.h"

namespace korva::camera::gphoto {

// The libgphoto2 widget that holds a setting id ("iso", "aperture", ...);
// nothing for an id no widget holds.
std::optional<std::string> WidgetFor(std::int32_t id);

// The program's index for a body's value text of setting `id`, or nothing when
// the value has no place in the program's list. Numbers are compared by value
// ("8" is "8.0", "f/5.6" is "5.6", "0.5" is "0'5", "1/60" is "0.0166s"), words
// without regard to case.
std::optional<std::int32_t> IndexForLabel(std::int32_t id, std::string_view label);
// The entry of `choices` (the body's live list) that stands for the program's
// `index` of setting `id`, or nothing when the body offers none.
std::optional<std::size_t> ChoiceForIndex(std::int32_t id, std::int32_t index,
                                          const std::vector<std::string>& choices);

// Picture styles: the program's style number of a body's label, and the
// body's choice for a style number.
std::optional<std::int32_t> StyleForLabel(std::string_view label);
std::optional<std::size_t> ChoiceForStyle(std::int32_t style,
                                          const std::vector<std::string>& choices);

// The image-format choice for SetQuality(imageType, compression, jpegSize, ...):
// type 1 JPEG or 2 RAW + JPEG; compression 5 fine or 3 normal; size 0 large,
// 1 or 2 medium, 3 small. Nothing when the body offers no such format.
std::optional<std::size_t> ChoiceForQuality(std::int32_t imageType, std::int32_t compression,
                                            std::int32_t jpegSize,
                                            const std::vector<std::string>& choices);

// Seconds of an exposure-time text, either the program's ("30'", "0'5", "2",
// "1/60") or a body's ("30", "0.5", "1/60", "0.0166s"); nothing for bulb or
// text that is not a time.
std::optional<double> ExposureSeconds(std::string_view text);

// A white-balance shift value text ("-9" ... "9").
std::optional<std::int32_t> ShiftForLabel(std::string_view label);

// Host and ports of a "ptpip:HOST:PORT[:EVENTPORT]" port path (the command
// port defaults to 15740, the event port to 15740 as libgphoto2 has it).
struct PtpIpAddress {
    std::string host;
    std::uint16_t commandPort = 15740;
    std::uint16_t eventPort = 15740;
};
std::optional<PtpIpAddress> ParsePtpIpPort(std::string_view port);

// Camera parameter files of the libgphoto2 backend: the body's writable
// settings by widget name, as value texts.
//
//   # KORVA camera parameters (libgphoto2)
//   format = gphoto2
//   model = Canon EOS ...
//   aperture = 8
//   shutterspeed = 1/60
struct GphotoParameters {
    std::string model;
    std::vector<std::pair<std::string, std::string>> settings;  // in file order
};
std::string FormatGphotoParameters(const GphotoParameters& p);
inline constexpr std::size_t kMostGphotoParameters = 2000;
// False, with the reason and line, for text that is not such a file.
bool ParseGphotoParameters(std::string_view text, GphotoParameters& out, std::string* error);

// The line (1-based) of a parameter file that sets `name`; 0 when none does.
std::size_t ParameterLine(std::string_view text, std::string_view name);

// The version number shown for libgphoto2 "2.5.30": 2.5.
float VersionNumber(std::string_view version);

// libgphoto2's result when another program holds the camera's USB device
// (GP_ERROR_IO_USB_CLAIM; the backend checks that the numbers agree).
constexpr int kUsbClaimFailed = -53;

// A failed call in words an operator can act on: libgphoto2's own words, and
// for a camera another program holds, which programs do that on a Linux
// desktop and how to let the camera go.
std::string FailureWords(int result, const std::string& libraryWords);

}  // namespace korva::camera::gphoto
