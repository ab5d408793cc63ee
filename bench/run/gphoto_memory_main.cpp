// Resident memory over many capture runs through libgphoto2: the whole
// program on the controller simulator, its camera a GphotoCamera driving the
// PTP/IP camera emulator, run after run in one program session as an
// operator's day goes. A timed tool, not part of the test run:
//
//   korva_gphoto_memory_bench [shots] [runs] [idle seconds] [simulated]
//                          (defaults: 1000 shots in runs of 24, no idle time)
//
// After each run it prints the resident memory and the bytes the allocator
// has handed out and not had back, then the first and last figures and their
// slope over the runs after the first and over the second half (least-squares
// lines, per thousand shots): memory that settles flattens out in the second
// half, memory kept per shot keeps its slope; and how many files libgphoto2
// still keeps listed for the body's picture folders. Between runs the program may idle for a while,
// as an operator's does while the next object is set up: the camera's events are polled on
// meanwhile. With "simulated" the same runs go to the simulated studio camera instead, to tell the
// libgphoto2 path from the rest of the program.
//
// The emulator runs in a process of its own, forked before the program
// starts, so that only the program's memory is counted. libgphoto2 keeps its
// settings in a home folder made for the tool, never the account's.

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "camera/gphoto_camera.h"
#include "camera/simulated_camera.h"
#include "support/ptpip_emulator.h"
#include "support/studio.h"
#include "support/temp_dir.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

constexpr int kShotsPerRun = 24;

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

long HeapInUseKb() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// The emulator in a child process: forked before the program makes a thread,
// it serves on a free port of loopback until its pipe closes.
class EmulatorProcess {
  public:
    EmulatorProcess() {
        int port[2], life[2];
        if (::pipe(port) != 0 || ::pipe(life) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(port[0]);
            ::close(life[1]);
            Serve(port[1], life[0]);
            ::_exit(0);
        }
        ::close(port[1]);
        ::close(life[0]);
        if (pid_ < 0) {
            ::close(port[0]);
            ::close(life[1]);
            return;
        }
        pipe_ = life[1];
        std::uint16_t p = 0;
        if (::read(port[0], &p, sizeof p) == sizeof p) port_ = p;
        ::close(port[0]);
    }
    ~EmulatorProcess() {
        if (pipe_ >= 0) ::close(pipe_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    // 0 when the emulator could not start.
    std::uint16_t Port() const { return port_; }

  private:
    // Tells its port on `answer`, then serves until `life` closes: when the
    // tool ends, or is killed.
    static void Serve(int answer, int life) {
        ptpip::EmulatorOptions o;
        // Room for every picture of the longest day.
        o.shotsLeft = 1000000;
        ptpip::Emulator emulator(o);
        std::string error;
        std::uint16_t port = 0;
        if (emulator.Start(&error)) port = emulator.Port();
        if (::write(answer, &port, sizeof port) != sizeof port || port == 0) return;
        char c;
        while (::read(life, &c, 1) > 0) {
        }
        emulator.Stop();
    }

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::uint16_t port_ = 0;
};

struct Sample {
    long shots;
    long residentKb, heapKb;
};

// Least-squares slope of `y` against the shots taken, in KB per 1000 shots.
double SlopePerThousand(const std::vector<Sample>& s, long Sample::*y) {
    const double n = static_cast<double>(s.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample& p : s) {
        const double x = static_cast<double>(p.shots), v = static_cast<double>(p.*y);
        sx += x;
        sy += v;
        sxx += x * x;
        sxy += x * v;
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d * 1000 : 0;
}

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
    using namespace korva;
    const long shots = argc > 1 ? std::atol(argv[1]) : 1000;
    const long runs = argc > 2 ? std::atol(argv[2]) : (shots + kShotsPerRun - 1) / kShotsPerRun;
    const double idle = argc > 3 ? std::atof(argv[3]) : 0;
    const bool simulated = argc > 4 && std::string(argv[4]) == "simulated";
    if (shots <= 0 || runs <= 0 || idle < 0) {
        std::fprintf(stderr,
                     "usage: korva_gphoto_memory_bench [shots] [runs] [idle seconds] "
                     "[simulated]\n");
        return 2;
    }
    // Made before anything starts a thread: it is forked.
    std::unique_ptr<EmulatorProcess> emulator;
    if (!simulated) {
        emulator = std::make_unique<EmulatorProcess>();
        if (emulator->Port() == 0) {
            std::fprintf(stderr, "The PTP/IP camera emulator did not start\n");
            return 1;
        }
    }
    TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::unique_ptr<camera::Camera> camera;
    camera::GphotoCamera* gphoto = nullptr;
    if (simulated) {
        camera::SimulatedCameraOptions o;
        o.pictureSize = {600, 400};  // as the emulator's
        o.exposureMs = 30;
        o.progressSteps = 2;
        camera = std::make_unique<camera::SimulatedCamera>(o);
    } else {
        camera::GphotoOptions o;
        o.port = "ptpip:127.0.0.1:" + std::to_string(emulator->Port()) + ":" +
                 std::to_string(emulator->Port());
        auto body = std::make_unique<camera::GphotoCamera>(o);
        gphoto = body.get();
        camera = std::move(body);
    }
    Studio s(FastBoard(), std::move(camera));
    ui::Form2& f2 = s.app.form2();

    std::vector<Sample> samples;
    long taken = 0;
    std::printf("%s, %ld runs of up to %d shots\n",
                simulated ? "simulated camera" : "libgphoto2 on the PTP/IP emulator", runs,
                kShotsPerRun);
    for (long r = 1; r <= runs && taken < shots; ++r) {
        const long n = std::min<long>(kShotsPerRun, shots - taken);
        char count[8];
        std::snprintf(count, sizeof count, "%02ld", n);
        // Each run in a folder of its own, numbered from 1, as an operator's runs go.
        const std::filesystem::path pictures = s.folder.path() / ("run" + std::to_string(r));
        std::filesystem::create_directory(pictures);
        if (!s.prepareRun(count, "360", pictures)) {
            std::fprintf(stderr, "The simulated turntable was not found\n");
            return 1;
        }
        f2.Text4.SetText(pictures.string());
        f2.Text6.SetText("1");
        s.start();
        if (!s.waitDone(300)) {
            std::fprintf(stderr, "Run %ld did not end: %s\n", r, f2.Text2.Text().c_str());
            return 1;
        }
        long stored = 0;
        for (const auto& e : std::filesystem::directory_iterator(pictures))
            stored += e.path().extension() == ".jpg";
        if (stored != n) {
            std::fprintf(stderr, "Run %ld stored %ld of its %ld pictures: %s\n", r, stored, n,
                         f2.Text2.Text().c_str());
            return 1;
        }
        // The pictures have been counted; the disk need not hold a thousand.
        std::filesystem::remove_all(s.folder.path() / ("run" + std::to_string(r - 1)));
        if (idle > 0) test::RunEventsFor(idle);
        // The controller simulator and the recorded dialogs keep what they saw
        // for tests to read; only the program is to be counted.
        s.sim.clearReceived();
        s.dialogs.clear();
        taken += n;
        samples.push_back({taken, ResidentKb(), HeapInUseKb()});
        std::printf("run %ld: %ld shots, resident %ld KB, heap in use %ld KB\n", r, taken,
                    samples.back().residentKb, samples.back().heapKb);
        std::fflush(stdout);
    }
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    // The slopes leave the first run out (it pays for what is made once),
    // and are also given for the second half alone: memory that settles
    // slows down there, memory kept per shot does not.
    const std::vector<Sample> later(samples.begin() + (samples.size() > 2 ? 1 : 0), samples.end());
    const std::vector<Sample> half(samples.begin() + static_cast<long>(samples.size() / 2),
                                   samples.end());
    std::printf("%ld shots in %zu runs:\n", last.shots, samples.size());
    const auto report = [&](const char* what, long Sample::*y) {
        std::printf(
            "  %s %.1f MB after the first run, %.1f MB after the last (%+ld KB); slope %+.1f KB "
            "per 1000 shots, %+.1f KB over the second half\n",
            what, first.*y / 1024.0, last.*y / 1024.0, last.*y - first.*y,
            SlopePerThousand(later, y), SlopePerThousand(half, y));
    };
    report("resident memory", &Sample::residentKb);
    report("heap in use", &Sample::heapKb);
    if (gphoto)
        std::printf("  files libgphoto2 keeps listed for the body's picture folders: %d\n",
                    gphoto->FilesListedByLibrary().value_or(-1));
    return 0;
}
