#pragma once

// The controller's own procedures, as typed calls on the one link: the port
// probe, the discovery read-backs, the board reset, parking, the stop
// handshake, the mirror lock-up, the closing commands and a turn by a number
// of steps. Each sends its commands in the order the board expects, each
// waiting for its acknowledgement within the link's bounds, and returns what
// it came to instead of throwing. A failure has already reached the operator
// by the link's one road (its status sink names the command and what
// arrived); the result only says where the procedure stopped, so a handler
// writes its fields and ends.

#include <functional>
#include <optional>
#include <string>

#include "turntable/link.h"

namespace korva::turntable {

// Done, or stopped at `command` (the one that failed). `arrived` is what the
// port gave instead of its reply, empty when it stayed silent or went away: a
// controller that garbled its reply is told from one that is gone.
struct ControllerResult {
    bool ok = true;
    std::string command;
    std::string arrived;
    explicit operator bool() const { return ok; }
};

// The port probe: found, passed over (absent, silent, or any other failure,
// in silence), or refused with a cause the operator can mend.
struct ProbeResult {
    bool found = false;
    std::string refusal;  // "Cannot open …: permission denied …"; "" otherwise
};

// The three discovery read-backs, as far as they came (none for one not read).
struct ReadBacks {
    std::optional<std::string> model;   // "16384?": "404" or "1200"
    std::optional<std::string> speed;   // "16418?"
    std::optional<std::string> pulses;  // "16417?"
};

// What the board reset's replies said, as far as they came.
struct ResetReplies {
    std::optional<std::string> first;      // the reply to "-1!"
    std::optional<std::string> stored;     // the reply to the store-enable number
    std::optional<std::string> reference;  // the reference read back ("-15?")
};

class Controller {
  public:
    explicit Controller(Link& link) : link_(link) {}

    // Opens port `number` and probes it ("X", then the last-star wait on its
    // read budget). A silent or absent port is closed and passed over without
    // a word on the status line.
    ProbeResult Probe(int number);

    // The working state and the read-backs after a probe: the first row's
    // command, "2V", "2W", "1H", "520D", then "16384?", "16418?", "16417?".
    ControllerResult Discover(const std::string& firstRowCommand, ReadBacks& readBacks);

    // The reset to the board's program settings, storing `reference`.
    ControllerResult Reset(const std::string& reference, ResetReplies& replies);

    // "1H": the board parked.
    ControllerResult Park();

    // "Z", "I", "1H", each answered: a turning table stopped and parked.
    // `stopped` is told as soon as "Z" is answered.
    ControllerResult StopAndPark(const std::function<void()>& stopped = {});

    // "Z", answered: a turning table stopped.
    ControllerResult Stop();

    // The mirror lock-up: six output commands 0.2 s apart, then their six
    // stars, taken off the input so the next acknowledgement is seen alone.
    ControllerResult MirrorLockUp();

    // Turns the table by `steps` (either sign) in moves of at most 30000
    // steps, each followed by "I", both answered.
    ControllerResult Turn(long long steps);

    // The closing commands "0W 0D", sent without waiting: the port closes next.
    ControllerResult SendClosing();

  private:
    template <typename Steps>
    ControllerResult run(Steps&& steps);

    Link& link_;
};

}  // namespace korva::turntable
