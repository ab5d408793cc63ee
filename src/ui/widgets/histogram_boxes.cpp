/*
 * Joins the histogram engine to picture boxes: pixels and box sizes go in, and line segments come
 * back to be drawn with Line. DrawHistogram works from the counts engine_ holds, so
 * GenerateHistogram has to run first for a chart of the current picture.
 */
#include "ui/widgets/histogram_boxes.h"

#include "ui/shot_pictures.h"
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
    engine_ = imaging::cHistogram();
    fastDrawing_ = FastDrawing();
}

void HistogramBoxes::GenerateHistogram(const PictureBox& source) {
    engine_.GenerateHistogram(pictures_.PixelsOf(source));
}

void HistogramBoxes::DrawHistogram(PictureBox& chart, PictureBox& gradient, std::int32_t kind,
                                   std::int32_t method, bool overlay) const {
    const imaging::HistogramDrawing drawing =
        engine_.DrawHistogram(ScaleSize(chart), ScaleSize(gradient), kind, method, overlay);
    // Clearing has to come before the segments, as Cls would wipe them. The gradient box is drawn
    // over without being cleared.
    if (drawing.clearChart) chart.Cls();
    DrawSegments(gradient, drawing.gradient);
    DrawSegments(chart, drawing.chart);
}

void HistogramBoxes::DrawGradient(PictureBox& target, imaging::Rgb Color1, imaging::Rgb Color2) {
    DrawSegments(target, imaging::cHistogram::DrawGradient(ScaleSize(target), Color1, Color2));
}

std::int64_t HistogramBoxes::getTotalPixels(const PictureBox& SrcPictureBox) const {
    // Widened before multiplying: 50000 by 50000 pixels is 2,500,000,000, more than a signed
    // 32-bit integer holds.
    return static_cast<std::int64_t>(fastDrawing_.GetImageWidth(SrcPictureBox)) *
           fastDrawing_.GetImageHeight(SrcPictureBox);
}

}  // namespace korva::ui
