/*
 * Builds and checks the text of picture file names, and looks up a file by the start of its name.
 * The functions share no state; the base-name check builds on the plain-name check, and only the
 * lookup touches the disk.
 */
#include "camera/file_names.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace korva::camera {

std::string PaddedNumber(long number) {
    const std::string digits = std::to_string(number);
    // Tested from the largest down, so 42 fails the first test, passes the second and becomes
    // "0042".
    if (number > 99) return "0" + digits;
    if (number > 9) return "00" + digits;
    return "000" + digits;
}

bool PlainFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    // Without the cast, bytes of UTF-8 letters would be negative where char is signed, and be
    // refused as control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string PictureBaseRefusal(std::string_view base) {
    if (!PlainFileName(base)) return "may not hold a folder or \"..\"";
    // front() needs a non-empty string, which the check above ensures.
    if (base.front() == '.') return "may not start with \".\": its pictures would be hidden files";
    return {};
}

std::string FirstFileStartingWith(const std::filesystem::path& folder, std::string_view prefix) {
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string want(prefix);
    std::transform(want.begin(), want.end(), want.begin(), lower);
    std::vector<std::string> found;
    std::error_code ec;
    // With `ec`, a folder that cannot be opened gives an empty loop, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), lower);
        if (key.compare(0, want.size(), want) == 0) found.push_back(name);
    }
    if (found.empty()) return {};
    // Directory order is unspecified, hence the minimum; it compares the original spelling, so
    // "IMG_2.JPG" comes before "img_1.jpg".
    return *std::min_element(found.begin(), found.end());
}

}  // namespace korva::camera
