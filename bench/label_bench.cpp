// Reading a product's label in a 24 MP picture, on one core: the simulated
// studio's card in front of the product, the picture as the camera stores it
// (JPEG) and the main window holds it (RGBX8888). Goal: a label found in at
// most 300 ms. Each read is also given against F (timed_floor.h) of that
// JPEG, measured before the reads. Run as
//   taskset -c 0 build/bench/korva_label_bench
// A picture without a label costs more (both reads run); it is timed too.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/studio_scene.h"
#include "imaging/jpeg_codec.h"
#include "imaging/labels/label_card.h"
#include "imaging/labels/label_reader.h"
#include "imaging/shown_picture.h"
#include "timed_floor.h"

namespace korva::imaging {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;
const char* const kLabel = "VASE-0042";

std::vector<std::uint8_t> StudioJpeg(bool card) {
    PixelArray picture;
    if (!camera::RenderStudio(picture, kWidth, kHeight, 30, {})) std::abort();
    std::string error;
    if (card && !labels::DrawLabelCard(picture, kLabel, &error)) std::abort();
    std::vector<std::uint8_t> jpeg;
    if (!EncodeJpeg(picture, 90, 1, jpeg, "")) std::abort();
    return jpeg;
}

QImage StudioPicture(bool card) {
    return DecodeJpegForViews(StudioJpeg(card));
}

// F of the picture with the card, in ms; the reads' figures are given against it.
double FloorMs() {
    static const double f = bench::FloorOf(StudioJpeg(true)).wallMs;
    return f;
}

// The time of each read, as a ratio to F, into the benchmark's counters.
void PerF(benchmark::State& state, double ms) {
    if (state.iterations() > 0 && FloorMs() > 0)
        state.counters["x_F"] = ms / static_cast<double>(state.iterations()) / FloorMs();
}

labels::LabelPicture ViewOf(const QImage& image) {
    labels::LabelPicture view;
    view.pixels = image.constBits();
    view.width = image.width();
    view.height = image.height();
    view.bytesPerLine = static_cast<int>(image.bytesPerLine());
    return view;
}

// Times label reads of `picture`, each checked: a read that found nothing
// where the card is would be a fast one, and one that found a label where
// there is none a wrong one; neither counts.
void TimeReads(benchmark::State& state, const QImage& picture, bool hasLabel) {
    const labels::LabelPicture view = ViewOf(picture);
    FloorMs();
    double ms = 0;
    for (auto _ : state) {
        const auto t = bench::Steady::now();
        const labels::LabelRead r = labels::ReadLabel(view);
        ms += bench::msSince(t);
        if (hasLabel && (!r.found || r.text != kLabel)) {
            state.SkipWithError("the label was not read");
            return;
        }
        if (!hasLabel && r.found) {
            state.SkipWithError("a label was read where there is none");
            return;
        }
        benchmark::DoNotOptimize(r);
    }
    PerF(state, ms);
}

void BM_LabelFound(benchmark::State& state) {
    static const QImage picture = StudioPicture(true);
    TimeReads(state, picture, true);
}
BENCHMARK(BM_LabelFound)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NoLabel(benchmark::State& state) {
    static const QImage picture = StudioPicture(false);
    TimeReads(state, picture, false);
}
BENCHMARK(BM_NoLabel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace korva::imaging

BENCHMARK_MAIN();
