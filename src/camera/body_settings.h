#pragma once

// The settings a camera body keeps, as the simulated studio camera models them:
// indexes by setting id, the picture style and the white-balance shift, with
// the ranges a body accepts and what they do to a picture.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "camera/setting_ids.h"

namespace korva::camera {

// One setting of GetSettingIndex / SetSettingIndex.
struct SettingList {
    std::int32_t id;
    const char* key;  // its name in a parameter file
    std::int32_t count;
    std::int32_t initial;
};

// The settings in id order.
const std::vector<SettingList>& SettingLists();
// The list of an id, or nothing for an id the body does not know.
const SettingList* FindSetting(std::int32_t id);

// One picture-style or white-balance value, with its range.
struct StyleRange {
    const char* key;
    std::int32_t min, max, initial;
};

struct BodySettings {
    BodySettings();

    std::map<std::int32_t, std::int32_t> index;  // by setting id
    std::int32_t style = 0;
    std::int32_t contrast = 0;
    std::int32_t sharpness = 3;
    std::int32_t saturation = 0;
    std::int32_t colourTone = 0;
    std::int32_t filter = 0;
    std::int32_t toning = 0;
    std::int32_t wbAmberBlue = 0;
    std::int32_t wbGreenMagenta = 0;

    std::int32_t at(std::int32_t id) const;
    friend bool operator==(const BodySettings&, const BodySettings&) = default;
};

// Ranges of the picture style's values and the white-balance shift.
inline constexpr StyleRange kStyleRange{"picture-style", 0, 12, 0};
inline constexpr StyleRange kContrastRange{"contrast", -4, 4, 0};
inline constexpr StyleRange kSharpnessRange{"sharpness", 0, 7, 3};
inline constexpr StyleRange kSaturationRange{"saturation", -4, 4, 0};
inline constexpr StyleRange kColourToneRange{"colour-tone", -4, 4, 0};
inline constexpr StyleRange kFilterRange{"filter-effect", 0, 4, 0};
inline constexpr StyleRange kToningRange{"toning-effect", 0, 4, 0};
inline constexpr StyleRange kWbShiftRange{"wb-shift", -9, 9, 0};

// Brightness of a picture relative to a metered exposure, in stops. Only the
// manual shooting mode lets aperture, time and ISO move it: every step of
// those lists is a third of a stop, around f/8, 1/60 s and ISO 100. The lists'
// "-", "Bulb" and "Auto" entries count as those reference values.
double ExposureOffsetEv(const BodySettings& s);

// The image-quality index that SetQuality(imageType, compression, jpegSize,
// rawSize) selects: image type 1 JPEG or 2 RAW + JPEG; compression 5 fine or
// 3 normal; JPEG size 0 large, 1 or 2 medium, 3 small (fine only); RAW size
// 0..3, which this body keeps but does not act on. Nothing for other numbers.
std::optional<std::int32_t> QualityFor(std::int32_t imageType, std::int32_t compression,
                                       std::int32_t jpegSize, std::int32_t rawSize);

struct PictureSize {
    std::int32_t width, height;
};
// Size of the JPEG picture at an image-quality index, from the body's large size.
PictureSize SizeForQuality(std::int32_t quality, PictureSize large);
// JPEG quality (1–100) the body encodes with at an image-quality index.
std::int32_t JpegQualityFor(std::int32_t quality);

}  // namespace korva::camera
