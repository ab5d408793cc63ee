/*
 * Holds output pieces with their due times and applies armed faults as replies are queued. The
 * writer asks due() for text and reports what it wrote to consumed(), which uncovers the next
 * piece.
 */
#include "sim/reply_queue.h"

#include <algorithm>

namespace korva::sim {

namespace {

SimClock::duration seconds(double s) {
    return std::chrono::duration_cast<SimClock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

void ReplyQueue::push(std::string text, SimClock::time_point due) {
    // An empty piece at the front would look like nothing due and block those behind it.
    if (text.empty()) return;
    // A piece is never due before the one ahead of it.
    if (!pieces_.empty()) due = std::max(due, pieces_.back().due);
    pieces_.push_back(Piece{std::move(text), due});
}

bool ReplyQueue::queueReply(std::string text, SimClock::time_point now) {
    // A dropped reply uses up neither the delay nor a split; they wait for the next one.
    if (drops_ > 0) {
        --drops_;
        return false;
    }
    SimClock::time_point due = now + seconds(delay_);
    delay_ = 0;
    if (splits_ == 0) {
        push(std::move(text), due);
        return true;
    }
    --splits_;
    // With length 4 and gap 0.1, "R0: 0*" becomes "R0: " and, 0.1 s later, "0*".
    for (std::size_t at = 0; at < text.size(); at += pieceLength_) {
        push(text.substr(at, pieceLength_), due);
        due += seconds(gap_);
    }
    return true;
}

void ReplyQueue::queueRaw(std::string bytes, SimClock::time_point now) {
    push(std::move(bytes), now);
}

void ReplyQueue::splitNext(int count, std::size_t pieceLength, double gapSeconds) {
    splits_ = count > 0 ? count : 0;
    // A length of at least 1 keeps the loop in queueReply() advancing.
    pieceLength_ = std::max<std::size_t>(pieceLength, 1);
    gap_ = std::max(gapSeconds, 0.0);
}

std::string_view ReplyQueue::due(SimClock::time_point now) const {
    if (pieces_.empty() || pieces_.front().due > now) return {};
    const Piece& head = pieces_.front();
    // The view points into the queue and holds only until the piece is removed.
    return std::string_view(head.text).substr(head.written);
}

void ReplyQueue::consumed(std::size_t bytes) {
    if (pieces_.empty()) return;
    Piece& head = pieces_.front();
    head.written += bytes;
    if (head.written >= head.text.size()) pieces_.pop_front();
}

std::optional<SimClock::time_point> ReplyQueue::nextDue() const {
    if (pieces_.empty()) return std::nullopt;
    return pieces_.front().due;
}

}  // namespace korva::sim
