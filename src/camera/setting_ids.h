#pragma once

// The numbers the camera component and the program exchange: camera families,
// setting ids with the lists their indexes run over, and picture-style items.
// The ids are the component's; what each index means is the body's, and these
// are the meanings the simulated studio camera gives them.

#include <cstdint>

namespace korva::camera {

// Argument of SelectCamera.
enum class Family : std::int32_t { PowerShot = 1, Eos = 2 };

// Ids of GetSettingIndex / SetSettingIndex.
inline constexpr std::int32_t kImageQuality = 0;  // quality list below
inline constexpr std::int32_t kWhiteBalance = 1;  // 0 auto, 1 daylight, ... 6 flash
inline constexpr std::int32_t kDriveMode = 2;     // 0 single, 1 continuous, 2 self-timer
inline constexpr std::int32_t kBracketing = 3;    // 0 off, 1 three bracketed exposures (AEB)
inline constexpr std::int32_t kShootingMode = 7;  // 0 program, 1 Tv, 2 manual, 3 Av
inline constexpr std::int32_t kIso = 21;       // index into the ISO list ("-", "Auto", "50", ...)
inline constexpr std::int32_t kAperture = 22;  // index into the aperture list ("-", "1.0", ...)
inline constexpr std::int32_t kShutterTime =
    23;  // index into the time list ("-", "Bulb", "30'", ...)

// Indexes of the image-quality setting.
inline constexpr std::int32_t kLargeFine = 0;
inline constexpr std::int32_t kLargeNormal = 1;
inline constexpr std::int32_t kMediumFine = 2;
inline constexpr std::int32_t kMediumNormal = 3;
inline constexpr std::int32_t kSmallFine = 4;
inline constexpr std::int32_t kRawPlusJpeg = 5;  // a RAW file and a large fine JPEG per exposure

// Index of the shooting mode in which aperture, time and ISO set the exposure.
inline constexpr std::int32_t kManualMode = 2;

// Items of GetStyleValue.
inline constexpr std::int32_t kStyleCount = 0;  // how many styles the body offers
inline constexpr std::int32_t kStyle = 1;       // 0 Standard ... 5 Monochrome ... 12 None
inline constexpr std::int32_t kContrast = 2;    // -4..4
inline constexpr std::int32_t kSharpness = 3;   // 0..7
inline constexpr std::int32_t kSaturation = 4;  // -4..4
inline constexpr std::int32_t kFilter = 5;      // monochrome filter effect, 0..4
inline constexpr std::int32_t kColourTone = 6;  // -4..4

inline constexpr std::int32_t kMonochromeStyle = 5;

// Axes of GetWbShift / SetWbShift, each -9..9.
inline constexpr std::int32_t kAmberBlue = 1;
inline constexpr std::int32_t kGreenMagenta = 2;

}  // namespace korva::camera
