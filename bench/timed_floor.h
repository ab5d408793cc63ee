#pragma once

// The one yardstick of every benchmark, F: TurboJPEG decoding a JPEG whole
// (into 8-bit BGR) and encoding those pixels again at quality 100, colour
// sampled 4:4:4. F is always measured on the picture the benchmark itself
// works on, in the same run as its figures, and every figure is printed as a
// ratio to it: a figure from one benchmark then means the same in another,
// whatever its picture compresses like. FloorSampler is that measurement;
// the Google Benchmark programs time it as BM_Floor, the timed tools call
// FloorOf. Also here: wall and processor clocks and the median.

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <span>
#include <vector>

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

// Wall and processor (this thread's) milliseconds of one F or of a median of several.
struct FloorTime {
    double wallMs = 0;
    double cpuMs = 0;
};

// F of one JPEG, taken as often as asked: the handles and buffers are made
// once, so a sample times the codec's work alone. The JPEG is copied.
class FloorSampler {
  public:
    explicit FloorSampler(std::span<const std::uint8_t> jpeg)
        : jpeg_(jpeg.begin(), jpeg.end()),
          decompress_(tjInitDecompress()),
          compress_(tjInitCompress()) {
        int subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(decompress_, jpeg_.data(), jpeg_.size(), &width_, &height_,
                                &subsampling, &colourspace) != 0)
            width_ = height_ = 0;
        pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
        out_ = tjAlloc(static_cast<int>(tjBufSize(width_, height_, TJSAMP_444)));
    }
    ~FloorSampler() {
        tjFree(out_);
        tjDestroy(compress_);
        tjDestroy(decompress_);
    }
    FloorSampler(const FloorSampler&) = delete;
    FloorSampler& operator=(const FloorSampler&) = delete;

    // False when the JPEG cannot be decoded or encoded again.
    bool ok() const { return width_ > 0 && ok_; }
    int width() const { return width_; }
    int height() const { return height_; }

    FloorTime Sample() {
        const auto t = Steady::now();
        const double c0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        unsigned long size = 0;
        ok_ = ok_ && width_ > 0 &&
              tjDecompress2(decompress_, jpeg_.data(), jpeg_.size(), pixels_.data(), width_, 0,
                            height_, TJPF_BGR, 0) == 0 &&
              tjCompress2(compress_, pixels_.data(), width_, 0, height_, TJPF_BGR, &out_, &size,
                          TJSAMP_444, 100, TJFLAG_NOREALLOC) == 0;
        return {msSince(t), cpuMs(CLOCK_THREAD_CPUTIME_ID) - c0};
    }

  private:
    std::vector<std::uint8_t> jpeg_;
    tjhandle decompress_;
    tjhandle compress_;
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
    unsigned char* out_ = nullptr;
    bool ok_ = true;
};

// F of `jpeg`: the median of `runs` samples after one unmeasured (which
// brings in the memory), wall and processor time each. Zero when the JPEG
// cannot be decoded.
inline FloorTime FloorOf(std::span<const std::uint8_t> jpeg, int runs = 5) {
    FloorSampler f(jpeg);
    f.Sample();
    if (!f.ok()) return {};
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const FloorTime t = f.Sample();
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
    return {median(wall), median(cpu)};
}

}  // namespace korva::imaging::bench
