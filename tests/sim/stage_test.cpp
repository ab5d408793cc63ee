/*
 * Checks the turntable model purely by arithmetic on given times: no test waits, each asks where
 * the table is at a chosen moment. Moves, speed changes, turns and stops are given with rising
 * times, and the position between them must follow from the speeds that held.
 */
#include "sim/stage.h"

#include <gtest/gtest.h>

namespace korva::sim {
namespace {

using std::chrono::milliseconds;

const SimClock::time_point t0{};

struct AngleCase {
    int pulses;
    long long steps;
    double angle;
};

class StageAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(StageAngleTest, PositionGivesTableAngle) {
    Stage stage(GetParam().pulses, 1000, 1.0);
    stage.move(GetParam().steps, t0);
    // An hour is far longer than the longest move here: 12800 steps at 1000 per second take 12.8
    // s.
    auto later = t0 + std::chrono::hours(1);
    EXPECT_EQ(stage.position(later), GetParam().steps);
    EXPECT_DOUBLE_EQ(stage.angle(later), GetParam().angle);
}

// The angle is the position within one turn, brought into 0 to below 360: -1600 of 6400 steps is
// -90, thus 270, and 7000 leaves 600 steps past a full turn, 33.75 degrees.
INSTANTIATE_TEST_SUITE_P(Boards, StageAngleTest,
                         ::testing::Values(AngleCase{6400, 1600, 90}, AngleCase{6400, -1600, 270},
                                           AngleCase{6400, 6400, 0}, AngleCase{6400, -12800, 0},
                                           AngleCase{6400, 7000, 33.75}, AngleCase{3200, 800, 90},
                                           AngleCase{48960, 12240, 90}));

TEST(StageTest, MoveRunsAtTheScaledSpeed) {
    Stage stage(6400, 1000, 10.0);  // 10000 steps per real second
    stage.move(-1000, t0);
    EXPECT_TRUE(stage.moving(t0 + milliseconds(50)));
    EXPECT_EQ(stage.position(t0 + milliseconds(50)), -500);
    ASSERT_TRUE(stage.endTime(t0).has_value());
    // 1000 steps at 10000 per second end 100 ms after the start; at that very moment the table
    // counts as still.
    auto end = *stage.endTime(t0);
    EXPECT_FALSE(stage.moving(end));
    EXPECT_EQ(stage.position(end), -1000);
    EXPECT_EQ(stage.position(t0 + std::chrono::seconds(5)), -1000);
}

TEST(StageTest, MoveDuringMoveAddsToTheTarget) {
    Stage stage(6400, 1000, 1.0);
    stage.move(1000, t0);
    stage.move(1000, t0 + milliseconds(500));
    // The second move arrives with 500 steps still to go and raises the target to 2000, reached at
    // 2000 ms.
    EXPECT_EQ(stage.position(t0 + milliseconds(1500)), 1500);
    EXPECT_EQ(stage.position(t0 + milliseconds(3000)), 2000);
}

TEST(StageTest, SpeedChangeKeepsTheDistanceCovered) {
    Stage stage(6400, 1000, 1.0);
    stage.move(1000, t0);
    stage.setSpeed(500, t0 + milliseconds(500));
    // 500 steps at the old speed plus 500 ms at 500 steps per second, 250 steps, make 750.
    EXPECT_EQ(stage.position(t0 + milliseconds(1000)), 750);
    stage.setSpeed(0, t0 + milliseconds(1000));
    EXPECT_DOUBLE_EQ(stage.speed(), 500) << "a speed of 0 would never end the move";
}

TEST(StageTest, ContinuousTurnRunsUntilStopped) {
    Stage stage(6400, 1000, 1.0);
    stage.turn(-1, t0);
    EXPECT_EQ(stage.continuousDirection(), -1);
    EXPECT_FALSE(stage.endTime(t0 + milliseconds(10)).has_value());
    EXPECT_EQ(stage.position(t0 + milliseconds(250)), -250);
    stage.stop(t0 + milliseconds(250));
    EXPECT_EQ(stage.continuousDirection(), 0);
    EXPECT_FALSE(stage.moving(t0 + milliseconds(900)));
    EXPECT_EQ(stage.position(t0 + milliseconds(900)), -250);
    stage.turn(1, t0 + milliseconds(1000));
    stage.move(100, t0 + milliseconds(1100));
    // The turn goes from -250 at 1000 ms to -150 at 1100 ms, and the move of 100 ends at -50.
    EXPECT_EQ(stage.position(t0 + std::chrono::seconds(10)), -50)
        << "a move ends a continuous turn and starts from where the table is";
}

}  // namespace
}  // namespace korva::sim
