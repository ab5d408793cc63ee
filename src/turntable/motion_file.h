#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva::turntable {

// One row of the motion command table as a motion command file stores it.
struct MotionRow {
    std::string command;  // controller command text
    std::string time;     // "Loop to" / "Time"
    std::string loops;    // "Loops" / "Elapsed"
    std::string notes;    // "Rotate" marks the row that carries the run's move
    std::string action;   // "Do Command", "Loop Back", ...
    std::string stars;    // star count of a single wire-release shot
};

inline constexpr int kMotionRows = 18;
inline constexpr int kFieldsPerRow = 6;
inline constexpr int kMotionFields = kMotionRows * kFieldsPerRow;
using MotionTable = std::array<MotionRow, kMotionRows>;

// The longest field a motion command file may hold; a command cell is held to
// kLongestCommandCell.
inline constexpr std::size_t kLongestMotionField = 255;

// Parses a motion command file: 108 fields, six per row. Fields end at a comma
// or a line end; a field in double quotes is taken without them and may hold
// commas; an unquoted field loses its leading and trailing blanks; blank lines
// are skipped; empty fields after the 108th are ignored. False, with the row
// and field named in `error` and `table` unchanged, when the text ends early,
// holds more fields, a stray or unclosed double quote (which would shift every
// later field), text after a closing quote, a control character, a field too
// long, or a command cell the controller could not take (StoredCommandRefusal).
bool ParseMotionFile(std::string_view text, MotionTable* table, std::string* error);

// The file text the window writes: every field quoted on a line of its own,
// lines ending in CR LF, nothing else.
std::string FormatMotionFile(const MotionTable& table);

bool LoadMotionFile(const std::filesystem::path& path, MotionTable* table, std::string* error);
// Writes through a temporary file and a rename, so a failed save keeps the old
// file. A table that would not load again (see ParseMotionFile) is not saved.
bool SaveMotionFile(const std::filesystem::path& path, const MotionTable& table,
                    std::string* error);

}  // namespace korva::turntable

namespace korva::turntable {

// The supplied motion command file of a model and mode: "Seq404.txt",
// "Fast404.txt", and "Seq1200.txt", "Fast1200.txt" for "Gyra-D".
inline std::string MotionFileName(std::string_view model, bool fast) {
    const char* board = model == "Gyra-D" ? "1200" : "404";
    return std::string(fast ? "Fast" : "Seq") + board + ".txt";
}

}  // namespace korva::turntable
