/*
 * Describes motion as a line from an anchor: the position is anchor_ plus the whole steps
 * travelled since anchorTime_, held at target_ for a positioned move. Queries only evaluate that
 * line, while move, turn, stop and setSpeed first rebase it to now, so a change never alters steps
 * already made. There is no locking here.
 */
#include "sim/stage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korva::sim {

Stage::Stage(int pulsesPerTurn, double stepsPerSecond, double timeScale)
    : pulses_(pulsesPerTurn), speed_(stepsPerSecond), timeScale_(timeScale) {
    if (pulsesPerTurn <= 0) throw std::invalid_argument("pulses per turn must be positive");
    if (!(stepsPerSecond > 0)) throw std::invalid_argument("speed must be positive");
    if (!(timeScale > 0)) throw std::invalid_argument("time scale must be positive");
}

double Stage::stepsTravelled(SimClock::time_point now) const {
    std::chrono::duration<double> elapsed = now - anchorTime_;
    // A time before the anchor counts as no travel, not as travel backwards.
    return std::max(0.0, elapsed.count()) * speed_ * timeScale_;
}

long long Stage::position(SimClock::time_point now) const {
    if (direction_ == 0) return anchor_;
    auto travelled = static_cast<long long>(std::floor(stepsTravelled(now)));
    if (!continuous_) {
        long long remaining = target_ > anchor_ ? target_ - anchor_ : anchor_ - target_;
        if (travelled >= remaining) return target_;
    }
    return anchor_ + direction_ * travelled;
}

double Stage::angle(SimClock::time_point now) const {
    double turns = static_cast<double>(position(now)) / pulses_;
    // floor brings negative positions into range: -1600 of 6400 is -0.25 turns, which gives 0.75
    // and so 270 degrees.
    double deg = (turns - std::floor(turns)) * 360.0;
    return deg >= 360.0 ? 0.0 : deg;
}

bool Stage::moving(SimClock::time_point now) const {
    if (direction_ == 0) return false;
    // direction_ stays set after arrival until the next rebase, so the position has to be compared
    // as well.
    return continuous_ || position(now) != target_;
}

std::optional<SimClock::time_point> Stage::endTime(SimClock::time_point now) const {
    if (!moving(now) || continuous_) return std::nullopt;
    double remaining =
        static_cast<double>(target_ > anchor_ ? target_ - anchor_ : anchor_ - target_);
    std::chrono::duration<double> span(remaining / (speed_ * timeScale_));
    // A microsecond past the exact end, so rounding cannot leave the move one step short.
    return anchorTime_ + std::chrono::duration_cast<SimClock::duration>(span) +
           std::chrono::microseconds(1);
}

void Stage::rebase(SimClock::time_point now) {
    // The position must be read before anchorTime_ changes, because it is computed from the old
    // anchor.
    anchor_ = position(now);
    anchorTime_ = now;
    if (!continuous_ && anchor_ == target_) direction_ = 0;
}

void Stage::move(long long steps, SimClock::time_point now) {
    rebase(now);
    // Example: 300 steps into a move of 1000, move(-200) keeps the old target and ends at 800.
    if (continuous_ || direction_ == 0) target_ = anchor_;
    continuous_ = false;
    target_ += steps;
    direction_ = target_ > anchor_ ? 1 : (target_ < anchor_ ? -1 : 0);
}

void Stage::turn(int direction, SimClock::time_point now) {
    rebase(now);
    continuous_ = true;
    direction_ = direction < 0 ? -1 : 1;
}

void Stage::stop(SimClock::time_point now) {
    rebase(now);
    continuous_ = false;
    direction_ = 0;
    target_ = anchor_;
}

void Stage::setSpeed(double stepsPerSecond, SimClock::time_point now) {
    if (!(stepsPerSecond > 0)) return;
    rebase(now);
    speed_ = stepsPerSecond;
}

}  // namespace korva::sim
