// The standalone simulator as a user runs it: its first line names the port it
// serves, the port answers, and it ends with its input or on SIGTERM; a bad
// option is refused with its usage.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sim/pty_client.h"

// The spawned simulator gets this process's own environment, passed on as it stands.
extern char** environ;

namespace korva::sim {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// gyra-sim run with its standard streams on pipes; killed if a test leaves it running.
class GyraSim {
  public:
    explicit GyraSim(const std::vector<std::string>& options) {
        int in[2], out[2], err[2];
        // The pipe ends are close-on-exec, so the child keeps just the copies made at descriptors
        // 0, 1 and 2. If it also inherited the write end of its own input, closeInput() would
        // never give it an end of file.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
            ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<std::string> args = {GYRA_SIM_PATH};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        // argv points into the strings held by `args`, so `args` must be complete before this loop
        // and must outlive the spawn.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, GYRA_SIM_PATH, &actions, nullptr, argv.data(), environ);
        // The closes that follow drop the child's ends in this process. While a write end of the
        // output or error pipe stayed open here, reading it would never reach end of file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        if (rc != 0) throw std::runtime_error("cannot start " GYRA_SIM_PATH);
    }
    ~GyraSim() {
        // A bound of 0 ms checks once without waiting and also reaps a child that has already
        // ended. One still running is killed and then waited for, so that no zombie is left
        // behind.
        if (pid_ > 0 && !exitCode(0ms)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) ::close(fd);
    }
    GyraSim(const GyraSim&) = delete;
    GyraSim& operator=(const GyraSim&) = delete;

    // Standard output up to its first line end, within `bound`.
    std::string firstLine(std::chrono::milliseconds bound) {
        std::string line;
        const auto deadline = Steady::now() + bound;
        // Reading byte by byte takes nothing past the line end. End of file also ends the loop, so
        // a program that exits without printing gives "" at once rather than after the whole
        // bound.
        char c;
        while (waitReadable(out_, deadline) && ::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Everything written to standard error until the program closed it, within `bound`.
    std::string errors(std::chrono::milliseconds bound) {
        std::string text;
        const auto deadline = Steady::now() + bound;
        char buf[256];
        ssize_t n;
        // A closed pipe makes poll return and read give 0, which ends the loop before the deadline
        // when the program has exited.
        while (waitReadable(err_, deadline) && (n = ::read(err_, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        return text;
    }
    void closeInput() {
        ::close(in_);
        // Marking the descriptor as gone keeps the destructor from closing the same number a
        // second time.
        in_ = -1;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    // The exit status once the program has ended within `bound`, else nothing.
    std::optional<int> exitCode(std::chrono::milliseconds bound) {
        // A child can be reaped only once, so the first result is kept and given to later calls,
        // the destructor's included.
        if (status_) return status_;
        const auto deadline = Steady::now() + bound;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Death by a signal is reported as a shell does it: an unhandled SIGTERM (15)
                // would give 143, which the tests' check for 0 tells apart from an orderly exit.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            if (Steady::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(5ms);
        }
    }

  private:
    static bool waitReadable(int fd, Steady::time_point deadline) {
        // The cast rounds down, so less than a millisecond left counts as expired. The check for a
        // positive count also keeps a negative timeout, which poll takes as endless, from reaching
        // it.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        pollfd p{fd, POLLIN, 0};
        return left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) > 0;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::optional<int> status_;
};

TEST(GyraSim, ServesThePortItNamesUntilItsInputEndsOrItIsStopped) {
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* model;  // characters 9 to 12 of the "16384?" reply
        bool bySignal;
    } cases[] = {
        {"default board, input ends", {}, "0404", false},
        {"--board 1200, SIGTERM", {"--board", "1200", "--time-scale", "10"}, "1200", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GyraSim sim(c.options);
        const std::string path = sim.firstLine(5s);
        ASSERT_EQ(path.rfind("/dev/", 0), 0u) << "first line: " << path;
        test::PtyClient port(path);
        ASSERT_TRUE(port.isOpen()) << path;
        const std::string identity = port.ask("X");
        EXPECT_GT(identity.size(), 1u);
        EXPECT_EQ(identity.back(), '*') << identity;
        const std::string model = port.ask("16384?");
        // In "R16384: 0404*" the prefix "R16384: " fills positions 0 to 7, so the four characters
        // from index 8 are the model.
        EXPECT_EQ(model.substr(8, 4), c.model) << model;

        if (c.bySignal)
            sim.signal(SIGTERM);
        else
            sim.closeInput();
        // Both ways of stopping must give status 0, so the simulator has to catch SIGTERM and not
        // just die of it.
        EXPECT_EQ(sim.exitCode(5s), 0);
    }
}

TEST(GyraSim, FaultsGivenOnTheCommandLineArePlayedAtTheirCommands) {
    // Commands count from 1: "X" is answered whole, "16384?" is the second and comes split, "2V"
    // is the third and makes the port vanish.
    GyraSim sim({"--fault", "split=4,0.3@2", "--fault", "vanish@3"});
    const std::string path = sim.firstLine(5s);
    test::PtyClient port(path);
    ASSERT_TRUE(port.isOpen()) << path;
    EXPECT_EQ(port.ask("X"), "Gyra 4.04*");
    port.send("16384?");
    // The 13 characters of "R16384: 0404*" in pieces of 4 make three full pieces and the last "*".
    // The 0.3 s between them lets the client see each piece as a read of its own.
    EXPECT_EQ(port.readUntilStars(1, test::kReplyBound),
              (std::vector<std::string>{"R163", "84: ", "0404", "*"}));
    port.send("2V");
    EXPECT_TRUE(port.hungUp(test::kReplyBound)) << "the third command closes the port";
    // The process outlives its vanished port and still waits for its input to end.
    sim.closeInput();
    EXPECT_EQ(sim.exitCode(5s), 0);
}

TEST(GyraSim, ABadOptionIsRefusedWithTheUsage) {
    const std::vector<std::string> cases[] = {
        {"--board", "300"}, {"--pulses", "-5"},  {"--time-scale", "fast"}, {"--baud", "9600"},
        {"--board"},        {"--fault", "melt"}, {"--fault", "lost@-1"},
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(options[0] + (options.size() > 1 ? " " + options[1] : ""));
        GyraSim sim(options);
        // An empty line here means that standard output closed, or stayed silent for 5 s, without
        // naming a port.
        EXPECT_EQ(sim.firstLine(5s), "") << "served a port anyway";
        EXPECT_NE(sim.errors(5s).find("usage: gyra-sim"), std::string::npos);
        const std::optional<int> code = sim.exitCode(5s);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
    }
}

}  // namespace
}  // namespace korva::sim
