#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/board.h"
#include "sim/command_parser.h"
#include "sim/pseudo_terminal.h"
#include "sim/reply_queue.h"
#include "sim/sim_options.h"
#include "sim/wake_pipe.h"

namespace korva::sim {

// What the virtual stage looks like at one moment.
struct StageSnapshot {
    long long position = 0;  // motor steps from power-up
    double angleDeg = 0;     // position as a table angle, 0 <= angle < 360
    bool moving = false;
    int continuousDirection = 0;  // +1 or -1 while turning after "+S"/"-S"
    double speed = 0;             // steps per second ("R")
    int outputs = 0;              // the "D" value; see board.h for its bits
    int shutterCount = 0;         // shutter firings so far
    std::string reference;        // stored reference number
};

// A stepper controller on a pseudo-terminal. A client opens `path()` as its
// serial port; the simulator reads commands on its own thread, runs them on a
// virtual stage and answers as the board does (see Board). Commands are run one
// at a time in arrival order, and "I" holds back everything after it until the
// table has stopped. Every member is safe to call from any thread.
class ControllerSim {
  public:
    // Throws std::system_error (no pseudo-terminal) or std::invalid_argument.
    explicit ControllerSim(SimOptions options = {});
    ~ControllerSim();
    ControllerSim(const ControllerSim&) = delete;
    ControllerSim& operator=(const ControllerSim&) = delete;

    std::string path() const { return pty_.slavePath(); }

    // Every byte received since start or the last clearReceived(), exactly
    // (none when SimOptions::keepReceived is off).
    std::string received() const;
    // The well-formed commands among them, as received (" " for the empty one).
    std::vector<std::string> commands() const;
    void clearReceived();
    // Waits until at least `count` commands have been received; false on timeout.
    bool waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;

    StageSnapshot stage() const;
    // Called on the simulator's thread, with the table angle, each time the
    // outputs fire the shutter. Replaces any earlier hook.
    void onShutter(std::function<void(double angleDeg)> hook);

    // Faults, for the next replies of any kind (SimOptions::faults plays
    // them at a given command):
    void dropAcks(int count);
    void delayNextAck(double seconds);
    // The next `count` replies are written `pieceLength` characters per write,
    // `gapSeconds` apart.
    void splitReplies(int count, std::size_t pieceLength, double gapSeconds);
    // Writes bytes to the client now, behind any reply already waiting.
    void injectGarbage(std::string bytes);
    // Closes the port under the client, which then sees a hangup. The
    // simulator stays alive and keeps its stage but no longer talks.
    void vanish();
    // The `nth` command from now is acknowledged with "*" but not run: a
    // move leaves the table where it stands.
    void acknowledgeWithoutRunning(long nth);
    // The port closes when the `nth` command from now arrives.
    void vanishAt(long nth);
    // Plays `fault` at the `nth` command from now, as SimOptions::faults
    // plays it at its command (its `atCommand` is replaced).
    void faultAt(long nth, ScheduledFault fault);

  private:
    void run();
    // The following run on the simulator's thread with mutex_ held.
    void take(std::string_view chunk);
    void process(SimClock::time_point now);
    // Arms the scheduled faults of the command about to run; false when the
    // port is to close instead.
    bool playFaults(SimClock::time_point now);
    void reply(std::string text, SimClock::time_point now);
    void flush(SimClock::time_point now);
    int pollTimeoutMs(SimClock::time_point now) const;
    void log(std::string line);

    PseudoTerminal pty_;
    WakePipe wake_;
    const SimOptions options_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Board board_;
    CommandParser parser_;
    ReplyQueue replies_;
    std::deque<Command> queue_;
    bool waitingForStop_ = false;
    std::string received_;
    std::vector<std::string> commands_;
    long run_ = 0;  // commands run since start
    std::function<void(double)> shutterHook_;
    std::vector<double> firedAngles_;  // hook calls owed, made outside the lock
    std::vector<std::string> logLines_;
    bool stuck_ = false;                 // the command about to run is only acknowledged
    long stuckAt_ = 0;                   // run_ of a command to be only acknowledged
    long vanishAt_ = 0;                  // run_ of the command at which the port closes
    std::vector<ScheduledFault> armed_;  // faults armed by faultAt
    bool vanishRequested_ = false;
    bool vanished_ = false;
    bool stopping_ = false;

    std::thread thread_;
};

}  // namespace korva::sim
