// The picture windows' own speed and memory on camera-size pictures (the
// noise picture of camera_picture.h), against F of timed_floor.h measured on
// that picture in the same run. A timed tool, not part of the test run; run it on the screen
// it is about, e.g. under Xvfb at 1920 × 1080:
//
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench/korva_picture_windows_bench
//
// Figures: loading a 36-frame sequence of 6000 × 4000 pictures into the spin
// preview from the pictures themselves (goal ≤ 36 × 0.2 F, resident memory
// growth ≤ 12 MB a frame) and from their previews (goal ≤ 36 × 0.03 F, the
// frames within 2 levels of those read from the pictures as the full-screen
// view shows them); the worst frame of a spin in full screen (goal ≤ 50 ms,
// the spin's step); the pointer readout over the image analysis window (goal
// ≤ 2 ms).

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
#include <thread>
#include <vector>

#include "app/app.h"
#include "camera_picture.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "imaging/cover_decode.h"
#include "imaging/picture_preview.h"
#include "imaging/top_down.h"
#include "imaging/two_cores.h"
#include "timed_floor.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"
#include "ui/rotation/frame_reader.h"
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
class SpinClock final : public core::Clock {
  public:
    double secondsOfDay() const override { return real.secondsOfDay(); }
    double monotonic() const override { return real.monotonic(); }
    void sleep(double seconds) override {
        if (seconds > 0.045) frameMs.push_back(msSince(lastWake));
        real.sleep(seconds);
        lastWake = Steady::now();
    }
    core::SystemClock real;
    Steady::time_point lastWake = Steady::now();
    std::vector<double> frameMs;
};

// The codec's own floor under a load: the frames' files read and decoded at
// the load's scale, with the same flags, on `threads` threads each taking every
// `threads`-th frame into memory of its own used again, and nothing else (no
// window, no memory taken per frame). The best of three.
double decodeFloorMs(const std::vector<fs::path>& files, QSize view, int threads) {
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto t = Steady::now();
        auto decodeEvery = [&](std::size_t first) {
            tjhandle tj = tjInitDecompress();
            std::vector<unsigned char> bytes, pixels;
            for (std::size_t i = first; i < files.size(); i += static_cast<std::size_t>(threads)) {
                bytes.resize(static_cast<std::size_t>(fs::file_size(files[i])));
                std::ifstream(files[i], std::ios::binary)
                    .read(reinterpret_cast<char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
                int w = 0, h = 0, sub = 0, cs = 0;
                tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &cs);
                const imaging::CoverScale s = imaging::ScaleToCover(QSize(w, h), view);
                const tjscalingfactor f{s.num, s.denom};
                const int sw = TJSCALED(w, f), sh = TJSCALED(h, f);
                pixels.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 3);
                tjDecompress2(tj, bytes.data(), bytes.size(), pixels.data(), sw, 0, sh, TJPF_RGB,
                              TJFLAG_FASTUPSAMPLE | TJFLAG_FASTDCT);
            }
            tjDestroy(tj);
        };
        std::vector<std::thread> helpers;
        for (int k = 1; k < threads; ++k) helpers.emplace_back(decodeEvery, k);
        decodeEvery(0);
        for (std::thread& h : helpers) h.join();
        best = std::min(best, msSince(t));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const FloorTime floor = FloorOf(CameraJpeg());
    const double F = floor.wallMs, cpuF = floor.cpuMs;
    std::printf(
        "F = TurboJPEG decode + encode q100 4:4:4 of the noise picture (6000 x 4000): %.1f ms "
        "(CPU %.1f ms)\n",
        F, cpuF);

    // 36 camera pictures on disk.
    const fs::path folder = fs::temp_directory_path() / ("korva-spin-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::vector<std::uint8_t>& jpeg = CameraJpeg();
    std::vector<fs::path> files;
    for (int i = 1; i <= 36; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Spin%04d.jpg", i);
        files.push_back(folder / name);
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    // What a load cannot go below here: the frames' decode alone, on one core
    // and on as many as the load itself reads on (its helpers and the window thread).
    const QSize view(1620, 1080);  // the largest view on a 1920 x 1080 screen
    const double floor1 = decodeFloorMs(files, view, 1);
    const int cores = std::min(imaging::UsableCores(), ui::FrameReader::DefaultHelpers() + 1);
    const double floor2 = decodeFloorMs(files, view, cores);
    std::printf(
        "codec floor of the load: the 36 frames' scaled decode alone takes %.0f ms on one core "
        "= %.3f x (36 x 0.2 F), %.0f ms on %d = %.3f x (36 x 0.2 F)\n",
        floor1, floor1 / (36 * 0.2 * F), floor2, cores, floor2 / (36 * 0.2 * F));

    core::ScriptedDialogs dialogs;
    SpinClock clock;
    app::App app(dialogs, clock);
    ui::Form2& f2 = app.form2();
    // As the folder list leaves them when the operator picks the folder: the
    // main window then shows the last frame in full as the selection moves
    // there, and that is part of the load.
    f2.Dir1.SetPath(folder.string());
    f2.File1.SetPath(folder.string());
    f2.Combo2.SetText("36");
    ui::Rotation& r = app.rotation();
    r.ScreenSize = [] { return QSize(1920, 1080); };

    // One load of the spin preview as "Rotation" starts it, from the first
    // file: its wall and processor time in ms and the resident growth in MB.
    struct Load {
        double ms, cpu, grown;
    };
    auto timedLoad = [&] {
        f2.File1.SetListIndex(0);
        QApplication::processEvents();
        const double before = residentMb();
        const auto t = Steady::now();
        const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        f2.Command27.Click();
        const double ms = msSince(t);
        return Load{ms, cpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0, residentMb() - before};
    };

    // Loading, twice: the first time the process also grows its heap.
    for (int pass = 1; pass <= 2; ++pass) {
        const auto [ms, cpu, grown] = timedLoad();
        std::printf("  the load is %.2f x its codec floor on %d cores\n", ms / floor2, cores);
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
        // The frames read whole have their previews made behind the load:
        // they must not serve the next pass.
        app.previews().WaitUntilIdle();
        fs::remove_all(folder / imaging::kPreviewFolder);
    }

    // The same load from the previews, made as the finishing makes them.
    std::vector<QImage> whole;
    for (int i = 1; i <= 36; ++i) whole.push_back(r.Image1[i]->Picture());
    r.close();
    {
        const auto t = Steady::now();
        for (const fs::path& f : files) {
            std::string error;
            if (!imaging::MakePreview(f, r.LargestView(), &error))
                std::printf("no preview of %s: %s\n", f.c_str(), error.c_str());
        }
        std::printf("previews made: %.1f ms a picture = %.3f F\n", msSince(t) / 36,
                    msSince(t) / 36 / F);
    }
    for (int pass = 1; pass <= 2; ++pass) {
        const auto [ms, cpu, grown] = timedLoad();
        // Each frame against the one read from its picture, both as the full-screen view shows
        // them.
        int most = 0;
        const QSize full = r.LargestView();
        for (int i = 1; i <= 36; ++i) {
            const QImage a = ui::FrameBox::Fit(r.Image1[i]->Picture(), full)
                                 .convertToFormat(QImage::Format_RGB888);
            const QImage b =
                ui::FrameBox::Fit(whole[i - 1], full).convertToFormat(QImage::Format_RGB888);
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width() * 3; ++x)
                    most = std::max(most, std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]));
        }
        std::printf(
            "load 36 frames from their previews (pass %d): %.1f ms = %.3f x (36 x 0.03 F) [goal "
            "<= 1]; frame held %dx%d; resident growth %.1f MB; largest difference to the frames "
            "read whole, full screen: %d levels [goal <= 2]\n",
            pass, ms, ms / (36 * 0.03 * F), r.Image1[1]->Picture().width(),
            r.Image1[1]->Picture().height(), grown, most);
        std::printf("  CPU time of the load, all threads: %.0f ms = %.3f x (36 x 0.03 F CPU)\n",
                    cpu, cpu / (36 * 0.03 * cpuF));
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
    ui::Form6& w = app.form6();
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
