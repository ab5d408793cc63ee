#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "sim/stage.h"

namespace korva::sim {

// The controller's output: pieces of text, each written in one write at its
// due time, strictly in order. Armed faults shape the next replies: dropped,
// delayed, or split into pieces with a gap between them.
class ReplyQueue {
  public:
    // Queues a reply through the armed faults; false when it was dropped.
    bool queueReply(std::string text, SimClock::time_point now);
    // Queues bytes as they are, behind what is already waiting.
    void queueRaw(std::string bytes, SimClock::time_point now);

    void dropNext(int count) { drops_ += count > 0 ? count : 0; }
    void delayNext(double seconds) { delay_ = seconds > 0 ? seconds : 0; }
    // The next `count` replies are written `pieceLength` characters at a time.
    void splitNext(int count, std::size_t pieceLength, double gapSeconds);

    // The unwritten rest of the first piece, when it is due; empty otherwise.
    std::string_view due(SimClock::time_point now) const;
    void consumed(std::size_t bytes);
    // Due time of the first piece, none when nothing waits.
    std::optional<SimClock::time_point> nextDue() const;
    void clear() { pieces_.clear(); }

  private:
    struct Piece {
        std::string text;
        SimClock::time_point due;
        std::size_t written = 0;
    };
    void push(std::string text, SimClock::time_point due);

    std::deque<Piece> pieces_;
    int drops_ = 0;
    double delay_ = 0;
    int splits_ = 0;
    std::size_t pieceLength_ = 1;
    double gap_ = 0;
};

}  // namespace korva::sim
