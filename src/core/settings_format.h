#pragma once

// The settings file: thirty lines of main-window values, one value a line,
// each ended by CR LF. A number is written in decimal, a text between double
// quotes as it stands. Files written by earlier versions of the program on
// Windows read the same way.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::core {

inline constexpr int kSettingsLines = 30;

enum class SettingKind { Number, Text };

// How line `line` (1 to 30) is written.
SettingKind SettingsLineKind(int line);

// The file for the thirty values, in line order. A number value is written as
// it is given; a text value between double quotes.
std::string FormatSettingsFile(const std::array<std::string, kSettingsLines>& values);

// Lines that follow the thirty in the same form: the first `numbers` values
// written as numbers, the others as texts, each ended by CR LF.
std::string FormatSettingsLines(const std::vector<std::string>& values, std::size_t numbers);

// The lines of a settings file, without their line ends (CR LF or LF). A last
// line without a line end counts; the empty piece after a final line end does
// not. Text that is not valid UTF-8 is taken as Windows-1252, the code page
// older versions of the program wrote in, and converted to UTF-8. Lines after
// the `most`th are not kept: the reader needs thirty.
std::vector<std::string> SettingsFileLines(std::string_view bytes,
                                           std::size_t most = kSettingsLines);

// The value a line holds. A quoted value is what lies between its first and
// its last double quote (up to the line end when there is only one); an
// unquoted value is taken as it stands.
std::string SettingsLineValue(std::string_view line);

// A whole decimal number, with an optional minus sign and blanks around it;
// nothing for any other text.
std::optional<long> SettingsNumber(std::string_view value);

}  // namespace korva::core
