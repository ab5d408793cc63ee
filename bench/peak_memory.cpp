// The kernel keeps each process's peak resident size (VmHWM in /proc/self/status)
// and lets the process reset it to the current size (writing 5 to
// /proc/self/clear_refs). Reset, note the resident size, run one operation, read
// the peak: the difference is the most memory the operation had in use at any
// moment, whoever allocated it (TurboJPEG's own buffers included), counted in
// pages actually touched.

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "camera_picture.h"
#include "imaging/jpeg_file.h"

namespace korva::imaging::bench {

namespace {

double PictureBytes() {
    return static_cast<double>(BytesPerScanLine(kCameraWidth)) * kCameraHeight;
}

long long StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    return -1;
}

bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Extra resident memory at the peak of one call of `operation`.
long long PeakOf(const std::function<bool()>& operation) {
    if (!ResetPeak()) return -1;
    const long long before = StatusBytes("VmRSS");
    if (!operation()) return -1;
    return StatusBytes("VmHWM") - before;
}

}  // namespace

int PeakMemoryChild(const char* what, const char* file) {
    std::function<bool()> operation;
    if (std::string(what) == "read") {
        static PixelArray dib;
        operation = [file] { return static_cast<bool>(ReadJpegFile(dib, file, kReadWholeImage)); };
    } else {
        const PixelArray& picture = CameraPicture();
        operation = [file, &picture] {
            return static_cast<bool>(WriteJpegFile(picture, file, 100, 1));
        };
    }
    const long long base = StatusBytes("VmRSS");
    const long long first = PeakOf(operation);
    const long long second = PeakOf(operation);
    const long long third = PeakOf(operation);
    const long long steady = PeakOf(operation);
    const long long kept = StatusBytes("VmRSS") - base;
    if (first < 0 || second < 0 || third < 0 || steady < 0) return 1;
    std::printf("%lld %lld %lld %lld\n", first, second, steady, kept);
    return 0;
}

namespace {

// Under a shell, /proc/self/exe names the shell: resolve it here first.
std::string ThisProgram() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

// Argument: 0 one read of the camera file at full size, 1 one write at quality 100.
// Counters, each relative to the picture's bytes (72 MB): the peak of the first
// call in a fresh process, of the second, and of the fourth (steady state), and
// the memory still held after the fourth (the buffers kept for the next picture).
void BM_PeakMemory(benchmark::State& state) {
    const bool read = state.range(0) == 0;
    const std::string file =
        read ? CameraJpegFile().string() : (BenchFolder() / "peak.jpg").string();
    std::string answer;
    for (auto _ : state) {
        const std::string command = "'" + ThisProgram() + "' --peak-memory " +
                                    std::string(read ? "read" : "write") + " '" + file + "'";
        FILE* child = ::popen(command.c_str(), "r");
        if (!child) {
            state.SkipWithError("cannot start the measuring process");
            return;
        }
        char line[256] = {};
        answer = std::fgets(line, sizeof line, child) ? line : "";
        if (::pclose(child) != 0 || answer.empty()) {
            state.SkipWithError("the measuring process failed");
            return;
        }
    }
    std::istringstream in(answer);
    double first = 0, second = 0, steady = 0, kept = 0;
    in >> first >> second >> steady >> kept;
    const double bytes = PictureBytes();
    state.counters["first_x"] = first / bytes;
    state.counters["second_x"] = second / bytes;
    state.counters["steady_x"] = steady / bytes;
    state.counters["kept_x"] = kept / bytes;
}
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace korva::imaging::bench
