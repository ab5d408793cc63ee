/*
 * Turns one key and its text value into a field of SpinSettings. ApplySpinOption picks a branch by
 * the key, and numbers must parse to their last character. A field is written only once the whole
 * value is accepted, so a refused word leaves the settings as they were. Numeric ranges are not
 * checked here. A later word replaces what an earlier one set in the same field.
 */
#include "imaging/spin_options.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace korva::imaging {

namespace {

// The size must match the number of words: spare places would hold null pointers, which
// IsSpinOption would then compare with a string. A new word needs an entry here as well as a
// branch in ApplySpinOption.
const std::array<const char*, 18> kKeys = {
    "name",      "start",      "padding", "size",   "enlarge",  "quality",
    "crop",      "axis",       "rect",    "webp",   "frame-ms", "angle",
    "direction", "background", "plate",   "centre", "margin",   "shadow"};

bool yesNo(const std::string& text, bool& out) {
    if (text == "yes" || text == "on" || text == "1") {
        out = true;
        return true;
    }
    if (text == "no" || text == "off" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

// Takes digits with an optional minus sign: from_chars skips no spaces and accepts no plus. As ptr
// must reach the end, "12px" fails, and so does a number too large for int.
bool whole(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// strtod can leave a partial value in out when the end check fails, as 1.5 for "1.5x", so callers
// pass a local and copy it only on success.
bool decimal(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

}  // namespace

bool IsSpinOption(const std::string& key) {
    for (const char* k : kKeys)
        if (key == k) return true;
    return false;
}

bool ApplySpinOption(SpinSettings& s, const std::string& key, const std::string& value,
                     std::string* error) {
    // Always returns false, so a branch can give its reason and refuse in one statement; a null
    // error drops the reason.
    auto bad = [&](const std::string& what) {
        if (error) *error = key + "=" + value + ": " + what;
        return false;
    };
    int n = 0;
    double d = 0;
    if (key == "name") {
        s.nameTemplate = value;
    } else if (key == "base") {
        s.base = value;
    } else if (key == "start" || key == "padding" || key == "size" || key == "quality" ||
               key == "webp" || key == "frame-ms") {
        if (!whole(value, n)) return bad("not a whole number");
        if (key == "start") s.startIndex = n;
        if (key == "padding") s.padding = n;
        if (key == "size") s.longEdge = n;
        if (key == "quality") s.quality = n;
        if (key == "webp") s.webpLongEdge = n;
        if (key == "frame-ms") s.frameMs = n;
    } else if (key == "crop") {
        if (value == "none")
            s.crop = SpinCrop::None;
        else if (value == "axis")
            s.crop = SpinCrop::Axis;
        else if (value == "rect")
            s.crop = SpinCrop::Rectangle;
        else
            return bad("choose none, axis or rect");
    } else if (key == "axis" || key == "angle") {
        if (!decimal(value, d)) return bad("not a number");
        (key == "axis" ? s.axis : s.angle) = d;
    } else if (key == "rect") {
        std::vector<int> parts;
        std::stringstream in(value);
        // An empty part, as in "1,,3,4", is refused by whole; an empty value yields no parts and
        // fails the count below.
        for (std::string part; std::getline(in, part, ',');) {
            if (!whole(part, n)) return bad("give X,Y,WIDTH,HEIGHT in pixels");
            parts.push_back(n);
        }
        if (parts.size() != 4) return bad("give X,Y,WIDTH,HEIGHT in pixels");
        s.rect = {parts[0], parts[1], parts[2], parts[3]};
        s.crop = SpinCrop::Rectangle;
    } else if (key == "enlarge") {
        // Stricter than yesNo: on, off, 1 and 0 are refused here.
        if (value != "yes" && value != "no") return bad("choose yes or no");
        s.enlarge = value == "yes";
    } else if (key == "background") {
        if (value == "keep")
            s.background = SpinBackground::Keep;
        else if (value == "white")
            s.background = SpinBackground::White;
        else if (value == "transparent")
            s.background = SpinBackground::Transparent;
        else
            return bad("choose keep, white or transparent");
    } else if (key == "plate") {
        s.plate = value;
    } else if (key == "centre" || key == "shadow") {
        if (!yesNo(value, key == "centre" ? s.centre : s.shadow)) return bad("choose yes or no");
    } else if (key == "margin") {
        if (!decimal(value, d)) return bad("not a number");
        s.margin = d;
    } else if (key == "direction") {
        if (value != "cw" && value != "ccw") return bad("choose cw or ccw");
        s.clockwise = value == "cw";
    } else {
        if (error) *error = "unknown export option " + key;
        return false;
    }
    return true;
}

}  // namespace korva::imaging
