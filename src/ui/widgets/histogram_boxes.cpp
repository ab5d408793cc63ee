#include "ui/widgets/histogram_boxes.h"

#include "imaging/top_down.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {

namespace {
imaging::BoxSize ScaleSize(const PictureBox& box) {
    return {box.ScaleWidth(), box.ScaleHeight()};
}
}  // namespace

void DrawSegments(PictureBox& box, const std::vector<imaging::Segment>& segments) {
    for (const imaging::Segment& s : segments) box.Line(s.x1, s.y1, s.x2, s.y2, s.color);
}

void HistogramBoxes::Reset() {
    writer_.Wait();
    engine_ = imaging::cHistogram();
    fastDrawing_ = FastDrawing();
    data_ = imaging::PixelArray();
    readKey_ = 0;
    paintedKey_ = 0;
    preparedFor_.clear();
}

void HistogramBoxes::readPixels(const PictureBox& source) {
    const std::int64_t key = source.HasPicture() ? source.Picture().cacheKey() : 0;
    if (key == 0 || key != readKey_) {
        writer_.Wait();
        fastDrawing_.GetImageData2D(source, data_);
        // data_ no longer holds the painted picture.
        paintedKey_ = 0;
    }
    readKey_ = key;
}

const imaging::PixelArray* HistogramBoxes::PixelsOf(const QImage& picture) {
    if (picture.isNull() || picture.format() != QImage::Format_RGBX8888) return nullptr;
    const std::int64_t key = picture.cacheKey();
    if (key != readKey_) {
        writer_.Wait();
        readKey_ = 0;
        paintedKey_ = 0;
        if (!imaging::FillFromTopDown(data_, picture.constBits(), picture.width(), picture.height(),
                                      picture.bytesPerLine(), imaging::RgbLayout::Rgba8888))
            return nullptr;
        readKey_ = key;
    }
    return &data_;
}

void HistogramBoxes::GenerateHistogram(const PictureBox& source) {
    readPixels(source);
    engine_.GenerateHistogram(data_);
}

void HistogramBoxes::DrawHistogram(PictureBox& chart, PictureBox& gradient, std::int32_t kind,
                                   std::int32_t method, bool overlay) const {
    const imaging::HistogramDrawing drawing =
        engine_.DrawHistogram(ScaleSize(chart), ScaleSize(gradient), kind, method, overlay);
    if (drawing.clearChart) chart.Cls();
    DrawSegments(gradient, drawing.gradient);
    DrawSegments(chart, drawing.chart);
}

void HistogramBoxes::DrawGradient(PictureBox& target, imaging::Rgb Color1, imaging::Rgb Color2) {
    DrawSegments(target, imaging::cHistogram::DrawGradient(ScaleSize(target), Color1, Color2));
}

void HistogramBoxes::markOverExposure(const PictureBox& srcPic, PictureBox& dstPic,
                                      std::int32_t tExpose, imaging::Rgb cColor) {
    readPixels(srcPic);
    writer_.Wait();
    imaging::cHistogram::markOverExposure(data_, tExpose, cColor);
    readKey_ = 0;
    fastDrawing_.SetImageData2D(dstPic, data_.Width(), data_.Height(), data_, &paintedKey_);
}

const imaging::PixelArray* HistogramBoxes::PaintedPixels(const PictureBox& box) const {
    return paintedKey_ != 0 && box.HasPicture() && box.Picture().cacheKey() == paintedKey_
               ? &data_
               : nullptr;
}

bool HistogramBoxes::WritePaintedBehind(const PictureBox& box, const std::filesystem::path& path,
                                        const std::filesystem::path& spareOf) {
    if (!PaintedPixels(box)) return false;
    writer_.Start(data_, path, spareOf);
    preparedFor_ = spareOf;
    preparedKey_ = paintedKey_;
    return true;
}

bool HistogramBoxes::PutPreparedInPlace(const PictureBox& box,
                                        const std::filesystem::path& target) {
    const bool same = !preparedFor_.empty() && preparedFor_ == target && PaintedPixels(box) &&
                      preparedKey_ == paintedKey_;
    preparedFor_.clear();
    if (!same) return false;
    writer_.Wait();
    return writer_.Prepared() && core::PutScratchSpareInPlace(target, nullptr);
}

std::int64_t HistogramBoxes::getTotalPixels(const PictureBox& SrcPictureBox) const {
    return static_cast<std::int64_t>(fastDrawing_.GetImageWidth(SrcPictureBox)) *
           fastDrawing_.GetImageHeight(SrcPictureBox);
}

}  // namespace korva::ui
