#include "camera/gphoto_worker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace korva::camera {

namespace {
using Clock = std::chrono::steady_clock;
}

// Shared by the worker thread and its owner, so that a thread left inside an
// abandoned task still has it after the owner is gone.
struct DeviceWorker::State {
    struct Job {
        Task task;
        Task abandonedTask;
        bool done = false;
        bool abandoned = false;
    };

    std::mutex m;
    std::condition_variable cv;      // wakes the worker
    std::condition_variable doneCv;  // wakes callers
    std::deque<std::shared_ptr<Job>> queue;
    std::shared_ptr<Job> running;
    bool stopping = false;
    bool ended = false;
    Task idle;
    std::chrono::milliseconds idleEvery;
    std::thread thread;

    void loop() {
        auto nextIdle = Clock::now() + idleEvery;
        std::unique_lock lock(m);
        while (!stopping) {
            if (queue.empty()) {
                if (cv.wait_until(lock, nextIdle, [&] { return stopping || !queue.empty(); }))
                    continue;
                // Paced by the clock: a device call that returns early does
                // not make the next idle round come sooner.
                nextIdle = Clock::now() + idleEvery;
                lock.unlock();
                if (idle) idle();
                lock.lock();
                continue;
            }
            std::shared_ptr<Job> job = queue.front();
            queue.pop_front();
            running = job;
            lock.unlock();
            job->task();
            lock.lock();
            running.reset();
            job->done = true;
            if (job->abandoned && job->abandonedTask) {
                lock.unlock();
                job->abandonedTask();
                lock.lock();
            }
            doneCv.notify_all();
        }
        ended = true;
        doneCv.notify_all();
    }
};

DeviceWorker::DeviceWorker(Task idle, std::chrono::milliseconds idleEvery)
    : state_(std::make_shared<State>()) {
    state_->idle = std::move(idle);
    state_->idleEvery = idleEvery;
    state_->thread = std::thread([s = state_] { s->loop(); });
}

DeviceWorker::~DeviceWorker() {
    Stop(std::chrono::seconds(3));
}

DeviceWorker::Outcome DeviceWorker::Run(Task task, std::chrono::milliseconds bound,
                                        Task abandoned) {
    return RunWhileProgressing(std::move(task), bound, bound, nullptr, std::move(abandoned));
}

DeviceWorker::Outcome DeviceWorker::RunWhileProgressing(Task task,
                                                        std::chrono::milliseconds silence,
                                                        std::chrono::milliseconds ceiling,
                                                        std::function<Clock::time_point()> lastSign,
                                                        Task abandoned) {
    State& s = *state_;
    const auto start = Clock::now();
    const auto end = [&] {
        auto from = start;
        if (lastSign) from = std::max(from, lastSign());
        return std::min(from + silence, start + ceiling);
    };
    std::unique_lock lock(s.m);
    // An abandoned task may be on its way back: it has the bound to come.
    const auto wedged = [&] { return s.stopping || (s.running && s.running->abandoned); };
    if (!s.doneCv.wait_until(lock, start + silence, [&] { return !wedged(); }))
        return Outcome::Wedged;
    auto job = std::make_shared<State::Job>();
    job->task = std::move(task);
    job->abandonedTask = std::move(abandoned);
    s.queue.push_back(job);
    s.cv.notify_all();
    // Signs of life come without a wake-up: the end is looked at again
    // every tenth of a second.
    for (;;) {
        const auto until = std::min(end(), Clock::now() + std::chrono::milliseconds(100));
        if (s.doneCv.wait_until(lock, until, [&] { return job->done; })) return Outcome::Done;
        if (Clock::now() >= end()) break;
    }
    // Still queued: take it back, it never reaches the device.
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (*it == job) {
            s.queue.erase(it);
            return Outcome::Queued;
        }
    }
    job->abandoned = true;
    return Outcome::Expired;
}

void DeviceWorker::SetIdleEvery(std::chrono::milliseconds every) {
    std::lock_guard lock(state_->m);
    state_->idleEvery = every;
    state_->cv.notify_all();
}

bool DeviceWorker::Wedged() const {
    std::lock_guard lock(state_->m);
    return state_->running && state_->running->abandoned;
}

bool DeviceWorker::Stop(std::chrono::milliseconds grace) {
    State& s = *state_;
    std::unique_lock lock(s.m);
    if (!s.thread.joinable()) return true;
    s.stopping = true;
    s.queue.clear();
    s.cv.notify_all();
    const bool ended = s.doneCv.wait_for(lock, grace, [&] { return s.ended; });
    lock.unlock();
    if (ended)
        s.thread.join();
    else
        s.thread.detach();  // still inside the device; `State` stays alive with it
    return ended;
}

}  // namespace korva::camera
