#include "turntable/commands.h"

#include <gtest/gtest.h>

#include "core/vb.h"

namespace korva {
namespace {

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
        const MoveCommand m = BuildMoveCommand(c.angle, c.shots, c.model, c.reverse);
        EXPECT_EQ(m.command, c.command) << c.angle << " " << c.shots << " " << c.model;
        EXPECT_EQ(m.angleText, c.angleText);
        EXPECT_EQ(m.pulsesText, c.pulses);
    }
}

TEST(BuildMoveCommand, AStepCountThatDoesNotFitIsRefused) {
    // One shot over a part turn leaves no step to spread it over.
    EXPECT_THROW(BuildMoveCommand("180", "01", "Gyra-A", false), Overflow);
    // Gyra-D over a full turn in one shot is more than a 16-bit step count.
    EXPECT_THROW(BuildMoveCommand("360", "01", "Gyra-D", false), Overflow);
}

TEST(BuildSpeedCommand, PulsesPerTurnOverSecondsPerTurn) {
    EXPECT_EQ(BuildSpeedCommand("18", "Gyra-A"), "1920R");
    EXPECT_EQ(BuildSpeedCommand("18", "Gyra-C"), "960R");
    EXPECT_EQ(BuildSpeedCommand("5", "Gyra-D"), "4080R");
    EXPECT_EQ(BuildSpeedCommand("1", "Gyra-B"), "107R");  // 106.67 rounds up
}

TEST(ReadBacks, ExtractTheValueAsTheDisplayShowsIt) {
    EXPECT_EQ(ModelReadBack("R16384: 1200*"), "1200");
    EXPECT_EQ(ValueReadBack("R16418: 3.10 :Y*"), "3.10");
    // Without a "Y" the reply shows from character 9 to its end.
    EXPECT_EQ(ValueReadBack("R16418: 77*"), "77*");
    EXPECT_EQ(ValueReadBack("Y*"), "");
    EXPECT_EQ(ReferenceReadBack("REF = 4711 *"), "4711 ");
}

TEST(CellCommand, AnEmptyCellIsSentAsOneSpace) {
    EXPECT_EQ(CellCommand(""), " ");
    EXPECT_EQ(CellCommand("2V"), "2V");
}

}  // namespace
}  // namespace korva
