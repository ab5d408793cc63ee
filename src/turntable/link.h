#pragma once

#include <functional>
#include <string>

#include "core/clock.h"
#include "turntable/port.h"

namespace korva::turntable {

// A reply that did not come within the link's bound. `arrived` is what the
// port gave instead (its start), empty when it stayed silent: a controller
// that is still there but garbled its reply is told from one that is gone.
class LinkTimeout : public LinkError {
  public:
    LinkTimeout(const std::string& message, std::string command, std::string arrived = {})
        : LinkError(message), command(std::move(command)), arrived(std::move(arrived)) {}
    std::string command;
    std::string arrived;
};

// Result of an acknowledgement wait: the text of the last read and how many
// reads it took.
struct Reply {
    bool answered = false;
    std::string text;
    int reads = 0;
};

// A read counter shared by several last-star waits (the port probe and the
// controller read-backs each stop after 1000 reads).
struct ReadBudget {
    int used = 0;
    int limit = 1000;
};

// The one controller link of the program: sends a command, then waits for its
// acknowledgement before anything else is sent. Waits poll the port with a
// short sleep so no core spins, and every wait is bounded: a read budget where
// the controller protocol fixes one, otherwise the reply timeout. On a timeout
// the status sink is told which command went unanswered and LinkTimeout is
// thrown so the caller's operation ends.
class Link {
  public:
    Link(Port& port, core::Clock& clock) : port_(port), clock_(clock) {}

    // Seconds a reply may take before the wait gives up.
    void setReplyTimeout(double seconds) { replyTimeout_ = seconds; }
    double replyTimeout() const { return replyTimeout_; }
    // Seconds between two polls of the port while waiting.
    void setPollInterval(double seconds) { pollInterval_ = seconds; }
    // Receives the operator-facing text of a link failure (the status line).
    void setStatusSink(std::function<void(const std::string&)> sink) {
        statusSink_ = std::move(sink);
    }

    void OpenPort(int number);
    void ClosePort();
    bool IsOpen() const { return port_.isOpen(); }
    int PortNumber() const { return portNumber_; }

    void Send(const std::string& text);
    std::string ReadInput();
    int InputCount();
    // Waits at least `seconds` on the monotonic clock (immune to midnight).
    void WaitSeconds(double seconds);

    // Reads until one read is exactly "*".
    Reply WaitWholeStar();
    // Reads until one read ends in "*".
    Reply WaitLastStar();
    // As WaitLastStar, but bounded by the shared read budget instead of time:
    // the wait during which the budget runs out ends unanswered, keeping the
    // text of the last read. A closed port fails at once, as the timed waits do.
    Reply WaitLastStar(ReadBudget& budget);
    // As the two last-star waits, but the reply's text is everything read
    // during the wait, up to the read that ends in "*": a read-back split
    // over several reads arrives whole.
    Reply WaitReadBack();
    Reply WaitReadBack(ReadBudget& budget);
    // Reads until `count` stars have come, over as many reads as they take:
    // the replies of commands sent one after another without their own wait.
    // The text read is kept in the reply.
    Reply WaitStars(int count);
    // Polls the input count until it reaches `threshold`; returns the count.
    // The waiting text stays in the input buffer.
    int WaitAnyByte(int threshold = 1);

    // While a Quiet guard lives, failures are not reported on the status line
    // (the port search fails silently by design).
    class Quiet {
      public:
        explicit Quiet(Link& link) : link_(link), was_(link.quiet_) { link_.quiet_ = true; }
        ~Quiet() { link_.quiet_ = was_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

      private:
        Link& link_;
        bool was_;
    };

    // The last command sent, for status texts.
    const std::string& LastCommand() const { return lastCommand_; }

  private:
    [[noreturn]] void fail(const std::string& message);
    // `arrived`: what the port gave during the wait, named in the text so a
    // stray byte beside an acknowledgement is told from silence.
    [[noreturn]] void timedOut(const std::string& arrived = {});
    void checkOpen();
    Reply lastStar(ReadBudget* budget, bool gather);
    bool expired(double start) const { return clock_.monotonic() - start >= replyTimeout_; }

    Port& port_;
    core::Clock& clock_;
    std::function<void(const std::string&)> statusSink_;
    double replyTimeout_ = 5.0;
    double pollInterval_ = 0.001;
    int portNumber_ = 0;
    bool quiet_ = false;
    std::string lastCommand_;
};

// Text shown when the controller does not answer `command` in time; what did
// arrive instead, if anything, follows as `: received "**"`.
std::string NoReplyText(const std::string& command, const std::string& arrived = {});

}  // namespace korva::turntable
