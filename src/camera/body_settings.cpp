/*
 * Holds the table of a body's list settings and the arithmetic that turns setting indexes into
 * exposure, picture size and JPEG quality. FindSetting searches the table, and a new BodySettings
 * takes its starting indexes from it. The other functions depend only on their arguments, so they
 * can be called in any order.
 */
#include "camera/body_settings.h"

#include <algorithm>
#include <cmath>

namespace korva::camera {

const std::vector<SettingList>& SettingLists() {
    // Built on the first call and then shared, so the pointers FindSetting returns into it stay
    // valid while the program runs.
    static const std::vector<SettingList> lists = {
        {kImageQuality, "image-quality", 6, kLargeFine},
        {kWhiteBalance, "white-balance", 7, 0},
        {kDriveMode, "drive-mode", 3, 0},
        {kBracketing, "bracketing", 2, 0},
        {kShootingMode, "shooting-mode", 4, 0},
        {kIso, "iso", 21, 5},                    // ISO 100
        {kAperture, "aperture", 38, 19},         // f/8.0
        {kShutterTime, "shutter-time", 60, 35},  // 1/60 s
    };
    return lists;
}

const SettingList* FindSetting(std::int32_t id) {
    for (const SettingList& l : SettingLists())
        if (l.id == id) return &l;
    return nullptr;
}

BodySettings::BodySettings() {
    for (const SettingList& l : SettingLists()) index[l.id] = l.initial;
}

std::int32_t BodySettings::at(std::int32_t id) const {
    const auto it = index.find(id);
    // An id without an entry reads as 0. Using find instead of [] adds no entry, which would make
    // two equal settings compare unequal.
    return it == index.end() ? 0 : it->second;
}

double ExposureOffsetEv(const BodySettings& s) {
    if (s.at(kShootingMode) != kManualMode) return 0.0;
    // Index of the reference value, and the first index that is a real value.
    const auto thirds = [&](std::int32_t id, std::int32_t reference, std::int32_t firstReal) {
        const std::int32_t i = s.at(id);
        return i < firstReal ? 0 : i - reference;
    };
    // More ISO brightens; a smaller aperture or a shorter time darkens.
    const int steps = thirds(kIso, 5, 2) - thirds(kAperture, 19, 1) - thirds(kShutterTime, 35, 2);
    // ISO index 8, aperture 22 and time 32 give 3 - 3 - (-3) = 3 steps, or 1.0 stop brighter.
    return steps / 3.0;
}

std::optional<std::int32_t> QualityFor(std::int32_t imageType, std::int32_t compression,
                                       std::int32_t jpegSize, std::int32_t rawSize) {
    if (rawSize < 0 || rawSize > 3 || jpegSize < 0 || jpegSize > 3) return std::nullopt;
    if (compression != 5 && compression != 3) return std::nullopt;
    const bool fine = compression == 5;
    // RAW + JPEG ignores the JPEG size and compression, but both have already had to pass the
    // range checks above.
    if (imageType == 2) return kRawPlusJpeg;
    if (imageType != 1) return std::nullopt;
    switch (jpegSize) {
        case 0:
            return fine ? kLargeFine : kLargeNormal;
        case 1:
        case 2:
            return fine ? kMediumFine : kMediumNormal;
        default:
            return fine ? std::optional<std::int32_t>(kSmallFine) : std::nullopt;
    }
}

PictureSize SizeForQuality(std::int32_t quality, PictureSize large) {
    const auto scaled = [&](double f) {
        // Even sizes, as bodies make them.
        const auto even = [](double v) {
            // Halving, rounding and doubling gives the nearest even number: 10 * 0.75 = 7.5
            // becomes 8. The floor of 2 keeps a tiny picture from shrinking to nothing.
            return std::max<std::int32_t>(2, static_cast<std::int32_t>(2 * std::lround(v / 2)));
        };
        return PictureSize{even(large.width * f), even(large.height * f)};
    };
    switch (quality) {
        case kMediumFine:
        case kMediumNormal:
            return scaled(0.75);
        case kSmallFine:
            return scaled(0.5);
        default:
            return large;
    }
}

std::int32_t JpegQualityFor(std::int32_t quality) {
    return quality == kLargeNormal || quality == kMediumNormal ? 80 : 92;
}

}  // namespace korva::camera
