#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace korva::sim {

// The two controller boards: the "404" board of the Gyra-A, -B and -C tables
// and the "1200" board of the Gyra-D table.
enum class BoardKind { Gyra404, Gyra1200 };

// A fault played when the simulator runs its `atCommand`-th command, counted
// from 1 over the well-formed commands received since it started.
struct ScheduledFault {
    enum class Kind {
        Lost,     // the command's reply is not sent
        Late,     // the reply comes `seconds` late
        Split,    // the reply is written `pieceLength` characters at a time, `seconds` apart
        Garbage,  // `bytes` are sent instead of the reply
        Stray,    // `bytes` are sent just before the reply
        Vanish,   // the port closes, as an unplugged controller's does
        Stuck,    // the command is acknowledged but not run: a move leaves the table still
    };
    Kind kind = Kind::Lost;
    long atCommand = 1;
    double seconds = 0;
    std::size_t pieceLength = 1;
    std::string bytes;
};

struct SimOptions {
    BoardKind board = BoardKind::Gyra404;
    // Motor steps per table turn; 0 takes the board's own figure (6400 on a
    // 404 board, 48960 on a 1200 board). A Gyra-C table has 3200.
    int pulsesPerTurn = 0;
    // Moves run this many times faster than real time, for quick tests.
    double timeScale = 1.0;
    double startSpeed = 2000;  // steps per second at power-up
    double resetSpeed = 8000;  // steps per second after the "-1!" reset
    // "<storeEnableNumber>e" unlocks the reference store for the next command.
    std::string storeEnableNumber = "271828182";
    std::string reference = "0000";  // stored reference number at power-up
    // Read-back values of registers 16418 and 16417; they may not hold "Y" or "*".
    std::string value16418 = "2.31";
    std::string value16417 = "10457";
    std::vector<ScheduledFault> faults;
    // Called on the simulator's thread with one line per command and reply.
    std::function<void(const std::string&)> log;
    // Every byte and command received is kept for received(), commands() and
    // waitForCommands(), which tests read. A simulator nobody reads keeps
    // none: over a day of runs it would hold every command sent.
    bool keepReceived = true;

    int effectivePulsesPerTurn() const {
        if (pulsesPerTurn > 0) return pulsesPerTurn;
        return board == BoardKind::Gyra1200 ? 48960 : 6400;
    }
};

}  // namespace korva::sim
