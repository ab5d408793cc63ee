#pragma once

// Runs a pass over a picture's scan lines on two cores: lines [0, mid) on a
// helper thread and [mid, lines) on the caller's. Small pictures, where
// starting a thread costs more than it saves, run whole on the caller's thread.
// `pass(first, last, half)` must only touch its own lines; `half` is 0 or 1.

#include <cstdint>
#include <thread>

namespace korva::imaging {

inline constexpr std::int64_t kTwoCoresFromBytes = 4 << 20;

template <typename Pass>
void OnTwoCores(std::int32_t lines, std::int64_t bytes, Pass pass) {
    if (bytes < kTwoCoresFromBytes || lines < 2 || std::thread::hardware_concurrency() < 2) {
        pass(0, lines, 0);
        return;
    }
    const std::int32_t mid = lines / 2;
    std::thread helper([&] { pass(0, mid, 0); });
    pass(mid, lines, 1);
    helper.join();
}

}  // namespace korva::imaging
