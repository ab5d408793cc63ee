#pragma once

// Product presets and the label catalogue, as plain files of the program
// folder that an operator may also write by hand.
//
// A preset ("Preset-NAME.txt") binds what a product is shot and exported
// with, one `key=value` a line:
//
//   # KORVA-IMAGING preset
//   slot=2
//   camera=Vase.cam
//   export=size=1500 crop=axis quality=85
//
//   slot=SLOT     the settings slot: its settings file ("Settings2.txt") is
//                 read as "Get Settings" reads it, and with it whatever the
//                 slot carries, the rows included; the preset names the rows
//                 through the slot and holds none itself. Empty names
//                 "Settings.txt", as the slot list's empty entry does.
//   camera=FILE   a camera parameter file: a ".cam" file of the program
//                 folder by its name, or anywhere by its full path
//   export=WORDS  the spin export's choices as its own KEY=VALUE words
//                 (imaging/spin_options.h: the background, size, colour
//                 profile and the rest, as far as the export knows them),
//                 separated by blanks, each a key the export knows with a
//                 value of its kind (the ranges are checked when the export
//                 runs); the output's name (base=) is the run's and is not
//                 bound
//
// Blank lines and lines starting with "#" are comments. Each key at most once;
// a preset binds at least one of them.
//
// The catalogue ("Catalogue.csv") maps labels to presets: one row a label
// prefix and a preset name, comma-separated, with an optional header row
// "prefix,preset". A field may be written in double quotes ("" for a quote
// inside it), and blanks around a field are not part of it. A label takes the
// preset of the longest prefix it starts with (letter case counts).
//
// A damaged file is refused whole, every line that cannot be taken named with
// its number and why, so nothing of it is applied.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva::camera {

inline constexpr const char* kCatalogueFile = "Catalogue.csv";

struct Preset {
    std::optional<std::string> slot;
    std::optional<std::string> camera;
    std::vector<std::pair<std::string, std::string>> exportWords;
    bool operator==(const Preset&) const = default;
};

// The preset file's name for preset `name` ("Preset-Vase.txt").
std::string PresetFileName(const std::string& name);

// Why `name` cannot name a preset, or empty when it can: a plain file name
// not starting with ".".
std::string PresetNameRefusal(std::string_view name);

// Reads a preset; nothing, with the refused lines in `errors` ("line 3:
// unknown key \"colour\""), when any line cannot be taken.
std::optional<Preset> ParsePreset(std::string_view text, std::vector<std::string>* errors);

// The file for a preset, which ParsePreset reads back as it is.
std::string FormatPreset(const Preset& preset);

// A preset from KEY=VALUE words, as an operator script gives one: slot= and
// camera= as in the file, every other word one of the export's. Nothing, with
// the reasons in `errors`, when the file it makes would be refused.
std::optional<Preset> PresetFromWords(const std::vector<std::pair<std::string, std::string>>& words,
                                      std::vector<std::string>* errors);

struct CatalogueRow {
    std::string prefix;
    std::string preset;
    bool operator==(const CatalogueRow&) const = default;
};

// Reads a catalogue; nothing, with the refused lines in `errors`, when any
// line cannot be taken.
std::optional<std::vector<CatalogueRow>> ParseCatalogue(std::string_view text,
                                                        std::vector<std::string>* errors);

// The row whose prefix is the longest that `label` starts with; null when none.
const CatalogueRow* FindCatalogueRow(const std::vector<CatalogueRow>& rows, std::string_view label);

}  // namespace korva::camera
