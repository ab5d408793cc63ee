#pragma once

// What the timed tools (not Google Benchmark) share: wall and processor clocks,
// the median, and the floor F every figure is a ratio to: TurboJPEG decoding
// the camera's picture whole and encoding it at quality 100, 4:4:4, measured
// in the same run as the figures.

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "camera_picture.h"

namespace korva::imaging::bench {

using Steady = std::chrono::steady_clock;

inline double msSince(Steady::time_point t) {
    return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

// Processor time of the calling thread (CLOCK_THREAD_CPUTIME_ID) or of the
// whole process, all its threads (CLOCK_PROCESS_CPUTIME_ID), in ms: unlike the
// wall clock it does not count time the machine gave to others.
inline double cpuMs(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// F in wall time, the median of five; its processor time goes to `cpu`.
inline double floorMs(double& cpu) {
    const std::vector<std::uint8_t>& jpeg = CameraJpeg();
    tjhandle d = tjInitDecompress(), c = tjInitCompress();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kCameraWidth) * kCameraHeight * 3);
    unsigned char* out =
        tjAlloc(static_cast<int>(tjBufSize(kCameraWidth, kCameraHeight, TJSAMP_444)));
    std::vector<double> runs, cpuRuns;
    for (int i = 0; i < 5; ++i) {
        const auto t = Steady::now();
        const double c0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        unsigned long size = 0;
        tjDecompress2(d, jpeg.data(), jpeg.size(), pixels.data(), kCameraWidth, 0, kCameraHeight,
                      TJPF_BGR, 0);
        tjCompress2(c, pixels.data(), kCameraWidth, 0, kCameraHeight, TJPF_BGR, &out, &size,
                    TJSAMP_444, 100, TJFLAG_NOREALLOC);
        runs.push_back(msSince(t));
        cpuRuns.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - c0);
    }
    cpu = median(cpuRuns);
    tjFree(out);
    tjDestroy(c);
    tjDestroy(d);
    return median(runs);
}

}  // namespace korva::imaging::bench
