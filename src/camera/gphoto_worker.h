#pragma once

// The one thread that owns a camera device: calls from other threads are
// queued to it and run one after another; each caller waits a bounded time,
// and a call that outlives its bound is abandoned to the worker, which runs
// the caller's clean-up as soon as the call comes back. Between calls the
// worker runs an idle task (event polling, live-view frames) every so often,
// paced by the clock. Nothing here knows the device.

#include <chrono>
#include <functional>
#include <memory>

namespace korva::camera {

class DeviceWorker {
  public:
    using Task = std::function<void()>;
    enum class Outcome {
        Done,     // the task ran to its end within the bound
        Expired,  // the bound passed; the task goes on and `abandoned` follows it
        Queued,   // the bound passed before the task started: it was taken back
        Wedged,   // an earlier abandoned task did not come back within the bound:
                  // nothing was queued
    };

    DeviceWorker(Task idle, std::chrono::milliseconds idleEvery);
    // Stops the thread. One still inside an abandoned task after `grace` is
    // left to finish on its own; everything it uses is kept alive for it.
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Runs `task` on the worker and waits for it at most `bound`, the wait for
    // an earlier abandoned task to come back included.
    Outcome Run(Task task, std::chrono::milliseconds bound, Task abandoned = {});
    // As Run, but bounded by silence rather than by a total: the wait goes
    // on while `lastSign` (the time the device last did something, read from
    // any thread) moves, and ends `silence` after the last sign, or at
    // `ceiling` whatever happens. For work of unknown length, such as
    // opening a slow body, that a stalled device must still not hold up.
    Outcome RunWhileProgressing(Task task, std::chrono::milliseconds silence,
                                std::chrono::milliseconds ceiling,
                                std::function<std::chrono::steady_clock::time_point()> lastSign,
                                Task abandoned = {});
    void SetIdleEvery(std::chrono::milliseconds every);
    // Whether an abandoned task is still running.
    bool Wedged() const;
    // Stops the thread: true when it ended within `grace`.
    bool Stop(std::chrono::milliseconds grace);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace korva::camera
