/*
 * Plays the controller from one thread of its own: bytes read from the pseudo-terminal become
 * commands, the board runs them in order, and their replies wait in a queue until they are due to
 * be written. Calls from other threads meet that thread through mutex_, reading its state or
 * arming faults for later commands. Each pass of run() polls unlocked, takes and processes input
 * under the lock, calls the shutter hook unlocked, then locks again to flush replies and collect
 * log lines.
 */
#include "sim/controller_sim.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korva::sim {

namespace {

// Upper bound on one poll, so a lost wake-up can never stall the thread long.
constexpr int kMaxPollMs = 250;

// Quotes text for the log, with bytes outside printable ASCII as \x and two hex digits: a carriage
// return, 13, gives digits 0 and 13 and shows as \x0d.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c >= ' ' && c < 0x7f) {
            out += c;
        } else {
            static const char* hex = "0123456789abcdef";
            // Where char is signed, a byte from 0x80 up is negative and would index before the hex
            // table.
            auto b = static_cast<unsigned char>(c);
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return "\"" + out + "\"";
}

}  // namespace

// The thread starts in the body, when every member it uses has been constructed.
ControllerSim::ControllerSim(SimOptions options) : options_(std::move(options)), board_(options_) {
    thread_ = std::thread([this] { run(); });
}

// The wake-up cuts a running poll short, and the join must end before the members that run() uses
// are destroyed.
ControllerSim::~ControllerSim() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.wake();
    thread_.join();
}

std::string ControllerSim::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> ControllerSim::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void ControllerSim::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
    commands_.clear();
}

// Counts commands as they arrive, so one still held behind an "I" is included. With keepReceived
// off nothing is counted, and a count above zero runs into the timeout.
bool ControllerSim::waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return commands_.size() >= count; });
}

StageSnapshot ControllerSim::stage() const {
    std::lock_guard lock(mutex_);
    // One time, read under the lock, serves all the fields, so that position, angle and motion
    // agree.
    auto now = SimClock::now();
    const Stage& s = board_.stage();
    return StageSnapshot{.position = s.position(now),
                         .angleDeg = s.angle(now),
                         .moving = s.moving(now),
                         .continuousDirection = s.continuousDirection(),
                         .speed = s.speed(),
                         .outputs = board_.outputs(),
                         .shutterCount = board_.shutterCount(),
                         .reference = board_.reference()};
}

// run() copies the hook once per pass, so the earlier hook may still be called for a pass already
// under way.
void ControllerSim::onShutter(std::function<void(double)> hook) {
    std::lock_guard lock(mutex_);
    shutterHook_ = std::move(hook);
}

void ControllerSim::dropAcks(int count) {
    std::lock_guard lock(mutex_);
    replies_.dropNext(count);
}

void ControllerSim::delayNextAck(double seconds) {
    std::lock_guard lock(mutex_);
    replies_.delayNext(seconds);
}

void ControllerSim::splitReplies(int count, std::size_t pieceLength, double gapSeconds) {
    std::lock_guard lock(mutex_);
    replies_.splitNext(count, pieceLength, gapSeconds);
}

void ControllerSim::injectGarbage(std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        replies_.queueRaw(std::move(bytes), SimClock::now());
    }
    // Without this the bytes could lie until the current poll times out.
    wake_.wake();
}

void ControllerSim::vanish() {
    std::unique_lock lock(mutex_);
    vanishRequested_ = true;
    wake_.wake();
    // The thread closes the port itself, so it never polls a closed descriptor.
    changed_.wait(lock, [&] { return vanished_; });
}

// Lines are gathered under the lock and handed to options_.log by run() after unlocking, so a slow
// log does not hold up other callers.
void ControllerSim::log(std::string line) {
    if (options_.log) logLines_.push_back(std::move(line));
}

// Malformed commands are logged and dropped here: they get no reply and do not advance the count
// that faults are scheduled by.
void ControllerSim::take(std::string_view chunk) {
    if (options_.keepReceived) received_ += chunk;
    for (Command& command : parser_.feed(chunk)) {
        if (command.malformed) {
            log("<- " + printable(command.text) + " (malformed, ignored)");
            continue;
        }
        log("<- " + printable(command.text));
        if (options_.keepReceived) commands_.push_back(command.text);
        // The move comes last because the log and commands_ still need the text.
        queue_.push_back(std::move(command));
    }
    changed_.notify_all();
}

void ControllerSim::reply(std::string text, SimClock::time_point now) {
    if (!replies_.queueReply(text, now)) log("-- dropped reply " + printable(text));
}

void ControllerSim::acknowledgeWithoutRunning(long nth) {
    std::lock_guard lock(mutex_);
    // run_ counts commands started, and playFaults raises it before comparing: after 5 commands,
    // nth = 1 gives 6, the next to run. Commands already queued count too.
    stuckAt_ = run_ + nth;
}

void ControllerSim::vanishAt(long nth) {
    std::lock_guard lock(mutex_);
    vanishAt_ = run_ + nth;
}

void ControllerSim::faultAt(long nth, ScheduledFault fault) {
    std::lock_guard lock(mutex_);
    fault.atCommand = run_ + nth;
    armed_.push_back(std::move(fault));
}

// Call once per command, just before it runs, since it advances run_. Faults set for the same
// command add up, those from the options first. Entries stay in their lists but match once,
// because run_ only grows.
bool ControllerSim::playFaults(SimClock::time_point now) {
    ++run_;
    if (run_ == stuckAt_) stuck_ = true;
    if (run_ == vanishAt_) {
        log("-- fault: port closes at command " + std::to_string(run_));
        vanishRequested_ = true;
        wake_.wake();
        return false;
    }
    const std::vector<ScheduledFault>* lists[] = {&options_.faults, &armed_};
    for (const std::vector<ScheduledFault>* list : lists) {
        for (const ScheduledFault& f : *list) {
            if (f.atCommand != run_) continue;
            using Kind = ScheduledFault::Kind;
            switch (f.kind) {
                case Kind::Lost:
                    replies_.dropNext(1);
                    break;
                case Kind::Late:
                    replies_.delayNext(f.seconds);
                    break;
                case Kind::Split:
                    replies_.splitNext(1, f.pieceLength, f.seconds);
                    break;
                case Kind::Garbage:
                    // The drop takes the command's own reply; raw bytes do not pass through the
                    // armed faults, so they still go out.
                    replies_.dropNext(1);
                    replies_.queueRaw(f.bytes, now);
                    break;
                case Kind::Stray:
                    // Queued before the command is executed, so these bytes precede its reply.
                    replies_.queueRaw(f.bytes, now);
                    break;
                case Kind::Stuck:
                    stuck_ = true;
                    break;
                case Kind::Vanish:
                    log("-- fault: port closes at command " + std::to_string(run_));
                    vanishRequested_ = true;
                    wake_.wake();
                    return false;
            }
            log("-- fault armed at command " + std::to_string(run_));
        }
    }
    return true;
}

void ControllerSim::process(SimClock::time_point now) {
    // Ends the wait of an earlier "I"; the commands held behind it then run in this same pass.
    if (waitingForStop_ && !board_.stage().moving(now)) {
        waitingForStop_ = false;
        reply("*", now);
    }
    while (!waitingForStop_ && !queue_.empty() && !vanishRequested_) {
        if (!playFaults(now)) {
            // The command at which the port closes is not run, nor is anything after it. Replies
            // already due can still go out in this pass; run() closes the port in the next.
            queue_.clear();
            return;
        }
        if (stuck_) {
            // Answered as if run; the stage does not hear of it.
            stuck_ = false;
            queue_.pop_front();
            reply("*", now);
            continue;
        }
        // The command is popped after it has run, as execute takes a reference to the queue's
        // front.
        Outcome out = board_.execute(queue_.front(), now);
        queue_.pop_front();
        if (out.shutterAngle) firedAngles_.push_back(*out.shutterAngle);
        // With the table already at rest there is nothing to wait for, and the reply goes out like
        // any other.
        if (out.afterMotion && board_.stage().moving(now)) {
            waitingForStop_ = true;
        } else if (out.reply) {
            reply(std::move(*out.reply), now);
        }
    }
}

// A short write leaves the rest of the piece in front: if 3 of 5 bytes go out, due() next returns
// the other 2. On a full terminal it returns, and run() polls for POLLOUT.
void ControllerSim::flush(SimClock::time_point now) {
    for (std::string_view piece = replies_.due(now); !piece.empty(); piece = replies_.due(now)) {
        ssize_t n = ::write(pty_.master(), piece.data(), piece.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;  // poll for room
        if (n < 0) {
            log("-- write failed; reply discarded");
            // Discarding the piece lets the loop move on instead of retrying a write that keeps
            // failing.
            replies_.consumed(piece.size());
            continue;
        }
        log("-> " + printable(piece.substr(0, static_cast<std::size_t>(n))));
        replies_.consumed(static_cast<std::size_t>(n));
    }
}

int ControllerSim::pollTimeoutMs(SimClock::time_point now) const {
    // A reply already due waits for room to write (POLLOUT), not for time.
    std::optional<SimClock::time_point> next = replies_.nextDue();
    // Counting a reply that is already due would give a timeout of 0 and spin while the client
    // does not read.
    if (next && *next <= now) next.reset();
    if (waitingForStop_) {
        auto end = board_.stage().endTime(now);
        if (end && (!next || *end < *next)) next = end;
    }
    if (!next) return kMaxPollMs;
    // Rounded up, so 1.2 ms waits 2 ms; rounding down would wake too early and poll again with 0.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, kMaxPollMs));
}

void ControllerSim::run() {
    char buf[4096];
    for (;;) {
        int timeoutMs = 0;
        bool open = false;
        bool wantWrite = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            auto now = SimClock::now();
            open = pty_.isOpen();
            timeoutMs = pollTimeoutMs(now);
            wantWrite = open && !replies_.due(now).empty();
        }
        pollfd fds[2] = {{wake_.readFd(), POLLIN, 0}, {-1, 0, 0}};
        if (open)
            fds[1] = {pty_.master(), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
        ::poll(fds, open ? 2 : 1, timeoutMs);
        if (fds[0].revents != 0) wake_.drain();

        std::string chunk;
        if (open && (fds[1].revents & POLLIN) != 0) {
            ssize_t n;
            // The master is non-blocking, so the loop ends when no more bytes wait.
            while ((n = ::read(pty_.master(), buf, sizeof buf)) > 0)
                chunk.append(buf, static_cast<std::size_t>(n));
        }

        std::function<void(double)> hook;
        std::vector<double> fired;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Input read in this pass is dropped with the port. Setting vanished_ and notifying
            // releases a caller waiting in vanish().
            if (vanishRequested_ && !vanished_) {
                pty_.close();
                replies_.clear();
                vanished_ = true;
                log("-- port closed");
                changed_.notify_all();
            }
            if (!vanished_) {
                if (!chunk.empty()) take(chunk);
                process(SimClock::now());
            }
            // Copied out so the hook runs without the lock and may itself call stage() or arm a
            // fault. Angles are taken even without a hook, so a hook set later does not get old
            // firings.
            hook = shutterHook_;
            fired.swap(firedAngles_);
        }
        // The shutter fires before the command's reply goes out.
        if (hook) {
            for (double angle : fired) hook(angle);
        }
        std::vector<std::string> lines;
        {
            std::lock_guard lock(mutex_);
            if (!vanished_) flush(SimClock::now());
            lines.swap(logLines_);
        }
        for (const std::string& line : lines) options_.log(line);
    }
}

}  // namespace korva::sim
