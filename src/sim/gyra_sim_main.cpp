// gyra-sim: a simulated turntable controller on a pseudo-terminal.
// Prints the port path as its first line, then serves until SIGINT, SIGTERM
// or end of standard input. --fault plays controller faults at given commands
// (sim/sim_args.h).

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "sim/controller_sim.h"
#include "sim/sim_args.h"

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Blocks until a termination signal arrives or standard input ends.
void serve() {
    pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    char buf[256];
    for (;;) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[0].revents != 0) return;
        if (fds[1].revents != 0) {
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    korva::sim::SimOptions options;
    bool help = false;
    try {
        options = korva::sim::ParseSimArgs(std::vector<std::string>(argv + 1, argv + argc), &help);
    } catch (const std::invalid_argument& e) {
        std::cerr << "gyra-sim: " << e.what() << "\n" << korva::sim::kSimUsage;
        return 2;
    }
    if (help) {
        std::cout << korva::sim::kSimUsage;
        return 0;
    }
    if (::pipe(signalPipe) != 0) {
        std::perror("gyra-sim: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    try {
        korva::sim::ControllerSim sim(std::move(options));
        std::cout << sim.path() << std::endl;
        serve();
    } catch (const std::exception& e) {
        std::cerr << "gyra-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
