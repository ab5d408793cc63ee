/*
 * Packs a picture behind a fixed label and a stamp line, and reads the stamp back out of such
 * bytes.
 */
#include "camera/raw_standin.h"

namespace korva::camera {

std::string MakeRawStandIn(const imaging::PixelArray& picture, const std::string& stamp) {
    std::string out(kRawStandInLabel);
    // The stamp must hold no line break: RawStandInStamp reads it only up to the first one.
    out += stamp + "\n";
    out += "width=" + std::to_string(picture.Width()) +
           " height=" + std::to_string(picture.Height()) + "\n\n";
    const auto* bits = reinterpret_cast<const char*>(picture.DIBSectionBitsPtr());
    out.append(bits, picture.ImageSize());
    return out;
}

std::optional<std::string> RawStandInStamp(std::string_view bytes) {
    if (bytes.substr(0, kRawStandInLabel.size()) != kRawStandInLabel) return std::nullopt;
    bytes.remove_prefix(kRawStandInLabel.size());
    const size_t eol = bytes.find('\n');
    if (eol == std::string_view::npos) return std::nullopt;
    return std::string(bytes.substr(0, eol));
}

}  // namespace korva::camera
