#pragma once

namespace korva::sim {

// Self-pipe that wakes a thread blocked in poll() on its read end.
class WakePipe {
  public:
    // Throws std::system_error when no pipe can be made.
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int readFd() const { return fds_[0]; }
    void wake();
    // Empties the pipe after poll() saw it readable.
    void drain();

  private:
    int fds_[2] = {-1, -1};
};

}  // namespace korva::sim
