// Times capture runs on the simulated studio with no delays and reports the
// program's own time per shot: the run's wall time less the time the table
// spends moving and the time the simulated body spends making its pictures,
// as the body itself counted it during the run.
//
//   korva_run_bench [shots] [width height] [runs] [finish]
//                                        (defaults: 24 1500 1000 3, no finishing)
//
// The runs follow one another in one program session, as an operator's do.
// The first run after start also pays for memory and scratch files the
// program makes for the first time; it is reported apart from the later runs.
//
// With "finish" every picture gets the whole finishing: "Auto Histogram" with
// hot spots painted at 230 and "Auto Paint", the quality-100 rewrite, and
// "Pixel Reduction" at 1/2. The time per shot is then also given as a ratio
// to F (bench/timed_floor.h) measured on the picture the run works on: the
// simulated studio's picture at the run's size as the body stores it. The
// resident memory is sampled after each shot's finishing.
//
// Every step is checked for its effect as it runs: each picture shown at its
// size and its frame checked, and with "finish" the histogram counted over all
// its pixels, the hot spots painted into the preview and "Dump4.bmp", the
// stored picture replaced at full size and then reduced. A step that did not
// do its work ends the benchmark with its shot and step named and exit status
// 1: a run whose steps silently did nothing would be timed as a fast one. The
// checks' own time is not counted as the program's.
//
// F is measured after every shot, by a process of its own started before the
// program, while the program waits: so each run is set against F taken under
// the machine's load of the same minutes (a shared machine's speed changes
// by a third within a run), and F's memory is not the program's. The time
// the run waits for F is not counted as the program's.

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/body_settings.h"
#include "camera/picture_names.h"
#include "camera/simulated_camera.h"
#include "camera/studio_scene.h"
#include "camera/studio_stamp.h"
#include "core/atomic_file.h"
#include "core/vb.h"
#include "imaging/jpeg_adapter.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_file.h"
#include "support/studio.h"
#include "timed_floor.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/run_recorder.h"

namespace korva {
namespace {

// Moves run this much faster than on a real table, so their time is small
// and still accounted for.
constexpr double kTimeScale = 1000;

// One finishing step's seconds and minor page faults, summed over the run.
struct Step {
    double seconds = 0;
    long faults = 0;
};

// The finishing steps, timed one by one.
struct StepTimes {
    Step histogram;  // HistoGram: "Dump3.bmp", the count and the chart
    Step hotSpots;   // cmdOverExposure_Click: the painting, "Dump4.bmp", the views
    Step rewrite;    // SetPicTest and the quality-100 rewrite
    Step reduce;     // the reduced read and write
};

struct RunTimes {
    double total = 0;   // "Start Sequence" to the run state "Done"
    double motion = 0;  // the table's moves at the run speed
    double cpu = 0;     // the process's processor time over the same span
    long faults = 0;    // minor page faults over the same span (first touches of fresh memory)
    camera::SimulatedCamera::WorkTime camera;  // the body making its pictures, within the run
    bool ok = false;
    std::vector<long> rssKb;  // resident memory after each shot's finishing
    StepTimes steps;
    std::vector<double> finishing;    // each shot's finishing steps, seconds
    double finishedBefore = 0;        // the steps' time up to the last shot
    std::vector<double> floorWall;    // F after each shot, seconds
    std::vector<double> floorCpu;     // its processor time, seconds
    double floorPause = 0;            // the run's wall time spent waiting for F
    double floorPauseCpu = 0;         // the program's processor time while waiting
    double checkPause = 0;            // the run's wall time spent checking the steps
    double checkPauseCpu = 0;         // and its processor time
    std::vector<std::string> undone;  // steps that did not do their work, with their shot
};

// Of an even count, the mean of the middle two: with two later runs the
// upper one alone would count only the slower.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Wraps a finishing step so its wall time and page faults are added to the
// step `which` of the run being timed, `*current`.
template <typename Result, typename... Args>
std::function<Result(Args...)> Timed(std::function<Result(Args...)> step, RunTimes* current,
                                     Step StepTimes::*which) {
    return [step, current, which](Args... args) {
        QElapsedTimer clock;
        clock.start();
        struct Add {
            QElapsedTimer& clock;
            Step& into;
            long faults = MinorFaults();
            ~Add() {
                into.seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
                into.faults += MinorFaults() - faults;
            }
        } add{clock, current->steps.*which};
        return step(args...);
    };
}

long ResidentKb(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Wall and processor seconds of some work.
struct Spent {
    double wall = 0;
    double cpu = 0;
};

// F, measured by a process of its own: forked before the program starts (no
// threads yet), it makes the camera's picture once and then, each time it is
// asked, takes one F of it (FloorSampler) and answers with the wall and
// processor seconds that took.
class FloorProcess {
  public:
    FloorProcess(int width, int height) {
        int ask[2], answer[2];
        if (::pipe(ask) != 0 || ::pipe(answer) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(answer[0]);
            Serve(width, height, ask[0], answer[1]);
            ::_exit(0);
        }
        ::close(ask[0]);
        ::close(answer[1]);
        if (pid_ < 0) {
            ::close(ask[1]);
            ::close(answer[0]);
            return;
        }
        ask_ = ask[1];
        answer_ = answer[0];
    }
    ~FloorProcess() {
        if (ask_ >= 0) ::close(ask_);  // the process ends at the end of its input
        if (answer_ >= 0) ::close(answer_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    FloorProcess(const FloorProcess&) = delete;
    FloorProcess& operator=(const FloorProcess&) = delete;

    // One F; nothing when the process does not answer within a minute.
    std::optional<Spent> Sample() {
        const char go = 'F';
        if (ask_ < 0 || ::write(ask_, &go, 1) != 1) return std::nullopt;
        pollfd p{answer_, POLLIN, 0};
        Spent f;
        if (::poll(&p, 1, 60000) != 1 || ::read(answer_, &f, sizeof f) != sizeof f)
            return std::nullopt;
        return f;
    }

  private:
    static void Serve(int width, int height, int ask, int answer) {
        imaging::PixelArray picture;
        std::vector<std::uint8_t> jpeg;
        camera::RenderStudio(picture, width, height, 30, camera::SceneLook{});
        imaging::EncodeJpeg(picture, camera::JpegQualityFor(0), 1, jpeg);
        imaging::bench::FloorSampler floor(jpeg);
        char go = 0;
        while (::read(ask, &go, 1) == 1) {
            const imaging::bench::FloorTime t = floor.Sample();
            const Spent f{t.wallMs / 1e3, t.cpuMs / 1e3};
            if (::write(answer, &f, sizeof f) != sizeof f) break;
        }
    }

    pid_t pid_ = -1;
    int ask_ = -1;
    int answer_ = -1;
};

// The size of a JPEG file from its header, read from the file's start;
// nothing when it cannot be read.
std::optional<std::pair<int, int>> JpegSize(const std::filesystem::path& file) {
    std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> start;
    bool whole = false;
    imaging::JpegInfo info;
    if (core::ReadFileStartInto(file, std::size_t{256} << 10, storage, &start, &whole, nullptr) &&
        imaging::ReadJpegInfo(start, info))
        return std::pair{info.width, info.height};
    if (!imaging::ReadJpegInfo(file, info)) return std::nullopt;
    return std::pair{info.width, info.height};
}

// The length of an uncompressed 24-bit bitmap of the picture's size.
std::uintmax_t BitmapBytes(int width, int height) {
    return 54 + static_cast<std::uintmax_t>(imaging::BytesPerScanLine(width)) * height;
}

// What each finishing step must have done, checked right after it; a step
// that did not do it is noted with its shot in `current->undone`. The checks'
// own time is taken out of the run's, as the wait for F is.
class StepChecks {
  public:
    StepChecks(Studio& s, RunTimes* current, int width, int height)
        : s_(s), current_(current), width_(width), height_(height) {}

    // Runs `check`, its time kept apart from the program's.
    template <typename Check>
    void Timed(Check check) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = CpuSeconds();
        check();
        current_->checkPauseCpu += CpuSeconds() - cpu;
        current_->checkPause += clock.nsecsElapsed() / 1e9;
    }

    std::string Stored() const {
        const ui::Form2& f2 = s_.app.form2();
        return camera::PicturePath(f2.Text4.Text(), f2.Text5.Text(), f2.Text8.Text(), ".jpg");
    }
    void Undone(const std::string& step, const std::string& why) {
        current_->undone.push_back(std::filesystem::path(Stored()).filename().string() + ": " +
                                   step + " did not do its work: " + why);
    }
    // Before the histogram: the main window shows the stored picture whole.
    void Shown() {
        const ui::PictureBox& preview = s_.app.form2().Image1;
        if (preview.FileName() != Stored())
            Undone("showing", "the preview shows \"" + preview.FileName() + "\"");
        else if (preview.Picture().size() != QSize(width_, height_))
            Undone("showing", "the preview's picture is " +
                                  std::to_string(preview.Picture().width()) + " x " +
                                  std::to_string(preview.Picture().height()));
    }
    void Histogram() {
        const std::string total =
            "Total pixels: " + std::to_string(static_cast<long long>(width_) * height_);
        const std::string shown = s_.app.histogramWindow().lblTotalPixels.Caption();
        if (shown != total) Undone("the histogram", "\"" + shown + "\"");
        ExpectBitmap("the histogram", s_.app.mainHistogramWindow().Dump3Path());
    }
    // "Auto Paint": the views show the painted picture, whose file follows.
    void HotSpots() {
        const ui::PictureBox& preview = s_.app.form2().Image1;
        if (preview.FileName() != s_.app.mainHistogramWindow().Dump4Path().string() ||
            !s_.app.shotPictures().PaintedPixels(s_.app.mainHistogramWindow().picMain))
            Undone("the hot spots", "the preview does not show the painted picture");
    }
    void HotSpotsFile() { ExpectBitmap("the hot spots", s_.app.mainHistogramWindow().Dump4Path()); }
    void BeforeRewrite() { stamp_ = imaging::StampOf(Stored()); }
    void Rewrite() {
        const auto size = JpegSize(Stored());
        if (!stamp_ || imaging::StampOf(Stored()) == stamp_)
            Undone("the rewrite", "the stored picture was not replaced");
        else if (!size || *size != std::pair{width_, height_})
            Undone("the rewrite", "the stored picture is not of the camera's size");
    }
    void Reduction() {
        const auto size = JpegSize(Stored());
        const std::pair half{imaging::ReducedLength(width_, 2), imaging::ReducedLength(height_, 2)};
        if (!size || *size != half)
            Undone("the reduction", "the stored picture is not of half size");
    }
    // After the run: every frame's check was made on the picture shown.
    void FrameChecks(int shots) {
        const camera::rec::RunRecord& r = s_.app.form1().Recorder().Record();
        int measured = 0;
        for (const camera::rec::Frame& f : r.frames) measured += f.check.measured ? 1 : 0;
        if (measured != shots)
            current_->undone.push_back(
                "the frame check did not do its work: " + std::to_string(measured) + " of " +
                std::to_string(shots) + " frames checked");
    }

  private:
    void ExpectBitmap(const std::string& step, const std::filesystem::path& file) {
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) != BitmapBytes(width_, height_))
            Undone(step, file.filename().string() + " is not the picture's bitmap");
    }

    Studio& s_;
    RunTimes* current_;
    int width_, height_;
    std::optional<imaging::FileStamp> stamp_;
};

// Every finishing step on: hot spots at 230 painted into every view, the
// rewrite, and the reduction read and written at 1/2. The steps' times go to
// the run `*current`, and each step is checked after it (outside its time).
void FinishEverything(Studio& s, RunTimes* current, FloorProcess* floor, StepChecks* checks) {
    ui::Form2& f2 = s.app.form2();
    f2.Check21.SetValue(1);  // "Auto Paint", which checks "Auto Histogram"
    f2.Check22.SetValue(1);
    f2.Text31.SetText("14");
    f2.Text32.SetText("2");
    s.app.histogramWindow().txtThreshold.SetText("230");
    ui::FinishingTools& tools = s.app.finishing();
    const auto histogram = Timed(tools.HistoGram, current, &StepTimes::histogram);
    tools.HistoGram = [histogram, checks] {
        checks->Timed([checks] { checks->Shown(); });
        histogram();
        checks->Timed([checks] { checks->Histogram(); });
    };
    const auto hotSpots = Timed(tools.cmdOverExposure_Click, current, &StepTimes::hotSpots);
    tools.cmdOverExposure_Click = [hotSpots, checks] {
        hotSpots();
        checks->Timed([checks] { checks->HotSpots(); });
    };
    const auto hotSpotsFile = tools.FinishHotSpotsFile;
    tools.FinishHotSpotsFile = [hotSpotsFile, checks] {
        hotSpotsFile();
        checks->Timed([checks] { checks->HotSpotsFile(); });
    };
    tools.SetPicTest = Timed(tools.SetPicTest, current, &StepTimes::rewrite);
    const auto rewrite = Timed(tools.SaveStdPic, current, &StepTimes::rewrite);
    tools.SaveStdPic = [rewrite, checks](std::int32_t divisor) {
        checks->Timed([checks] { checks->BeforeRewrite(); });
        rewrite(divisor);
        checks->Timed([checks] { checks->Rewrite(); });
    };
    tools.cmdOpen_Click = Timed(tools.cmdOpen_Click, current, &StepTimes::reduce);
    const auto save = Timed(tools.cmdSave_Click, current, &StepTimes::reduce);
    tools.cmdSave_Click = [&s, save, current, floor, checks] {
        save();
        // The scratch bitmaps still being written behind are the program's
        // work: finished here, in its time, so F's wait does not hide them.
        s.app.shotPictures().WaitForWriting();
        checks->Timed([checks] { checks->Reduction(); });
        current->rssKb.push_back(ResidentKb());
        const StepTimes& st = current->steps;
        const double spent =
            st.histogram.seconds + st.hotSpots.seconds + st.rewrite.seconds + st.reduce.seconds;
        current->finishing.push_back(spent - current->finishedBefore);
        current->finishedBefore = spent;
        // F now, while the program waits; the wait is taken out of the run.
        QElapsedTimer pause;
        pause.start();
        const double cpu = CpuSeconds();
        if (const std::optional<Spent> f = floor->Sample()) {
            current->floorWall.push_back(f->wall);
            current->floorCpu.push_back(f->cpu);
        }
        current->floorPauseCpu += CpuSeconds() - cpu;
        current->floorPause += pause.nsecsElapsed() / 1e9;
    };
}

// The program with the simulated studio attached, kept over several runs as
// an operator's session is: the first run after start pays for memory and
// scratch files made for the first time, later runs reuse them.
struct Session {
    Session(int width, int height, FloorProcess* floor) {
        sim::SimOptions board = FastBoard();
        board.timeScale = kTimeScale;
        camera::SimulatedCameraOptions o;
        o.pictureSize = {width, height};
        o.exposureMs = 0;
        o.progressSteps = 1;
        auto camera = std::make_unique<camera::SimulatedCamera>(o);
        body = camera.get();
        studio = std::make_unique<Studio>(board, std::move(camera));
        body->SetStageSource([this] { return studio->sim.stage().angleDeg; });
        checks = std::make_unique<StepChecks>(*studio, &current, width, height);
        if (floor) FinishEverything(*studio, &current, floor, checks.get());
    }
    camera::SimulatedCamera* body = nullptr;
    RunTimes current;  // the run being timed, which the timed steps add to
    std::unique_ptr<Studio> studio;
    std::unique_ptr<StepChecks> checks;
};

RunTimes TimeOneRun(Session& session, int run, const char* shots) {
    Studio& s = *session.studio;
    camera::SimulatedCamera* body = session.body;
    // Each run stores its pictures in a folder of its own.
    const std::filesystem::path pictures = s.folder.path() / ("pictures" + std::to_string(run));
    std::filesystem::create_directory(pictures);

    RunTimes& t = session.current;
    t = RunTimes{};
    if (!s.prepareRun(shots, "360", pictures)) {
        std::fprintf(stderr, "The simulated turntable was not found\n");
        return t;
    }
    s.app.form2().Text6.SetText("1");
    s.app.form1().CameraSetup();
    QElapsedTimer clock;
    clock.start();
    const double cpu = CpuSeconds();
    const long faults = MinorFaults();
    const camera::SimulatedCamera::WorkTime before = body->PictureWork();
    s.start();
    if (!s.waitDone(600)) {
        std::fprintf(stderr, "The run did not end: %s\n", s.app.form2().Text2.Text().c_str());
        return t;
    }
    t.total = clock.nsecsElapsed() / 1e9 - t.floorPause - t.checkPause;
    t.cpu = CpuSeconds() - cpu - t.floorPauseCpu - t.checkPauseCpu;
    t.camera = {body->PictureWork().wall - before.wall, body->PictureWork().cpu - before.cpu};
    t.faults = MinorFaults() - faults;
    const double steps = std::abs(core::Val(s.app.form1().Text20.Text()));
    const double n = core::Val(shots);
    session.checks->FrameChecks(static_cast<int>(n));
    t.motion = n * steps / s.sim.stage().speed / kTimeScale;
    t.ok = true;
    return t;
}

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
    const char* shots = argc > 1 ? argv[1] : "24";
    const int width = argc > 3 ? std::atoi(argv[2]) : 1500;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const bool finish = argc > 5 && std::string(argv[5]) == "finish";
    const int n = static_cast<int>(korva::core::Val(shots));
    if (n <= 0 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: korva_run_bench [shots] [width height] [runs] [finish]\n");
        return 2;
    }
    // Made before anything starts a thread: it is forked.
    std::optional<korva::FloorProcess> floor;
    if (finish) floor.emplace(width, height);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    korva::Session session(width, height, floor ? &*floor : nullptr);
    std::vector<double> totals, cameras, overheads, cpuOverheads;
    std::vector<korva::StepTimes> steps;
    std::vector<korva::Spent> floors;  // each run's F, the median of its shots'
    std::vector<double> ratios, cpuRatios;
    for (int r = 0; r < runs; ++r) {
        const korva::RunTimes t = korva::TimeOneRun(session, r + 1, shots);
        if (!t.ok) return 1;
        if (!t.undone.empty()) {
            std::fprintf(stderr, "run %d: %zu steps did not do their work (status line \"%s\"):\n",
                         r + 1, t.undone.size(), session.studio->app.form2().Text2.Text().c_str());
            for (const std::string& why : t.undone) std::fprintf(stderr, "  %s\n", why.c_str());
            return 1;
        }
        const korva::camera::SimulatedCamera::WorkTime camera = t.camera;
        totals.push_back(t.total);
        cameras.push_back(camera.wall);
        overheads.push_back((t.total - t.motion - camera.wall) / n);
        cpuOverheads.push_back((t.cpu - camera.cpu) / n);
        steps.push_back(t.steps);
        std::printf(
            "run %d: %.3f s total, %.4f s moving, %.3f s camera, %.1f ms per shot "
            "(processor %.1f ms per shot)\n",
            r + 1, t.total, t.motion, camera.wall, overheads.back() * 1000,
            cpuOverheads.back() * 1000);
        std::printf("  page faults per shot: %ld (camera included)\n", t.faults / n);
        if (finish) {
            if (t.floorWall.empty()) {
                std::fprintf(stderr, "F was not measured\n");
                return 1;
            }
            const korva::Spent f{korva::Median(t.floorWall), korva::Median(t.floorCpu)};
            floors.push_back(f);
            ratios.push_back(overheads.back() / f.wall);
            cpuRatios.push_back(cpuOverheads.back() / f.cpu);
            std::printf(
                "  F after each of its %zu shots: median %.1f ms (%.1f to %.1f); program time "
                "per shot %.2f F, processor time %.2f F\n",
                t.floorWall.size(), f.wall * 1000,
                *std::min_element(t.floorWall.begin(), t.floorWall.end()) * 1000,
                *std::max_element(t.floorWall.begin(), t.floorWall.end()) * 1000, ratios.back(),
                cpuRatios.back());
        }
        if (finish && t.finishing.size() >= 3) {
            // The first shots of a session pay for memory and scratch files
            // made for the first time; from the third on a shot costs the same.
            std::printf(
                "  finishing steps: shot 1 %.1f ms, shot 2 %.1f ms, shots 3-%zu median %.1f ms\n",
                t.finishing[0] * 1000, t.finishing[1] * 1000, t.finishing.size(),
                korva::Median(std::vector<double>(t.finishing.begin() + 2, t.finishing.end())) *
                    1000);
        }
        if (finish && t.rssKb.size() >= 3) {
            // Growth that settles shows as a largest figure reached early and
            // not passed; a leak keeps raising it to the last shot.
            const auto top = std::max_element(t.rssKb.begin() + 2, t.rssKb.end());
            std::printf(
                "  resident memory after shot 3: %ld MB, largest %ld MB after shot %td, "
                "after shot %zu: %ld MB\n",
                t.rssKb[2] / 1024, *top / 1024, top - t.rssKb.begin() + 1, t.rssKb.size(),
                t.rssKb.back() / 1024);
        }
    }
    // The first run after start against the later ones of the same session.
    const auto later = [runs](const std::vector<double>& v) {
        return runs > 1 ? korva::Median(std::vector<double>(v.begin() + 1, v.end())) : v[0];
    };
    std::printf(
        "%d shots of %d x %d: first run %.1f ms per shot; later runs (median of %d) %.3f s "
        "total, %.3f s camera, program overhead %.1f ms per shot\n",
        n, width, height, overheads[0] * 1000, std::max(1, runs - 1), later(totals), later(cameras),
        later(overheads) * 1000);
    if (finish) {
        // Each run against the F of its own shots; the later runs' figure is
        // the median of their ratios.
        std::printf(
            "program time per shot: first run %.2f F, later runs %.2f F; peak resident memory "
            "%ld MB\n",
            ratios[0], later(ratios), korva::ResidentKb("VmHWM:") / 1024);
        std::printf("  processor time per shot: first run %.2f F, later runs %.2f F\n",
                    cpuRatios[0], later(cpuRatios));
        // The steps of the first run and of the last; what is left is the
        // storing and showing of each picture and the run's own work.
        const auto steps_of = [&](const char* which, std::size_t run) {
            const korva::StepTimes& st = steps[run];
            const double fn = floors[run].wall * n;
            const double finishing =
                st.histogram.seconds + st.hotSpots.seconds + st.rewrite.seconds + st.reduce.seconds;
            std::printf(
                "  %s run, per shot: histogram %.3f F, hot spots %.3f F, rewrite %.3f F, "
                "reduction %.3f F, the rest %.3f F (F %.1f ms)\n",
                which, st.histogram.seconds / fn, st.hotSpots.seconds / fn, st.rewrite.seconds / fn,
                st.reduce.seconds / fn, ratios[run] - finishing / fn, floors[run].wall * 1000);
            std::printf(
                "  %s run, page faults per shot: histogram %ld, hot spots %ld, rewrite %ld, "
                "reduction %ld\n",
                which, st.histogram.faults / n, st.hotSpots.faults / n, st.rewrite.faults / n,
                st.reduce.faults / n);
        };
        steps_of("first", 0);
        if (steps.size() > 1) steps_of("last", steps.size() - 1);
    }
    return 0;
}
