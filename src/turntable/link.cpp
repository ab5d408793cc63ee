#include "turntable/link.h"

#include <algorithm>

namespace korva {

std::string NoReplyText(const std::string& command) {
    return "No reply from turntable to \"" + command + "\"";
}

void Link::fail(const std::string& message) {
    if (statusSink_ && !quiet_) statusSink_(message);
    throw LinkError(message);
}

void Link::timedOut() {
    const std::string text = NoReplyText(lastCommand_);
    if (statusSink_ && !quiet_) statusSink_(text);
    throw LinkTimeout(text, lastCommand_);
}

void Link::checkOpen() {
    // A port closed under a wait can never answer: say so now, not at the timeout.
    if (!port_.isOpen()) fail("Com Port not open: no reply to \"" + lastCommand_ + "\"");
}

void Link::OpenPort(int number) {
    portNumber_ = number;
    port_.open(number);
}

void Link::ClosePort() {
    port_.close();
}

void Link::Send(const std::string& text) {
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
        clock_.sleep(left < pollInterval_ ? left : pollInterval_);
    }
}

Reply Link::WaitWholeStar() {
    Reply r;
    const double start = clock_.monotonic();
    for (;;) {
        checkOpen();
        r.text = ReadInput();
        ++r.reads;
        if (r.text == "*") {
            r.answered = true;
            return r;
        }
        if (expired(start)) timedOut();
        clock_.sleep(pollInterval_);
    }
}

Reply Link::WaitLastStar() {
    Reply r;
    const double start = clock_.monotonic();
    for (;;) {
        checkOpen();
        r.text = ReadInput();
        ++r.reads;
        if (!r.text.empty() && r.text.back() == '*') {
            r.answered = true;
            return r;
        }
        if (expired(start)) timedOut();
        clock_.sleep(pollInterval_);
    }
}

Reply Link::WaitLastStar(ReadBudget& budget) {
    Reply r;
    for (;;) {
        checkOpen();
        ++budget.used;
        if (budget.used >= budget.limit) return r;
        r.text = ReadInput();
        ++r.reads;
        if (!r.text.empty() && r.text.back() == '*') {
            r.answered = true;
            return r;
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
        if (n >= threshold) return n;
        if (expired(start)) timedOut();
        clock_.sleep(pollInterval_);
    }
}

}  // namespace korva
