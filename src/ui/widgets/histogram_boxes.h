#pragma once

// The histogram engine on picture boxes: counts a box's picture, draws the
// chart and its gradient bar into boxes. This is what the histogram windows
// call; the counting and geometry are cHistogram's. The pixels counted are the
// current shot's, asked of their owner (ui/shot_pictures.h), which converts a
// picture once for the count, the hot spots, the rewrite and the scratch files.

#include <cstdint>
#include <vector>

#include "imaging/colour.h"
#include "imaging/drawing.h"
#include "imaging/histogram.h"
#include "ui/widgets/fast_drawing.h"

namespace korva::ui {

class PictureBox;
class ShotPictures;

// Draws segments onto a box's surface, in the box's scale units (pixel scale
// gives one unit per pixel, as the segments are made).
void DrawSegments(PictureBox& box, const std::vector<imaging::Segment>& segments);

class HistogramBoxes {
  public:
    // Counts the pixels `pictures` holds for each box it is given.
    explicit HistogramBoxes(ShotPictures& pictures) : pictures_(pictures) {}
    // Back to a new engine's counts (the shot's pixels are not the engine's:
    // they stay with their owner).
    void Reset();
    // Counts the picture of `source` (its loaded picture, not drawings on it).
    void GenerateHistogram(const PictureBox& source);
    // Chart of one kind with one method into `chart` (cleared first unless
    // `overlay`), and the gradient bar into `gradient`. The boxes' scale sizes
    // give the geometry.
    void DrawHistogram(PictureBox& chart, PictureBox& gradient, std::int32_t kind,
                       std::int32_t method, bool overlay) const;
    // Fills `target` with a left-to-right gradient from Color1 to Color2.
    static void DrawGradient(PictureBox& target, imaging::Rgb Color1, imaging::Rgb Color2);
    // Width × height of the box's picture.
    std::int64_t getTotalPixels(const PictureBox& SrcPictureBox) const;

    // Count table and highest counts of the last GenerateHistogram.
    const imaging::cHistogram& engine() const { return engine_; }

  private:
    ShotPictures& pictures_;
    imaging::cHistogram engine_;
    FastDrawing fastDrawing_;
};

}  // namespace korva::ui
