// The check made on every frame of a run (on the 24 MP picture the viewers
// hold) and the run record's replacement after each frame of a 72-frame run.

#include <benchmark/benchmark.h>

#include <QImage>
#include <filesystem>

#include "camera/run_record.h"
#include "camera_picture.h"
#include "core/atomic_file.h"
#include "imaging/frame_check.h"

namespace korva::imaging::bench {
namespace {

// The camera picture as the preview holds it: RGBX8888.
const QImage& PreviewImage() {
    static const QImage image = [] {
        const PixelArray& p = CameraPicture();
        QImage i(p.Width(), p.Height(), QImage::Format_RGBX8888);
        for (int y = 0; y < p.Height(); ++y) {
            const std::uint8_t* src = p.ScanLine(y).data();
            std::uint8_t* dst = i.scanLine(y);
            for (int x = 0; x < p.Width(); ++x, src += 3, dst += 4) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = 255;
            }
        }
        return i;
    }();
    return image;
}

void BM_FrameCheck(benchmark::State& state) {
    const QImage& picture = PreviewImage();
    const FrameSample previous = SampleFrame(picture);
    RunFigures run;
    run.differences = {4, 5, 6};
    run.luminances = {110, 112, 115};
    const FrameLimits limits;
    for (auto _ : state) {
        const FrameSample now = SampleFrame(picture);
        const double difference = FrameDifference(previous, now);
        benchmark::DoNotOptimize(
            FrameFlags(difference, now.luminance, now.clipped, true, run, limits));
    }
}
BENCHMARK(BM_FrameCheck)->Unit(benchmark::kMillisecond);

// One frame's write of a 72-frame run's record. Between two writes the run
// gains a frame and its table counts change: here the last frame and the
// counts change, so the writer that keeps frames makes that frame and the
// run's lines anew, as it does in a run.
enum RecordWay {
    kJsonWhole,          // the JSON text made whole (RecordJson)
    kJsonKept,           // the JSON text of the writer that keeps each frame's text
    kWriteWhole,         // the whole text, written flushed through a temporary and renamed
    kWriteKept,          // the kept frames' text, written the same way (the run's write)
    kWriteKeptUnflushed  // the same without waiting for the disk (a scratch file's write)
};

void BM_RunRecordWrite(benchmark::State& state) {
    camera::rec::RunRecord r;
    r.version = "4.6";
    r.runner = "normal";
    r.baseName = "Vase";
    r.shots = 72;
    for (int i = 0; i < 24; ++i) r.settings.emplace_back("setting " + std::to_string(i), "value");
    for (int i = 1; i <= 72; ++i) {
        camera::rec::Frame f;
        f.index = i;
        f.position = i;
        f.exchanges = {{"-89S", "*", "2026-12-14T23:00:00.000Z", "2026-12-14T23:00:00.010Z"},
                       {"I", "*", "2026-12-14T23:00:00.200Z", "2026-12-14T23:00:00.200Z"}};
        f.files = {{"Vase0001.jpg", 12345678,
                    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 6000,
                    4000}};
        for (const char* t : {"move", "settle", "release", "announcement", "download", "finishing"})
            f.times.emplace_back(t, "2026-12-14T23:00:00.000Z");
        f.check = {true, 4.5, 113.2, 0.012, {}};
        r.frames.push_back(f);
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "korva-bench-Vase.run.json";
    const auto way = static_cast<RecordWay>(state.range(0));
    camera::rec::RecordWriter writer;
    (void)writer.Pieces(r);
    std::string error;
    for (auto _ : state) {
        ++r.movesSent;
        r.frames.back().check.luminance += 0.5;
        bool ok = true;
        switch (way) {
            case kJsonWhole:
                benchmark::DoNotOptimize(camera::rec::RecordJson(r));
                break;
            case kJsonKept:
                benchmark::DoNotOptimize(writer.Pieces(r).data());
                break;
            case kWriteWhole:
                ok = camera::rec::WriteRecord(path, r, &error);
                break;
            case kWriteKept:
                ok = writer.Write(path, r, &error);
                break;
            case kWriteKeptUnflushed:
                ok = core::WriteFileAtomically(path, writer.Pieces(r), &error,
                                               core::Durability::Scratch);
                break;
        }
        if (!ok) state.SkipWithError(error.c_str());
    }
    std::filesystem::remove(path);
    std::filesystem::remove(core::ScratchSpare(path));
}
BENCHMARK(BM_RunRecordWrite)
    ->ArgName("way")
    ->DenseRange(kJsonWhole, kWriteKeptUnflushed)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::imaging::bench
