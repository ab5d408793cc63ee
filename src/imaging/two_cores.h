#pragma once

// Runs a pass over a picture's scan lines on two cores. The lines are dealt out
// in runs of a few dozen, each taken by whichever thread is free: the caller's
// and one helper. When the second core is busy with other work the caller
// simply takes more runs, so the pass never waits long for a slow helper. Small
// pictures, where starting a thread costs more than it saves, and a process
// allowed only one core (taskset) run whole on the caller's thread.
//
// `pass(first, last, half)` gets the lines [first, last) and must only touch
// those; `half` is 0 on the helper and 1 on the caller. Calls with the same
// half come one after another on one thread, so per-half tables need no lock.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

namespace korva::imaging {

inline constexpr std::int64_t kTwoCoresFromBytes = 4 << 20;

// Cores this process may run on: its affinity, which taskset narrows.
inline int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

template <typename Pass>
void OnTwoCores(std::int32_t lines, std::int64_t bytes, Pass pass) {
    if (bytes < kTwoCoresFromBytes || lines < 2 || UsableCores() < 2) {
        pass(0, lines, 0);
        return;
    }
    // About 64 runs: few enough that claiming one costs nothing, many enough
    // that the last one is short.
    const std::int32_t run = std::max<std::int32_t>(1, lines / 64);
    std::atomic<std::int32_t> next{0};
    auto work = [&](int half) {
        for (;;) {
            const std::int32_t first = next.fetch_add(run, std::memory_order_relaxed);
            if (first >= lines) return;
            pass(first, std::min(lines, first + run), half);
        }
    };
    std::thread helper;
    try {
        helper = std::thread(work, 0);
    } catch (const std::system_error&) {
        // No thread to be had: the caller takes every run.
    }
    work(1);
    if (helper.joinable()) helper.join();
}

}  // namespace korva::imaging
