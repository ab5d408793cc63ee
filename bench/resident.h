#pragma once

// The process's resident memory as the kernel counts it, for the benchmarks
// that report how much a step grows it: the current and the peak size from
// /proc/self/status, and the peak started afresh.

#include <fstream>
#include <string>

namespace korva::imaging::bench {

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 when missing.
inline double statusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1000.0;
    return 0;
}

// Starts the peak resident size afresh from the current one.
inline void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace korva::imaging::bench
