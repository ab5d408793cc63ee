#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korva {

// File number as picture names carry it: four digits for 0 to 999, one
// leading zero from 1000 on ("7" → "0007", "123" → "0123", "1000" → "01000").
std::string PaddedNumber(long number);

// True when `name` names a file and nothing more: not empty, no folder
// separator of either kind, no "..", no control character. A picture base
// name or settings slot that is not plain could write outside its folder.
bool PlainFileName(std::string_view name);

// The first file in `folder`, in name order, whose name starts with `prefix`
// (letter case ignored, as camera files come as .JPG or .jpg); empty when none.
std::string FirstFileStartingWith(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace korva
