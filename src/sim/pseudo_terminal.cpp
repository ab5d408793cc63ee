/*
 * Sets up a pseudo-terminal pair with a raw slave and a non-blocking master, and closes both. The
 * slave has to be granted and unlocked before it is opened by name.
 */
#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace korva::sim {

namespace {

// Reads errno, so it must come directly after the call that failed.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) fail("posix_openpt");
    try {
        char name[128];
        if (grantpt(master_) != 0) fail("grantpt");
        if (unlockpt(master_) != 0) fail("unlockpt");
        if (int err = ptsname_r(master_, name, sizeof name); err != 0) {
            // ptsname_r hands back its error code, which is put where fail() looks for it.
            errno = err;
            fail("ptsname_r");
        }
        path_ = name;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) fail("open pseudo-terminal slave");
        termios raw{};
        if (tcgetattr(slave_, &raw) != 0) fail("tcgetattr");
        // Raw mode also turns off echo, which would send replies back to the master as input.
        cfmakeraw(&raw);
        if (tcsetattr(slave_, TCSANOW, &raw) != 0) fail("tcsetattr");
        int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
    } catch (...) {
        // The destructor does not run when a constructor throws.
        close();
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    close();
}

void PseudoTerminal::close() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // Makes a second close(), such as the destructor's, do nothing.
    slave_ = master_ = -1;
}

}  // namespace korva::sim
