// Moving the camera's picture between the window layer and the pixel layout:
// saving it as a scratch BMP file and drawing a pixel array onto a picture box.

#include <benchmark/benchmark.h>

#include <QImage>

#include "camera_picture.h"
#include "imaging/bmp_file.h"
#include "imaging/top_down.h"
#include "ui/widgets/fast_drawing.h"
#include "ui/widgets/picture_box.h"

namespace korva::imaging::bench {
namespace {

// The picture as a picture box holds it.
const QImage& CameraImage() {
    static const QImage image = [] {
        const PixelArray& p = CameraPicture();
        QImage i(p.Width(), p.Height(), QImage::Format_RGBX8888);
        StretchToTopDown(p, i.bits(), i.width(), i.height(), i.bytesPerLine(), RgbLayout::Rgba8888);
        return i;
    }();
    return image;
}

// SavePicture whole: building the file in memory and storing it through a
// temporary file and a rename. Arguments: the folder (0 the temporary folder on
// disk, 1 /dev/shm, no disk) and the durability (0 scratch, as the program
// saves its previous picture; 1 flushed to the disk first).
void BM_SavePictureBmp(benchmark::State& state) {
    const QImage& image = CameraImage();
    const std::filesystem::path file = FileFolder(state.range(0)) / "Dump2.bmp";
    const core::Durability durability =
        state.range(1) == 0 ? core::Durability::Scratch : core::Durability::Flushed;
    std::string error;
    SavePicture(image, file, &error, durability);
    for (auto _ : state) {
        if (!SavePicture(image, file, &error, durability)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_SavePictureBmp)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

// Only the building of the BMP file in memory.
void BM_BmpFileBytes(benchmark::State& state) {
    const QImage& image = CameraImage();
    std::string error;
    BmpFileBytes(image, &error);
    for (auto _ : state) {
        const std::string_view bytes = BmpFileBytes(image, &error);
        if (bytes.empty()) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BmpFileBytes)->Unit(benchmark::kMillisecond);

// A pixel array drawn onto a box of its own size, as the hot-spot painter does.
void BM_SetImageData2D(benchmark::State& state) {
    const PixelArray& picture = CameraPicture();
    ui::PictureBox box(nullptr, "picBench", false);
    box.resize(picture.Width(), picture.Height());
    ui::FastDrawing drawing;
    drawing.SetImageData2D(box, picture.Width(), picture.Height(), picture);
    for (auto _ : state) {
        drawing.SetImageData2D(box, picture.Width(), picture.Height(), picture);
        benchmark::DoNotOptimize(box.Picture().constBits());
    }
}
BENCHMARK(BM_SetImageData2D)->Unit(benchmark::kMillisecond);

// A picture box's picture taken into the pixel layout, as the histogram
// counts it and the scratch bitmap is written from it.
void BM_FillFromTopDown(benchmark::State& state) {
    const QImage& image = CameraImage();
    PixelArray pixels;
    for (auto _ : state) {
        if (!FillFromTopDown(pixels, image.constBits(), image.width(), image.height(),
                             image.bytesPerLine(), RgbLayout::Rgba8888))
            state.SkipWithError("no memory");
        benchmark::DoNotOptimize(pixels.DIBSectionBitsPtr());
    }
}
BENCHMARK(BM_FillFromTopDown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva::imaging::bench
