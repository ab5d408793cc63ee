#pragma once

#include <string>

namespace korva {

class Clock;
class ListField;
class TextField;

// Waits `seconds` on the monotonic clock, showing the time passed in
// `elapsedCell` as it goes (a table's "Elapsed" cell). Does not pump events.
void TimedWait(Clock& clock, double seconds, TextField* elapsedCell);

// Adds one to the whole number a field shows (a counter, a file number).
void AddOne(TextField& field);

// Refusal of a run's shot count and angle, empty when both may be used. The
// shot count is a whole number from 1 to the largest the list offers,
// optionally followed by the positions a wire-release run skips ("24 7"); the
// angle a whole number from 1 to 360. Anything else ("-5", "1e30", a prompt
// word) would make a move of no meaning or a run that never ends.
std::string RunListsRefusal(const ListField& shots, const ListField& angle);

// Seconds as the run counters show them: up to two decimals.
std::string SecondsText(double seconds);

}  // namespace korva
