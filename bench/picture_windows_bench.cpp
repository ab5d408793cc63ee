// The picture windows' own speed and memory on camera-size pictures, against
// the floor F measured in the same run (TurboJPEG decoding the camera's
// picture and encoding it at quality 100, 4:4:4, as the imaging benchmark
// defines it). A timed tool, not part of the test run; run it on the screen
// it is about, e.g. under Xvfb at 1920 × 1080:
//
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench/korva_picture_windows_bench
//
// Figures: loading a 36-frame sequence of 6000 × 4000 pictures into the spin
// preview (goal ≤ 36 × 0.2 F, resident memory growth ≤ 12 MB a frame); the
// worst frame of a spin in full screen (goal ≤ 50 ms, the spin's step); the
// pointer readout over the image analysis window (goal ≤ 2 ms).

#include <turbojpeg.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app.h"
#include "camera_picture.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "imaging/top_down.h"
#include "timed_floor.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"
#include "ui/rotation/rotation.h"

namespace {

using namespace korva;
using namespace korva::imaging::bench;
namespace fs = std::filesystem;

// The n-th largest (0: the largest).
double nthWorst(std::vector<double> v, std::size_t n) {
    std::sort(v.rbegin(), v.rend());
    return n < v.size() ? v[n] : 0;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The real clock, noting how long each frame of a spin took to show: the
// spin's first wait of a frame asks for the whole step.
class SpinClock final : public Clock {
  public:
    double secondsOfDay() const override { return real.secondsOfDay(); }
    double monotonic() const override { return real.monotonic(); }
    void sleep(double seconds) override {
        if (seconds > 0.045) frameMs.push_back(msSince(lastWake));
        real.sleep(seconds);
        lastWake = Steady::now();
    }
    SystemClock real;
    Steady::time_point lastWake = Steady::now();
    std::vector<double> frameMs;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    double cpuF = 0;
    const double F = floorMs(cpuF);
    std::printf("F = TurboJPEG decode + encode q100 4:4:4 of 6000 x 4000: %.1f ms (CPU %.1f ms)\n",
                F, cpuF);

    // 36 camera pictures on disk.
    const fs::path folder = fs::temp_directory_path() / ("korva-spin-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::vector<std::uint8_t>& jpeg = CameraJpeg();
    for (int i = 1; i <= 36; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Spin%04d.jpg", i);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }

    ScriptedDialogs dialogs;
    SpinClock clock;
    App app(dialogs, clock);
    Form2& f2 = app.form2();
    // As the folder list leaves them when the operator picks the folder: the
    // main window then shows the last frame in full as the selection moves
    // there, and that is part of the load.
    f2.Dir1.SetPath(folder.string());
    f2.File1.SetPath(folder.string());
    f2.Combo2.SetText("36");
    Rotation& r = app.rotation();
    r.ScreenSize = [] { return QSize(1920, 1080); };

    // Loading, twice: the first time the process also grows its heap.
    for (int pass = 1; pass <= 2; ++pass) {
        f2.File1.SetListIndex(0);
        QApplication::processEvents();
        const double before = residentMb();
        const auto t = Steady::now();
        const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        f2.Command27.Click();
        const double ms = msSince(t);
        const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0;
        const double grown = residentMb() - before;
        std::printf(
            "load 36 frames (pass %d): %.0f ms = %.3f x (36 x 0.2 F) [goal <= 1]; "
            "frame held %dx%d; resident growth %.1f MB = %.2f MB a frame [goal <= 12]\n",
            pass, ms, ms / (36 * 0.2 * F), r.Image1[1]->Picture().width(),
            r.Image1[1]->Picture().height(), grown, grown / 36);
        // On a busy machine the wall time says little; the CPU time, over
        // both threads, against F's CPU time does.
        std::printf("  CPU time of the load, all threads: %.0f ms = %.3f x (36 x 0.2 F CPU)\n", cpu,
                    cpu / (36 * 0.2 * cpuF));
        if (pass == 1) r.close();
    }

    // The spin in full screen.
    r.Command3.Click();
    r.show();
    QApplication::processEvents();
    for (int pass = 1; pass <= 2; ++pass) {
        clock.frameMs.clear();
        clock.lastWake = Steady::now();
        const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        r.Command2.Click();
        std::printf(
            "spin full screen (view %dx%d), pass %d: worst frame %.1f ms, second worst %.1f ms, "
            "median %.1f ms, CPU time of the spin %.0f ms [goal <= 50]\n",
            r.Image2.width(), r.Image2.height(), pass, nthWorst(clock.frameMs, 0),
            nthWorst(clock.frameMs, 1), median(clock.frameMs),
            cpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0);
    }
    r.close();

    // The pointer readout over the analysis window, with camera pictures shown.
    Form6& w = app.form6();
    const imaging::PixelArray& p = CameraPicture();
    QImage picture(p.Width(), p.Height(), QImage::Format_RGBX8888);
    imaging::StretchToTopDown(p, picture.bits(), picture.width(), picture.height(),
                              static_cast<int>(picture.bytesPerLine()),
                              imaging::RgbLayout::Rgba8888);
    w.Image1.SetPicture(picture);
    w.Image2.SetPicture(picture.mirrored(true, false));
    w.show();
    QApplication::processEvents();
    std::vector<double> readouts;
    for (int i = 0; i < 400; ++i) {
        const QPointF at(20 + (i * 7) % 460, 110 + (i * 5) % 300);
        QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        const auto t = Steady::now();
        QApplication::sendEvent(&w, &e);
        readouts.push_back(msSince(t));
    }
    std::sort(readouts.begin(), readouts.end());
    std::printf(
        "pointer readout over the analysis window (%dx%d): median %.3f ms, 95th %.3f ms, "
        "worst %.3f ms [goal <= 2]\n",
        w.width(), w.height(), readouts[readouts.size() / 2], readouts[readouts.size() * 95 / 100],
        readouts.back());
    fs::remove_all(folder);
    return 0;
}
