#pragma once

// The motion table's rows, run by one interpreter for both runners. A row's
// "Rotate" note puts the run's move into its command cell, a "Loop Back" row
// counts to the policy's count, the command is checked and sent and its
// acknowledgement awaited (within the link's bounds), the reply shown in the
// row's status cell, and the row's action done: "Pause" asks, "Beep" beeps
// and shows the time since the last beep, "Delay" waits (listening for the
// stop request), "Loop Back" jumps back until its count is reached. What the
// two runners do differently is their policy: which acknowledgement a row
// waits for, whether rows are sent at all, the unit of a "Delay" row, and
// hooks for the rows and actions only one of them has ("Shoot", the
// wire-release delays, the stop request at a loop, the position count). The
// interpreter says how the rows ended; each runner ends its run its own way.

#include <functional>
#include <optional>
#include <string>

namespace korva::ui {

class Form1;
class Windows;

enum class RowsEnd {
    Done,        // the last row was run (or a hook ended the rows as done)
    Shoot,       // a hook fired the camera: the camera's notifications carry the run on
    Ended,       // a hook ended the run itself
    Stopped,     // the stop request came during a delay of row `row` (or a hook's wait)
    Refused,     // row `row`'s command may not be sent (the operator was told)
    BadLoop,     // a "Loop Back" row points outside the table (the status line says so)
    LinkFailed,  // the controller failed (the controller status says so)
};

struct RowsOutcome {
    RowsEnd end = RowsEnd::Done;
    int row = 0;
    std::string arrived;  // LinkFailed: what came instead of the reply ("" silence)
};

struct RowPolicy {
    bool sendRows = true;             // false: a test shot of the normal run sends nothing
    bool wholeStar = false;           // wait for a read that is exactly "*", else one ending in "*"
    bool showInputAfterReply = true;  // the status cell also shows what followed the reply
    bool beepOnRefusal = true;
    double delayDivisor = 1.0;  // a "Delay" row's time over this is its seconds
    long loopCount = 0;         // what a "Loop Back" row counts to
    // Before row r is prepared; an end ends the rows there.
    std::function<std::optional<RowsEnd>(int r, const std::string& action)> beforeRow;
    // Row r prepared (its move and loop count in place), before it is sent.
    std::function<std::optional<RowsEnd>(int r, const std::string& action)> atRow;
    // Around the exchange of a row noted "Rotate".
    std::function<void(const std::string& command)> moveSent;
    std::function<void(const std::string& reply)> moveAnswered;
    // After row r's exchange, before its reply is shown; false: stopped.
    std::function<bool(int r, const std::string& action)> afterExchange;
    // An action other than "Pause", "Beep", "Delay" and "Loop Back"; false: stopped.
    std::function<bool(int r, const std::string& action)> otherAction;
    // A "Loop Back" row jumps to `next` (the row run next); the row to run instead.
    std::function<int(int next)> looped;
    // After every row run to its end.
    std::function<void()> rowDone;
};

// Runs rows first + 1 to last of `f1`'s table. `beepMark` is the clock
// reading the next "Beep" measures from; it moves on at every beep. Rows are
// run in order, each to its end, and the window's events are let through
// only where a hook or a delay lets them.
RowsOutcome RunTableRows(Windows& windows, Form1& f1, int first, int last, const RowPolicy& policy,
                         double& beepMark);

// "Stopped in the delay of row N" (N counted from 1).
std::string StoppedInDelayText(int row);

}  // namespace korva::ui
