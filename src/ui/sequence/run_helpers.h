#pragma once

#include <string>

namespace korva {

class Clock;
class TextField;

// Waits `seconds` on the monotonic clock, showing the time passed in
// `elapsedCell` as it goes (a table's "Elapsed" cell). Does not pump events.
void TimedWait(Clock& clock, double seconds, TextField* elapsedCell);

// Adds one to the whole number a field shows (a counter, a file number).
void AddOne(TextField& field);

// Seconds as the run counters show them: up to two decimals.
std::string SecondsText(double seconds);

}  // namespace korva
