/*
 * Checks the rows of a turn and turns them into saved lines and back. A row carries its shot count
 * as typed text, a note, a lead and the lead's text, which is a prompt or a list of tilt commands.
 * TurnRowsRefusals runs TurnRowRefusal over the rows, and that takes its commands from
 * TiltCommands, so what is checked is split the same way as what that function returns.
 * TurnRowLine writes without escaping and relies on those checks having kept "|" out of the parts;
 * ParseTurnRowLine restores the shape of a row but does not judge its contents.
 */
#include "turntable/turn_rows.h"

#include <algorithm>

#include "turntable/commands.h"

namespace korva::turntable {

namespace {

// Strips spaces only, not tabs. The result is a view into the caller's text and must not outlive
// it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Unsigned, so the bytes of UTF-8 letters, 0x80 and above, are not taken for values below
        // 0x20 where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Why a part of a row cannot be kept, empty when it can.
std::string partRefusal(const char* part, std::string_view text) {
    if (hasControl(text)) return std::string("the ") + part + " holds a control character";
    if (text.find('|') != std::string_view::npos)
        return std::string("the ") + part + " holds \"|\", which a saved row cannot hold";
    return {};
}

// Gives one part more than there are separators: "a||b" gives "a", "" and "b", and empty text
// gives one empty part. The parts are views into the text.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(at);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

// These words are written into saved rows and matched again by RowLeadNamed, so changing one makes
// rows saved earlier unreadable.
const char* RowLeadName(RowLead lead) {
    switch (lead) {
        case RowLead::Prompt:
            return "prompt";
        case RowLead::Tilt:
            return "tilt";
        case RowLead::Nothing:
            break;
    }
    return "nothing";
}

std::optional<RowLead> RowLeadNamed(std::string_view name) {
    // A new lead must be added to this list too, or its saved name will not be recognised. The
    // match is exact, including case.
    for (RowLead lead : {RowLead::Nothing, RowLead::Prompt, RowLead::Tilt})
        if (name == RowLeadName(lead)) return lead;
    return std::nullopt;
}

std::string DefaultRowPrompt(int row, const std::string& note) {
    // A note of spaces counts as none. Row 2 with the note " lid " gives "Set the camera for row
    // 2: lid, then press Continue".
    const std::string_view n = trimmed(note);
    return "Set the camera for row " + std::to_string(row) +
           (n.empty() ? "" : ": " + std::string(n)) + ", then press Continue";
}

std::string TurnRowRefusal(const TurnRow& row, int rowNumber, long largestShots) {
    const std::string_view shots = trimmed(row.shots);
    // At most three digits, which also keeps stol from overflowing: "007" counts as 7, while
    // "1000" is refused as not a shot count.
    const bool digits = !shots.empty() && shots.size() <= 3 &&
                        shots.find_first_not_of("0123456789") == std::string_view::npos;
    const long count = digits ? std::stol(std::string(shots)) : -1;
    std::string why;
    // The first reason found is kept and later checks are skipped. Control characters come first,
    // so the message that quotes the typed count never contains one.
    if (hasControl(row.shots))
        why = "the shot count holds a control character";
    else if (shots.empty())
        why = "no shot count";
    else if (count == 0)
        why = "0 shots: a row takes at least one";
    else if (!digits || count < 0)
        why = "\"" + row.shots + "\" is not a shot count";
    else if (count > largestShots)
        why = std::to_string(count) + " shots, more than the " + std::to_string(largestShots) +
              " the shot list offers";
    if (why.empty()) why = partRefusal("note", row.note);
    if (why.empty()) why = partRefusal(row.lead == RowLead::Tilt ? "tilt" : "prompt", row.text);
    if (why.empty() && row.lead == RowLead::Prompt && trimmed(row.text).empty())
        why = "the prompt is empty";
    if (why.empty() && row.lead == RowLead::Tilt) {
        const std::vector<std::string> commands = TiltCommands(row);
        if (commands.empty()) why = "a tilt row needs the commands that tilt the camera";
        // Stops at the first bad command: "a;;b" reports that tilt command 2 is empty.
        for (std::size_t i = 0; why.empty() && i < commands.size(); ++i) {
            if (commands[i].empty())
                why = "tilt command " + std::to_string(i + 1) + " is empty";
            else if (const std::string refusal = SentCommandRefusal(commands[i]); !refusal.empty())
                why = "tilt command " + std::to_string(i + 1) + " " + refusal;
        }
    }
    return why.empty() ? why : "Row " + std::to_string(rowNumber) + ": " + why;
}

std::vector<std::string> TurnRowsRefusals(const std::vector<TurnRow>& rows, long largestShots) {
    // With no rows or too many, that single message is the whole answer. Otherwise there is one
    // message for each refused row, in row order, and an empty result means that all may be used.
    if (rows.empty()) return {"The Rows window holds no row"};
    if (rows.size() > static_cast<std::size_t>(kMostTurnRows))
        return {std::to_string(rows.size()) + " rows, more than the " +
                std::to_string(kMostTurnRows) + " a turn may have"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::string why = TurnRowRefusal(rows[i], static_cast<int>(i) + 1, largestShots);
            !why.empty())
            out.push_back(std::move(why));
    return out;
}

// Reads the count by the same digit rule as TurnRowRefusal, but returns 0 for text that is not a
// count and does not check the upper limit.
int TurnRowShots(const TurnRow& row) {
    const std::string_view shots = trimmed(row.shots);
    if (shots.empty() || shots.size() > 3 ||
        shots.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    return std::stoi(std::string(shots));
}

std::vector<std::string> TiltCommands(const TurnRow& row) {
    std::vector<std::string> commands;
    if (row.lead != RowLead::Tilt || trimmed(row.text).empty()) return commands;
    for (std::string_view c : split(row.text, ';')) commands.emplace_back(trimmed(c));
    // A ";" after the last command ends it, as a typist may write it.
    if (commands.size() > 1 && commands.back().empty()) commands.pop_back();
    return commands;
}

std::string TurnRowLine(const TurnRow& row) {
    return row.shots + "|" + row.note + "|" + RowLeadName(row.lead) + "|" + row.text;
}

std::optional<TurnRow> ParseTurnRowLine(std::string_view line, std::string* error) {
    const std::vector<std::string_view> parts = split(line, '|');
    // Empty parts still count, so "12|||" would split into four, but an extra "|" in the text
    // makes five and the line is refused.
    if (parts.size() != 4) {
        if (error)
            *error = "a row has four parts split by \"|\" (shots|note|lead|text), this line " +
                     std::to_string(parts.size());
        return std::nullopt;
    }
    const std::optional<RowLead> lead = RowLeadNamed(parts[2]);
    if (!lead) {
        if (error)
            *error = "\"" + std::string(parts[2]) +
                     "\" is not what comes before a row (nothing, prompt or tilt)";
        return std::nullopt;
    }
    // The shot count, note and text are copied as they stand; TurnRowRefusal is what checks them.
    return TurnRow{std::string(parts[0]), std::string(parts[1]), *lead, std::string(parts[3])};
}

}  // namespace korva::turntable
