#pragma once

// What a camera's JPEG says about its own pixels, beyond their size: the
// orientation (Exif tag 0x0112, how the stored pixels are to be turned to be
// seen upright: a portrait shot is stored landscape and tagged "Rotate 90 CW")
// and the embedded ICC colour profile (APP2 "ICC_PROFILE" segments, in as many
// pieces as it takes). Also what else such a file carries that a published
// picture must not: Exif (serial numbers, the owner's name, GPS) and XMP.
//
// Read from the header segments only, with every length and offset checked
// against the bytes: a malformed Exif block counts as no orientation, never as
// a read past the end.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/resample.h"

namespace korva::imaging {

struct PictureTags {
    int orientation = 1;            // 1 to 8 as Exif numbers them; 1 (as stored) when untagged
    std::vector<std::uint8_t> icc;  // the profile, pieces joined; empty when none
    bool exif = false;              // an Exif segment is present
    bool xmp = false;               // an XMP segment is present
};

// Reads the tags of a JPEG file's bytes. False, with the reason, when the
// profile's pieces do not make one profile (a piece missing or repeated);
// everything else that is malformed is passed over.
bool ReadPictureTags(std::span<const std::uint8_t> jpeg, PictureTags& tags, std::string* error);

// The size of a stored width × height picture once turned upright.
void UprightSize(int width, int height, int orientation, int& uprightWidth, int& uprightHeight);

// The stored pixels turned upright as `orientation` asks (1 copies them).
void Orient(const RgbView& stored, int orientation, RgbImage& upright);

// Exif's own words for an orientation ("Rotate 90 CW"), for messages.
const char* OrientationName(int orientation);

// Adds `icc` as APP2 "ICC_PROFILE" segments after the start marker and any
// JFIF segment. False, changing nothing, when the bytes do not start like a
// JPEG file or the profile is empty.
bool InsertIccProfile(std::vector<std::uint8_t>& jpeg, std::span<const std::uint8_t> icc);

}  // namespace korva::imaging
