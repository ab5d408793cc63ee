#pragma once

#include <chrono>
#include <optional>

namespace korva::sim {

using SimClock = std::chrono::steady_clock;

// The turntable's motor: a position in steps that moves at the set speed.
// Position is worked out from the time a move started, so it reads as an
// intermediate value during a move without any ticking. `timeScale` makes
// moves run that many times faster than real time.
class Stage {
  public:
    Stage(int pulsesPerTurn, double stepsPerSecond, double timeScale);

    // Relative move; a move while one is running adds to its remaining steps,
    // and a move during continuous rotation starts from where the table is.
    void move(long long steps, SimClock::time_point now);
    // Continuous rotation in the direction of `direction` (+1 or -1).
    void turn(int direction, SimClock::time_point now);
    void stop(SimClock::time_point now);
    // Ignores a speed that is not positive.
    void setSpeed(double stepsPerSecond, SimClock::time_point now);

    long long position(SimClock::time_point now) const;
    // Table angle in degrees, 0 <= angle < 360.
    double angle(SimClock::time_point now) const;
    bool moving(SimClock::time_point now) const;
    // +1 or -1 while turning continuously, else 0.
    int continuousDirection() const { return continuous_ ? direction_ : 0; }
    // When the running positioned move reaches its target; none when idle or
    // turning continuously.
    std::optional<SimClock::time_point> endTime(SimClock::time_point now) const;
    double speed() const { return speed_; }

  private:
    void rebase(SimClock::time_point now);
    double stepsTravelled(SimClock::time_point now) const;

    int pulses_;
    double speed_;
    double timeScale_;
    long long anchor_ = 0;  // position at anchorTime_
    SimClock::time_point anchorTime_{};
    long long target_ = 0;  // for a positioned move
    int direction_ = 0;     // 0 when idle
    bool continuous_ = false;
};

}  // namespace korva::sim
