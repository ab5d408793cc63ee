#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korva::camera {

// File number as picture names carry it: four digits for 0 to 999, one
// leading zero from 1000 on ("7" → "0007", "123" → "0123", "1000" → "01000").
std::string PaddedNumber(long number);

// True when `name` names a file and nothing more: not empty, no folder
// separator of either kind, no "..", no control character. A picture base
// name or settings slot that is not plain could write outside its folder.
bool PlainFileName(std::string_view name);

// Why `base` cannot name a run's pictures, or empty when it can: it must be a
// plain file name (PlainFileName), and may not start with a dot, which makes
// every picture ("." gives ".0001.jpg") and the run's record hidden files that
// the file lists do not show. Words that follow "File Name "BASE" ".
std::string PictureBaseRefusal(std::string_view base);

// The first file in `folder`, in name order, whose name starts with `prefix`
// (letter case ignored, as camera files come as .JPG or .jpg); empty when none.
std::string FirstFileStartingWith(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace korva::camera
