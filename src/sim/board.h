#pragma once

#include <optional>
#include <string>

#include "sim/command_parser.h"
#include "sim/sim_options.h"
#include "sim/stage.h"

namespace korva::sim {

// Bits of the "D" output value, which drives the wire release to the camera.
// "520D" (512 + 8) is the idle level that discovery sets; bits other than the
// two below are kept but mean nothing to the camera. The mirror lock-up
// pattern "522D", "526D", "520D" half-presses, presses and releases.
inline constexpr int kFocusOutput = 2;    // half-press: focus and metering
inline constexpr int kShutterOutput = 4;  // full press: a rising edge fires the shutter
inline constexpr int kIdleOutputs = 520;

// What the board does with one command.
struct Outcome {
    std::optional<std::string> reply;
    // The reply waits until the table has stopped ("I").
    bool afterMotion = false;
    // Set when the command fired the shutter: the table angle at that moment.
    std::optional<double> shutterAngle;
};

// The controller's command interpreter and state, without any I/O.
//
// Replies: every command is acknowledged with "*", except "X" (identity text
// ending in "*") and the "?" read-backs, laid out "R<register>: <value>*":
// register 16384 holds "0404" or "1200" at characters 9 to 12; registers
// 16418 and 16417 end their value two characters before a "Y"
// ("R16418: 2.31, Y*"); register -15 holds the stored reference right-aligned
// in characters 7 to 11 ("R-15:  1234*"); other registers read "0".
class Board {
  public:
    // Throws std::invalid_argument on options the board cannot hold.
    explicit Board(const SimOptions& options);

    Outcome execute(const Command& command, SimClock::time_point now);

    const Stage& stage() const { return stage_; }
    int outputs() const { return outputs_; }
    int shutterCount() const { return shutterCount_; }
    const std::string& reference() const { return reference_; }

  private:
    std::string readBack(long long reg) const;
    std::optional<double> setOutputs(int value, SimClock::time_point now);
    void store(const Command& command, bool unlocked);

    SimOptions options_;
    Stage stage_;
    int outputs_ = 0;
    int shutterCount_ = 0;
    std::string reference_;
    bool storeUnlocked_ = false;
};

}  // namespace korva::sim
