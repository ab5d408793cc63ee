#pragma once

#include <string>

namespace korva::sim {

// A pseudo-terminal pair in raw mode. The master end is non-blocking. A slave
// descriptor is kept open here so that the master reads nothing but data (no
// hangup, no EIO) while no client has the slave path open.
class PseudoTerminal {
  public:
    // Throws std::system_error when the system has no pseudo-terminal to give.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    const std::string& slavePath() const { return path_; }
    bool isOpen() const { return master_ >= 0; }
    // Closes both ends; a client holding the slave sees a hangup.
    void close();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace korva::sim
