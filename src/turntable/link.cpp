/*
 * Sends commands to the turntable controller and polls the port for its replies. Send records the
 * command first, so a later wait can name it when no answer comes. Each reply wait repeats the
 * same round: check that the port is open, look at the input, test it, sleep one poll interval. It
 * gives up by throwing, except a budgeted wait, which returns unanswered. Failures in sending,
 * reading and waiting end in fail or timedOut, which tell the status sink before they throw.
 */
#include "turntable/link.h"

#include <algorithm>

namespace korva::turntable {

std::string NoReplyText(const std::string& command, const std::string& arrived) {
    std::string text = "No reply from turntable to \"" + command + "\"";
    if (arrived.empty()) return text;
    // Shown as it came, bytes the status line cannot show as hex, and cut
    // short: a babbling port must not flood the status line.
    constexpr size_t kShown = 40;
    std::string shown;
    for (size_t i = 0; i < arrived.size() && i < kShown; ++i) {
        // Unsigned, so byte 0xFF is 255 and prints as \xFF; as a negative char it would index
        // outside the hex digits.
        const auto c = static_cast<unsigned char>(arrived[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            static const char* const hex = "0123456789ABCDEF";
            shown += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        }
    }
    if (arrived.size() > kShown) shown += "...";
    return text + ": received \"" + shown + "\"";
}

// What a wait has read so far, kept short: only its start is ever shown.
static void keepArrived(std::string& arrived, const std::string& read) {
    // The 64 kept exceed the 40 that NoReplyText shows, so a longer arrival still gets its "...".
    if (arrived.size() < 64) arrived += read.substr(0, 64 - arrived.size());
}

void Link::fail(const std::string& message) {
    // A Quiet guard silences the status line only; the exception is thrown all the same.
    if (statusSink_ && !quiet_) statusSink_(message);
    throw LinkError(message);
}

void Link::timedOut(const std::string& arrived) {
    const std::string text = NoReplyText(lastCommand_, arrived);
    if (statusSink_ && !quiet_) statusSink_(text);
    throw LinkTimeout(text, lastCommand_, arrived);
}

void Link::checkOpen() {
    // A port closed under a wait can never answer: say so now, not at the timeout.
    if (!port_.isOpen()) fail("Com Port not open: no reply to \"" + lastCommand_ + "\"");
}

void Link::OpenPort(int number) {
    // Stored before the open, so PortNumber gives the port last tried even when opening throws.
    portNumber_ = number;
    port_.open(number);
}

void Link::ClosePort() {
    port_.close();
}

void Link::Send(const std::string& text) {
    // Set even if the write then fails, because checkOpen and timedOut quote it.
    lastCommand_ = text;
    if (!port_.isOpen()) fail("Com Port not open: \"" + text + "\" not sent");
    try {
        port_.write(text);
    } catch (const LinkError& e) {
        fail(std::string("Com Port lost: ") + e.what());
    }
}

std::string Link::ReadInput() {
    if (!port_.isOpen()) return {};
    try {
        return port_.readAll();
    } catch (const LinkError& e) {
        fail(std::string("Com Port lost: ") + e.what());
    }
}

int Link::InputCount() {
    if (!port_.isOpen()) return 0;
    try {
        return port_.bytesAvailable();
    } catch (const LinkError& e) {
        fail(std::string("Com Port lost: ") + e.what());
    }
}

void Link::WaitSeconds(double seconds) {
    const double start = clock_.monotonic();
    while (clock_.monotonic() - start < seconds) {
        const double left = seconds - (clock_.monotonic() - start);
        // Sleeps the shorter of the time left and one poll interval, so the wait overruns little.
        clock_.sleep(left < pollInterval_ ? left : pollInterval_);
    }
}

Reply Link::WaitWholeStar() {
    Reply r;
    std::string arrived;
    const double start = clock_.monotonic();
    for (;;) {
        checkOpen();
        r.text = ReadInput();
        ++r.reads;
        // The whole read must match: "O" and then "*" is an answer, while "O*" or "**" in one read
        // is not.
        if (r.text == "*") {
            r.answered = true;
            return r;
        }
        keepArrived(arrived, r.text);
        // Tested after the read, so a star that came during the last sleep still counts.
        if (expired(start)) timedOut(arrived);
        clock_.sleep(pollInterval_);
    }
}

Reply Link::WaitLastStar() {
    return lastStar(nullptr, false);
}

Reply Link::WaitLastStar(ReadBudget& budget) {
    return lastStar(&budget, false);
}

Reply Link::WaitReadBack() {
    return lastStar(nullptr, true);
}

Reply Link::WaitReadBack(ReadBudget& budget) {
    return lastStar(&budget, true);
}

// Without a budget the wait is bounded by the reply timeout; with one, by its
// reads, and ends unanswered when they run out.
Reply Link::lastStar(ReadBudget* budget, bool gather) {
    Reply r;
    std::string arrived;
    std::string gathered;
    const double start = clock_.monotonic();
    for (;;) {
        checkOpen();
        // Counted before the read and shared between waits: once the budget is spent, a further
        // wait returns at once with empty text.
        if (budget && ++budget->used >= budget->limit) return r;
        r.text = ReadInput();
        ++r.reads;
        if (gather) {
            gathered += r.text;
            // With gather, the reads "12" and "3*" return "123*"; without it, only "3*".
            r.text = gathered;
        }
        if (!r.text.empty() && r.text.back() == '*') {
            r.answered = true;
            return r;
        }
        if (!budget) {
            keepArrived(arrived, r.text);
            if (expired(start)) timedOut(arrived);
        }
        clock_.sleep(pollInterval_);
    }
}

Reply Link::WaitStars(int count) {
    Reply r;
    int stars = 0;
    const double start = clock_.monotonic();
    for (;;) {
        checkOpen();
        const std::string got = ReadInput();
        ++r.reads;
        r.text += got;
        // Stars are counted across reads, so "**" in one read answers two commands.
        stars += static_cast<int>(std::count(got.begin(), got.end(), '*'));
        if (stars >= count) {
            r.answered = true;
            return r;
        }
        if (expired(start)) timedOut();
        clock_.sleep(pollInterval_);
    }
}

int Link::WaitAnyByte(int threshold) {
    const double start = clock_.monotonic();
    for (;;) {
        checkOpen();
        const int n = InputCount();
        // Only the count is polled, so the caller must still call ReadInput to take the bytes.
        if (n >= threshold) return n;
        if (expired(start)) timedOut();
        clock_.sleep(pollInterval_);
    }
}

}  // namespace korva::turntable
