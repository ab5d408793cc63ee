#pragma once

// The rows of a turn shot at several camera heights: for each row its shot
// count, a note ("camera at 30°") and what happens before the row is shot —
// nothing, a prompt the operator answers ("Set the camera for row 2: camera
// at 30°, then press Continue"), or controller commands that tilt the camera
// on a controller that has a tilt axis, each sent and answered as a motion
// table row is. Rows are kept as the operator typed them and checked each on
// its own, so a bad line is named with its reason before anything moves. The
// text form of a row (one line, its four parts split by "|") is what a
// settings slot holds; a line that does not read back is refused, never
// taken in part.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::turntable {

// The most rows a turn has (the Rows window's lines).
inline constexpr int kMostTurnRows = 9;

enum class RowLead { Nothing, Prompt, Tilt };

struct TurnRow {
    std::string shots;  // as typed: a whole number from 1 to the shot list's largest
    std::string note;
    RowLead lead = RowLead::Nothing;
    std::string text;  // the prompt, or the tilt commands separated by ";"
    bool operator==(const TurnRow&) const = default;
};

// "nothing", "prompt", "tilt", and back; nothing for another word.
const char* RowLeadName(RowLead lead);
std::optional<RowLead> RowLeadNamed(std::string_view name);

// The prompt a row gets when the operator asks for one: "Set the camera for
// row 2: camera at 30°, then press Continue" (`row` from 1; without a note
// "Set the camera for row 2, then press Continue").
std::string DefaultRowPrompt(int row, const std::string& note);

// Why row `row` (from 1) cannot be shot, empty when it can: a shot count that
// is not a whole number from 1 to `largestShots`, a control character in a
// part, a "|" (which a saved row cannot hold), a prompt row without a
// prompt, a tilt row without commands or with one the link may not send.
std::string TurnRowRefusal(const TurnRow& row, int rowNumber, long largestShots);

// One line per bad row ("Row 2: ..."), in row order; empty when every row may be
// shot. A table of no rows, or of more than kMostTurnRows, is refused as a whole.
std::vector<std::string> TurnRowsRefusals(const std::vector<TurnRow>& rows, long largestShots);

// A checked row's shot count and tilt commands.
int TurnRowShots(const TurnRow& row);
std::vector<std::string> TiltCommands(const TurnRow& row);

// A row as one line: "12|camera at 30°|prompt|Set the camera ...".
std::string TurnRowLine(const TurnRow& row);
// The row of such a line; nothing, with the reason in `error`, for a line of
// another form (not four parts, an unknown lead). The parts are not judged
// here: TurnRowRefusal does that before a run.
std::optional<TurnRow> ParseTurnRowLine(std::string_view line, std::string* error);

}  // namespace korva::turntable
