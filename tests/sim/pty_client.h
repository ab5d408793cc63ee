#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace korva::sim::test {

// The client end of the simulator's port, opened with plain POSIX calls.
// Every read is bounded by a timeout.
class PtyClient {
  public:
    explicit PtyClient(const std::string& path);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void send(std::string_view text);
    // One read of whatever is waiting, after waiting up to `timeout` for
    // anything; empty on timeout.
    std::string readOnce(std::chrono::milliseconds timeout);
    // Reads until the text read so far holds `stars` "*" characters in all;
    // returns each read separately.
    std::vector<std::string> readUntilStars(int stars, std::chrono::milliseconds timeout);
    // Sends and returns everything read up to the `stars`-th "*", joined.
    std::string ask(std::string_view text, int stars = 1);
    // True when the port reports a hangup or error within `timeout`.
    bool hungUp(std::chrono::milliseconds timeout);

  private:
    int fd_ = -1;
};

inline constexpr std::chrono::milliseconds kReplyBound{5000};

}  // namespace korva::sim::test
