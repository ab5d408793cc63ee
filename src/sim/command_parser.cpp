/*
 * Turns a byte stream into commands, keeping an unfinished one in partial_ between calls to
 * feed(). Text that cannot become a command comes out marked malformed, in its place in the order.
 */
#include "sim/command_parser.h"

#include <charconv>

namespace korva::sim {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSign(char c) {
    return c == '+' || c == '-';
}
// Printable ASCII other than space.
bool isGraphic(char c) {
    return c > ' ' && c < 0x7f;
}

}  // namespace

std::optional<long long> Command::number() const {
    if (digits.empty()) return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits too large for a long long give no number, just like missing digits.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return sign == '-' ? -value : value;
}

void CommandParser::rejectPartial(std::vector<Command>& out, char extra) {
    Command bad;
    bad.text = partial_.text;
    // An extra of 0 stands for none, so a NUL byte is not added to the text.
    if (extra != 0) bad.text += extra;
    bad.malformed = true;
    if (!bad.text.empty()) out.push_back(std::move(bad));
    partial_ = Command{};
}

std::vector<Command> CommandParser::feed(std::string_view chunk) {
    std::vector<Command> out;
    // Only a read made wholly of spaces yields empty commands: "  " gives two, while " X" gives
    // just "X".
    if (!pending() && !chunk.empty() && chunk.find_first_not_of(' ') == std::string_view::npos) {
        for (std::size_t i = 0; i < chunk.size(); ++i) out.push_back(Command{.text = " "});
        return out;
    }
    for (char c : chunk) {
        if (isDigit(c)) {
            partial_.text += c;
            partial_.digits += c;
        } else if (isSign(c)) {
            // "12-5S" comes out as a malformed "12" followed by the command "-5S".
            if (pending()) rejectPartial(out);
            partial_.text += c;
            partial_.sign = c;
        } else if (c == ' ') {
            rejectPartial(out);
        } else if (isGraphic(c)) {
            partial_.text += c;
            partial_.code = c;
            out.push_back(std::move(partial_));
            partial_ = Command{};
        } else {
            rejectPartial(out, c);
        }
    }
    return out;
}

}  // namespace korva::sim
