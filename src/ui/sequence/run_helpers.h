#pragma once

#include <functional>
#include <string>

namespace korva::core {
class Clock;
}

namespace korva::ui {

class ListField;
class TextField;

// Longest operator delay: the delay lists offer at most 25 seconds, and a
// table's "Delay" row is held to ten minutes so a mistyped number cannot
// freeze the program for days.
inline constexpr double kLongestDelaySeconds = 600.0;

// Waits `seconds` (held to 0..kLongestDelaySeconds) on the monotonic clock,
// showing the time passed in `elapsedCell` as it goes (a table's "Elapsed"
// cell). `stopped`, when given, is asked at every poll (it may pump events so
// the stop request can be clicked); the wait ends early when it says so.
// False when the wait was stopped.
bool TimedWait(core::Clock& clock, double seconds, TextField* elapsedCell,
               const std::function<bool()>& stopped = {});

// Adds one to the whole number a field shows (a counter, a file number).
void AddOne(TextField& field);

// Refusal of a run's shot count and angle, empty when both may be used. The
// shot count is a whole number from 1 to the largest the list offers,
// optionally followed by the positions a wire-release run skips ("24 7"); the
// angle a whole number from 1 up, one above 360 taken as a full turn ("360").
// Anything else ("-5", "0", "1e30", a prompt word) would make a move of no
// meaning or a run that never ends.
std::string RunListsRefusal(const ListField& shots, const ListField& angle);
// The largest shot count the shot list offers.
long LargestShotCount(const ListField& shots);

// The refusal shown when a runner meets a row (0-based) whose command the
// link may not send (SentCommandRefusal), empty when it may be sent.
std::string RowCommandRefusal(int row, const std::string& command);

// Seconds as the run counters show them: up to two decimals.
std::string SecondsText(double seconds);

}  // namespace korva::ui
