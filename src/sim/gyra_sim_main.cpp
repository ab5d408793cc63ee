// gyra-sim: a simulated turntable controller on a pseudo-terminal.
// Prints the port path as its first line, then serves until SIGINT, SIGTERM
// or end of standard input.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "sim/controller_sim.h"

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

const char* kUsage =
    "usage: gyra-sim [--board 404|1200] [--pulses N] [--time-scale X] [--verbose]\n";

template <typename T>
T numberArg(std::string_view option, std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0))
        throw std::invalid_argument(std::string(option) + " needs a positive number, not \"" +
                                    std::string(text) + "\"");
    return value;
}

korva::sim::SimOptions parseArgs(int argc, char** argv) {
    korva::sim::SimOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--verbose") {
            options.log = [](const std::string& line) { std::cerr << line << std::endl; };
            continue;
        }
        if (i + 1 >= argc)
            throw std::invalid_argument("unknown option or missing value: " + std::string(arg));
        std::string_view value = argv[++i];
        if (arg == "--board") {
            if (value == "404")
                options.board = korva::sim::BoardKind::Gyra404;
            else if (value == "1200")
                options.board = korva::sim::BoardKind::Gyra1200;
            else
                throw std::invalid_argument("--board takes 404 or 1200");
        } else if (arg == "--pulses") {
            options.pulsesPerTurn = numberArg<int>(arg, value);
        } else if (arg == "--time-scale") {
            options.timeScale = numberArg<double>(arg, value);
        } else {
            throw std::invalid_argument("unknown option: " + std::string(arg));
        }
    }
    return options;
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
    try {
        options = parseArgs(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "gyra-sim: " << e.what() << "\n" << kUsage;
        return 2;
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
