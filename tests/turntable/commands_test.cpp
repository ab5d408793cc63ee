/*
 * Checks the text exchanged with the turntable controller as plain string work, with no port or
 * link open. Commands are built from an angle, a shot count, a model and an RPM figure; replies
 * are cut down to the value on display; rates and command cells are accepted or refused. The
 * builder of moves throws core::Overflow when a step count does not fit, while the refusal
 * functions return an empty string for acceptable input and a sentence giving the reason
 * otherwise. One test walks the range of accepted rates through the speed builder, which ties the
 * two together.
 */
#include "turntable/commands.h"

#include <gtest/gtest.h>

#include "core/vb.h"

namespace korva {
namespace {

// A full turn is divided by the shots, a part turn by the shots less one, because its last picture
// stands at the far end. So 6400 / 24 = 266.67 gives 267, while 90 degrees in 4 shots is 1600 / 3
// = 533.33 and gives 533. The minus sign belongs to the forward direction, and 400 degrees is cut
// to 360.
TEST(BuildMoveCommand, WorkedValues) {
    const struct {
        const char *angle, *shots, *model;
        bool reverse;
        const char *command, *angleText, *pulses;
    } cases[] = {
        {"360", "24", "Gyra-A", false, "-267S", "360", "6400"},
        {"360", "24", "Gyra-B", true, "267S", "360", "6400"},
        {"180", "05", "Gyra-C", false, "-400S", "180", "3200"},
        {"400", "24", "Gyra-A", false, "-267S", "360", "6400"},
        {"90", "04", "Gyra-A", false, "-533S", "90", "6400"},
        {"360", "80", "Gyra-D", false, "-612S", "360", "48960"},
        {"270", "36", "Gyra-A", false, "-137S", "270", "6400"},
    };
    for (const auto& c : cases) {
        const turntable::MoveCommand m =
            turntable::BuildMoveCommand(c.angle, c.shots, c.model, c.reverse);
        EXPECT_EQ(m.command, c.command) << c.angle << " " << c.shots << " " << c.model;
        EXPECT_EQ(m.angleText, c.angleText);
        // The pulses text is the model's count for a whole turn, not for the arc: 180 degrees on
        // Gyra-C still shows 3200, though the move covers 1600.
        EXPECT_EQ(m.pulsesText, c.pulses);
    }
}

TEST(BuildMoveCommand, AStepCountThatDoesNotFitIsRefused) {
    // One shot over a part turn leaves no step to spread it over.
    EXPECT_THROW(turntable::BuildMoveCommand("180", "01", "Gyra-A", false), core::Overflow);
    // Gyra-D over a full turn in one shot is more than a 16-bit step count.
    EXPECT_THROW(turntable::BuildMoveCommand("360", "01", "Gyra-D", false), core::Overflow);
}

// Speed is pulses per turn times RPM over 60: 6400 * 18 / 60 = 1920 for Gyra-A, 48960 * 5 / 60 =
// 4080 for Gyra-D.
TEST(BuildSpeedCommand, PulsesPerTurnOverSecondsPerTurn) {
    EXPECT_EQ(turntable::BuildSpeedCommand("18", "Gyra-A"), "1920R");
    EXPECT_EQ(turntable::BuildSpeedCommand("18", "Gyra-C"), "960R");
    EXPECT_EQ(turntable::BuildSpeedCommand("5", "Gyra-D"), "4080R");
    EXPECT_EQ(turntable::BuildSpeedCommand("1", "Gyra-B"), "107R");  // 106.67 rounds up
}

// Blanks around the number and a leading zero are accepted; a sign, a fraction, an exponent or a
// unit is not. The 20-digit case must be refused as text too long for an integer, not wrapped into
// the range.
TEST(SlewRateRefusal, TakesTheWholeRatesOfTheListOnly) {
    const struct {
        const char* rpm;
        int fastest;
        bool taken;
    } cases[] = {
        {"1", 20, true},      {"18", 20, true},      {"20", 20, true},
        {" 7 ", 20, true},    {"05", 5, true},       {"21", 20, false},
        {"6", 5, false},      {"0", 20, false},      {"-5", 20, false},
        {"0.001", 20, false}, {"2.5", 20, false},    {"abc", 20, false},
        {"", 20, false},      {"18 rpm", 20, false}, {"+5", 20, false},
        {"1e1", 20, false},   {"99999", 20, false},  {"99999999999999999999", 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        const std::string refusal = turntable::SlewRateRefusal(c.rpm, c.fastest);
        if (c.taken)
            EXPECT_EQ(refusal, "");
        else
            EXPECT_EQ(refusal, "Slew Rate \"" + std::string(c.rpm) +
                                   "\" is not a whole number of RPM from 1 to " +
                                   std::to_string(c.fastest));
    }
    EXPECT_EQ(turntable::FastestSlewRpm("Gyra-D"), 5);
    EXPECT_EQ(turntable::FastestSlewRpm("Gyra-A"), 20);
    // With no model chosen the limit is the 20 RPM of Gyra-A, not the lower one of Gyra-D.
    EXPECT_EQ(turntable::FastestSlewRpm(""), 20);
}

// Every rate the check takes fits the controller's 16-bit speed on its model.
TEST(SlewRateRefusal, EveryRateItTakesMakesASpeedCommand) {
    for (const char* model : {"Gyra-A", "Gyra-B", "Gyra-C", "Gyra-D"})
        for (int rpm = 1; rpm <= turntable::FastestSlewRpm(model); ++rpm)
            EXPECT_NO_THROW(turntable::BuildSpeedCommand(std::to_string(rpm), model))
                << model << " " << rpm;
    // 6400 * 20 / 60 = 2133.33, rounded down.
    EXPECT_EQ(turntable::BuildSpeedCommand("20", "Gyra-A"), "2133R");
}

// The value starts at character 9, after "R16418: ", and ends two characters before the "Y", which
// drops the separator: "3.10 :Y*" leaves "3.10".
TEST(ReadBacks, ExtractTheValueAsTheDisplayShowsIt) {
    EXPECT_EQ(turntable::ModelReadBack("R16384: 1200*"), "1200");
    EXPECT_EQ(turntable::ValueReadBack("R16418: 3.10 :Y*"), "3.10");
    // Without a "Y" the reply shows from character 9 to its end.
    EXPECT_EQ(turntable::ValueReadBack("R16418: 77*"), "77*");
    // A "Y" standing before character 9 leaves no value, so the result is empty rather than an
    // error.
    EXPECT_EQ(turntable::ValueReadBack("Y*"), "");
    // The blank before the star is kept; a reference read-back is not trimmed.
    EXPECT_EQ(turntable::ReferenceReadBack("REF = 4711 *"), "4711 ");
}

TEST(CellCommand, AnEmptyCellIsSentAsOneSpace) {
    EXPECT_EQ(turntable::CellCommand(""), " ");
    EXPECT_EQ(turntable::CellCommand("2V"), "2V");
}

// The table's command cells are sent as they stand; the link takes what the
// controller can read and nothing else.
TEST(CommandCells, OnlyWhatTheControllerCanReadIsSent) {
    // The two T commands are the ends of the signed 32-bit range, and a sign without digits, as in
    // "+S", is allowed.
    for (const char* fine : {"", " ", "2V", "-267S", "+S", "X", "0W 0D", "16384?", "2V2W",
                             "2147483647T", "-2147483648T"})
        EXPECT_EQ(turntable::SentCommandRefusal(fine), "") << '"' << fine << '"';
    const struct {
        std::string cell;
        const char* why;
    } refused[] = {
        {"6400", "ends without a command character"},
        {"12 3S", "a number has no command character"},
        {"1-2S", "a sign stands inside a command"},
        {"0W  0D", "only one space"},
        {" 2V", "only one space"},
        {"2V ", "only one space"},
        {"2147483649T", "the number 2147483649 is larger than the controller takes"},
        {"-99999999999999999999P", "the number 99999999999999999999 is larger"},
        {std::string("2V\0", 3), "the byte 0x00"},
        {"2V\x7f", "the byte 0x7F"},
        {std::string(33, 'X'), "33 characters long"},
    };
    // Only a fragment of each reason is matched. The NUL case is built with an explicit length,
    // since a plain literal would end at the NUL and pass as "2V".
    for (const auto& c : refused)
        EXPECT_NE(turntable::SentCommandRefusal(c.cell).find(c.why), std::string::npos)
            << '"' << c.cell << "\": " << turntable::SentCommandRefusal(c.cell);
    // The "Pulses 360" row holds a bare number; a table may keep it.
    EXPECT_EQ(turntable::StoredCommandRefusal("48960"), "");
}

}  // namespace
}  // namespace korva
