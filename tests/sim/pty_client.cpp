/*
 * Talks to the simulator's port through a non-blocking descriptor, with poll doing the waiting.
 * readUntilStars gathers single reads until enough "*" characters have come or its deadline
 * passes, and ask joins them after sending a command. The reads stay separate below ask so that a
 * test can check how a reply was cut up.
 */
#include "sim/pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace korva::sim::test {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    // Rounding up turns 0.4 ms into 1, so the last fraction isn't spent on polls with no wait. A
    // passed deadline becomes 0, because poll takes a negative timeout as endless.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace

PtyClient::PtyClient(const std::string& path) {
    // O_NOCTTY keeps the terminal from becoming the test program's controlling terminal. A failed
    // open leaves -1, which isOpen() reports.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) ::close(fd_);
}

void PtyClient::send(std::string_view text) {
    if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("short write to the simulator's port");
}

std::string PtyClient::readOnce(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0 || (p.revents & POLLIN) == 0)
        return {};
    char buf[512];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::string> PtyClient::readUntilStars(int stars, std::chrono::milliseconds timeout) {
    std::vector<std::string> reads;
    auto deadline = Clock::now() + timeout;
    int seen = 0;
    while (seen < stars && Clock::now() < deadline) {
        std::string text = readOnce(std::chrono::milliseconds(remainingMs(deadline)));
        if (text.empty()) continue;
        // Stars are counted over all reads together, and text behind the last one wanted stays in
        // the same entry.
        seen += static_cast<int>(std::count(text.begin(), text.end(), '*'));
        reads.push_back(std::move(text));
    }
    return reads;
}

std::string PtyClient::ask(std::string_view text, int stars) {
    send(text);
    std::string all;
    for (const std::string& part : readUntilStars(stars, kReplyBound)) all += part;
    return all;
}

bool PtyClient::hungUp(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    if ((p.revents & (POLLHUP | POLLERR)) != 0) return true;
    char byte;
    // Readable data means the port is still there, and the check takes one byte of it.
    return ::read(fd_, &byte, 1) <= 0;
}

}  // namespace korva::sim::test
