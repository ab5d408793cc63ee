#pragma once

// Builders of the controller's numeric commands and the rules that pick values
// out of its replies. Plain values in, plain text out.

#include <cstddef>
#include <string>
#include <string_view>

namespace korva::turntable {

// The nine-digit number the board wants before a value is stored in its
// memory ("<number>e"); fixed by the controller firmware.
inline constexpr std::string_view kStoreEnableNumber = "271828182";

// Motor pulses for one full turn of the table: 6400, 3200 for "Gyra-C",
// 48960 for "Gyra-D".
int PulsesPerTurn(std::string_view model);

// Pulses for `angle` degrees: angle × 17.7777, × 8.8888 for "Gyra-C",
// × 135.9986 for "Gyra-D".
double PulsesForAngle(double angle, std::string_view model);

struct MoveCommand {
    std::string command;     // "-267S", or "267S" when reversed
    std::string angleText;   // the angle text after clamping (">360" becomes "360")
    std::string pulsesText;  // pulses per turn for the "Pulses 360" row
};

// Builds the per-shot move from the angle and shot-count texts as the operator
// left them. An angle above 360 is replaced by "360". Below a full turn N shots
// are spread over N − 1 steps, a full turn over N steps. Throws Overflow when
// the step count does not fit 16 bits (for example a divisor of 0).
MoveCommand BuildMoveCommand(std::string_view angleText, std::string_view shotsText,
                             std::string_view model, bool reverse);

// Slew speed command: pulses per turn ÷ (60 ÷ rpm), rounded half to even,
// followed by "R" (18 rpm on "Gyra-A" → "1920R"). The rate is taken as it
// stands: check it with SlewRateRefusal first.
std::string BuildSpeedCommand(std::string_view rpmText, std::string_view model);

// The slew rates of the "Slew Rate RPM" list: whole turns a minute from 1 to
// kFastestSlewRpm, and to kGyraDFastestSlewRpm on a "Gyra-D" table.
inline constexpr int kFastestSlewRpm = 20;
inline constexpr int kGyraDFastestSlewRpm = 5;
int FastestSlewRpm(std::string_view model);

// Why a slew rate text may not become a speed command, empty when it may: it
// must be a whole number from 1 to `fastest`, blanks around it allowed. A
// negative rate would turn the table backwards at the start of a jog, and 0,
// a fraction below 1 or a word give "0R", a table that does not turn.
std::string SlewRateRefusal(std::string_view rpmText, int fastest);

// Value shown for the "16384?" read-back: characters 9 to 12 of the reply.
std::string ModelReadBack(std::string_view reply);

// Value shown for the "16418?" and "16417?" read-backs: from character 9,
// (position of the first "Y") − 11 characters long. A reply without "Y" (or
// whose "Y" comes too early) shows from character 9 to its end.
std::string ValueReadBack(std::string_view reply);

// Reference read back by "-15?": characters 7 to 11 of the reply.
std::string ReferenceReadBack(std::string_view reply);

// The longest command cell the link sends. The controller's commands are a
// few characters long ("-267S", "0W 0D"); a longer cell is a mistake.
inline constexpr std::size_t kLongestCommandCell = 32;

// Why a command cell may not be kept in a motion table, empty when it may: it
// must be printable ASCII, at most kLongestCommandCell characters, and every
// number in it must fit the controller's 32-bit values. The pulses of the
// "Pulses 360" row ("6400") pass.
std::string StoredCommandRefusal(std::string_view cell);

// Why a command cell may not be sent, empty when it may. The cell is sent as
// it stands, so on top of StoredCommandRefusal it must read as the
// controller reads its input: commands made of an optional sign, optional
// digits and one command character ("2V", "-267S", "+S", "I"), one space
// between two of them ("0W 0D"). An empty cell or a single space passes (it
// goes as the empty command). A number with no command character after it
// ("6400") would swallow the start of the next command, and extra spaces
// would be answered as commands of their own; both are refused.
std::string SentCommandRefusal(std::string_view cell);

// The text sent for a command cell: an empty cell is sent as one space.
inline std::string CellCommand(const std::string& cell) {
    return cell.empty() ? " " : cell;
}

}  // namespace korva::turntable
