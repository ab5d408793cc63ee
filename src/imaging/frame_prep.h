#pragma once

// The frame preparation of the spin export: what happens to each picture
// between its decode and its published file, so that a shop can put it on the
// web as it is. The frame is turned upright as its Exif orientation asks (a
// portrait shot tagged "Rotate 90 CW" comes out portrait), brought from the
// colour profile it carries (Adobe RGB, say) to sRGB (imaging/colour/srgb.h),
// and encoded afresh, tagged sRGB, with nothing else of the camera's file: no
// Exif (serial number, owner's name, GPS, the shooting data), no XMP, no
// comment. A picture without a profile is taken as sRGB, as browsers take it.
//
// Crop rectangles and the axis are in the upright picture's pixels, as the
// operator sees the picture. One preparation serves one export, from the
// calling thread and the helper at once: the colour conversion of each
// distinct profile is made once and shared.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "imaging/picture_tags.h"
#include "imaging/resample.h"

namespace korva::imaging {

namespace colour {
class ToSrgb;
}

enum class FrameFormat {
    Jpeg,  // JPEG at the export's quality, 4:2:0, with the sRGB profile
    Png,   // PNG, lossless (pure white stays 255), with the sRGB profile
};

class FramePreparation {
  public:
    FramePreparation();
    ~FramePreparation();
    FramePreparation(const FramePreparation&) = delete;
    FramePreparation& operator=(const FramePreparation&) = delete;

    // Reads the picture's tags and its size once upright. False with the
    // reason when it is no readable JPEG or its colour profile is damaged or
    // of no use (neither RGB nor grey).
    bool Inspect(std::span<const std::uint8_t> jpeg, int& uprightWidth, int& uprightHeight,
                 PictureTags& tags, std::string& error);

    // The decoded pixels seen upright: `decoded` itself when the picture is
    // stored so, otherwise turned into `scratch`.
    static RgbView Upright(const RgbView& decoded, const PictureTags& tags, RgbImage& scratch);

    // Brings `frame` from the picture's profile to sRGB (nothing to do without one).
    bool ToSrgbFrom(const PictureTags& tags, RgbImage& frame, std::string& error);

    // The frame's published file, tagged sRGB. `fullColour` keeps a JPEG's
    // colour at full resolution (4:4:4), so that a product's edge on pure white
    // leaves the white around it 255.
    static bool Encode(const RgbImage& frame, FrameFormat format, int quality,
                       std::vector<std::uint8_t>& file, std::string& error,
                       bool fullColour = false);
    // A transparent frame's PNG, tagged sRGB: `colour` (not premultiplied)
    // with `alpha`, one byte a pixel, as its alpha channel.
    static bool EncodeWithAlpha(const RgbImage& colour, std::span<const std::uint8_t> alpha,
                                std::vector<std::uint8_t>& file, std::string& error);

  private:
    struct Conversion {
        std::unique_ptr<colour::ToSrgb> toSrgb;
        std::string error;
    };
    const Conversion& conversionFor(const std::vector<std::uint8_t>& icc);
    std::mutex mutex_;
    std::map<std::vector<std::uint8_t>, std::unique_ptr<Conversion>> conversions_;
};

}  // namespace korva::imaging
