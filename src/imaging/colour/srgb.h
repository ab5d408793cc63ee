#pragma once

// Colour profiles for published pictures: a picture that carries an ICC
// profile (Adobe RGB from a camera set so, a profile of the studio's own) is
// brought to sRGB, the colour space browsers and shops assume for a picture
// that says nothing; the sRGB profile that published frames carry so that no
// viewer has to guess. The one place that talks to Little CMS.
//
// The conversion is relative colorimetric, as browsers show a tagged picture:
// colours inside sRGB keep their appearance, those outside are clipped to its
// edge; white stays 255, 255, 255 exactly, so a frame on pure white stays so.
// One conversion may be used by two threads at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korva::imaging::colour {

class ToSrgb {
  public:
    // The conversion from the profile `icc`; nullptr, with the reason in
    // `error`, when the bytes are no readable profile or one for pictures that
    // are neither RGB nor grey (CMYK, Lab).
    static std::unique_ptr<ToSrgb> FromProfile(std::span<const std::uint8_t> icc,
                                               std::string* error);
    ~ToSrgb();
    ToSrgb(const ToSrgb&) = delete;
    ToSrgb& operator=(const ToSrgb&) = delete;

    // Converts `pixels` pixels of three bytes (R, G, B) in place. A grey
    // profile reads the first byte of each pixel.
    void Convert(std::uint8_t* rgb, std::size_t pixels) const;
    // The profile's own name ("Adobe RGB (1998)"), or "" when it has none.
    const std::string& Description() const { return description_; }
    bool Grey() const { return grey_; }

  private:
    struct Handles;
    explicit ToSrgb(std::unique_ptr<Handles> h, bool grey, std::string description);
    std::unique_ptr<Handles> handles_;
    bool grey_ = false;
    std::string description_;
};

// The sRGB profile (IEC 61966-2.1) as ICC bytes, made once.
const std::vector<std::uint8_t>& SrgbProfile();

// Whether `icc` describes sRGB: its conversion to sRGB moves no colour of a
// test set by more than `tolerance` levels. False for unreadable bytes.
bool IsSrgbProfile(std::span<const std::uint8_t> icc, int tolerance = 2);

}  // namespace korva::imaging::colour
