/*
 * Turns operator texts into move and speed commands, cuts values out of replies at fixed
 * positions, and says why a text may not be used. The model name picks the pulse figures. The
 * builders do not call the refusal checks, so a caller runs those first; an empty refusal means
 * the text passes. Nothing is kept between calls.
 */
#include "turntable/commands.h"

#include <cmath>

#include "core/vb.h"

namespace korva::turntable {

// A model name other than the two tested gets 6400; no name is refused.
int PulsesPerTurn(std::string_view model) {
    if (model == "Gyra-C") return 3200;
    if (model == "Gyra-D") return 48960;
    return 6400;
}

// The factors fall just short of PulsesPerTurn / 360: a full turn gives 360 × 17.7777 = 6399.972,
// not 6400. Rounding to whole steps in BuildMoveCommand takes up the difference.
double PulsesForAngle(double angle, std::string_view model) {
    if (model == "Gyra-C") return angle * 8.8888;
    if (model == "Gyra-D") return angle * 135.9986;
    return angle * 17.7777;
}

MoveCommand BuildMoveCommand(std::string_view angleText, std::string_view shotsText,
                             std::string_view model, bool reverse) {
    MoveCommand m;
    m.angleText = std::string(angleText);
    if (core::Val(angleText) > 360) m.angleText = "360";
    const double angle = core::Val(m.angleText);
    const double pulses = PulsesForAngle(angle, model);
    m.pulsesText = std::to_string(PulsesPerTurn(model));
    // A part turn takes N − 1 steps (first two characters of the count), a full
    // turn N steps (first three characters).
    double divisor;
    if (angle < 360)
        divisor = std::floor(core::Val(core::Mid(shotsText, 1, 2)) - 1);
    else
        divisor = std::floor(core::Val(core::Mid(shotsText, 1, 3)));
    // 360 degrees in 24 shots is 6399.972 / 24 = 266.67, so 267 steps; 90 degrees in 10 shots is
    // 1599.993 / 9 = 177.78, so 178. A full "Gyra-D" turn in one shot, about 48959 steps, does not
    // fit and throws.
    const std::int16_t steps = core::CInt16(pulses / divisor);
    m.command = (reverse ? "" : "-") + std::to_string(steps) + "S";
    return m;
}

std::string BuildSpeedCommand(std::string_view rpmText, std::string_view model) {
    const double rpm = core::Val(rpmText);
    // A rate of 0 makes this infinite in floating point, and the division below then gives 0 steps
    // per second rather than an error.
    const double secondsPerTurn = 60.0 / rpm;
    return std::to_string(core::CInt16(PulsesPerTurn(model) / secondsPerTurn)) + "R";
}

int FastestSlewRpm(std::string_view model) {
    return model == "Gyra-D" ? kGyraDFastestSlewRpm : kFastestSlewRpm;
}

std::string SlewRateRefusal(std::string_view rpmText, int fastest) {
    std::string_view t = rpmText;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    long rpm = 0;
    bool whole = !t.empty();
    for (const char c : t) {
        if (c < '0' || c > '9') whole = false;
        // Stops adding digits once the value is past `fastest`, so a long digit string cannot
        // overflow: with a limit of 20, "9999" stays at 99 and is refused. Leading zeros pass.
        if (whole && rpm <= fastest) rpm = rpm * 10 + (c - '0');
    }
    if (whole && rpm >= 1 && rpm <= fastest) return {};
    return "Slew Rate \"" + std::string(rpmText) + "\" is not a whole number of RPM from 1 to " +
           std::to_string(fastest);
}

std::string ModelReadBack(std::string_view reply) {
    return core::Mid(reply, 9, 4);
}

std::string ValueReadBack(std::string_view reply) {
    const auto y = reply.find('Y');
    // Counted from 1, a "Y" at position 17 gives length 6: characters 9 to 14, leaving out the "Y"
    // and the two characters before it.
    const long length = y == std::string_view::npos ? -1 : static_cast<long>(y + 1) - 11;
    if (length < 0) return core::Mid(reply, 9);
    return core::Mid(reply, 9, static_cast<int>(length));
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The largest magnitude of a controller value: its numbers are 32-bit.
constexpr unsigned long long kLargestValue = 2147483648ULL;

}  // namespace

std::string StoredCommandRefusal(std::string_view cell) {
    if (cell.size() > kLongestCommandCell)
        return "it is " + std::to_string(cell.size()) + " characters long, more than the " +
               std::to_string(kLongestCommandCell) + " a command may have";
    for (const char c : cell) {
        // Plain char may be signed; without the cast a byte from 0x80 up could be negative and
        // index `hex` out of bounds.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e) {
            static const char hex[] = "0123456789ABCDEF";
            return std::string("it holds the byte 0x") + hex[byte >> 4] + hex[byte & 15] +
                   ", which is not a printable character";
        }
    }
    for (size_t i = 0; i < cell.size();) {
        if (!isDigit(cell[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        unsigned long long value = 0;
        while (i < cell.size() && isDigit(cell[i])) {
            // Growth ends once the limit is passed, so `value` stays far inside 64 bits however
            // many digits follow, while `i` still runs to the end of the number for the message.
            if (value <= kLargestValue) value = value * 10 + static_cast<unsigned>(cell[i] - '0');
            ++i;
        }
        if (value > kLargestValue)
            return "the number " + std::string(cell.substr(start, i - start)) +
                   " is larger than the controller takes";
    }
    return {};
}

std::string SentCommandRefusal(std::string_view cell) {
    if (std::string refusal = StoredCommandRefusal(cell); !refusal.empty()) return refusal;
    // Must come before the loop, which would refuse a lone space as a leading one.
    if (cell.empty() || cell == " ") return {};
    const auto notACommand = [cell](const std::string& why) {
        return "\"" + std::string(cell) + "\" is not a controller command: " + why;
    };
    // In "-267S" the sign sets this, the digits keep it and "S" clears it. "6400" ends with it
    // still set and is refused.
    bool commandStarted = false;  // a sign or digits wait for their character
    for (size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c == ' ') {
            if (commandStarted) return notACommand("a number has no command character");
            // The test for `i == 0` has to stand before the look at `cell[i - 1]`, which would
            // otherwise read before the start of the cell.
            if (i == 0 || i + 1 == cell.size() || cell[i - 1] == ' ')
                return notACommand("only one space may stand between two commands");
        } else if (c == '+' || c == '-') {
            if (commandStarted) return notACommand("a sign stands inside a command");
            commandStarted = true;
        } else if (isDigit(c)) {
            commandStarted = true;
        } else {
            commandStarted = false;  // the command character ends the command
        }
    }
    if (commandStarted) return notACommand("it ends without a command character");
    return {};
}

std::string ReferenceReadBack(std::string_view reply) {
    return core::Mid(reply, 7, 5);
}

}  // namespace korva::turntable
