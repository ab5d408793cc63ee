#pragma once

// The histogram engine on picture boxes: counts a box's picture, draws the
// chart and its gradient bar into boxes, and paints a box's hot spots. This is
// what the histogram windows call; the counting and geometry are cHistogram's.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "imaging/bmp_file.h"
#include "imaging/colour.h"
#include "imaging/drawing.h"
#include "imaging/histogram.h"
#include "imaging/pixel_array.h"
#include "ui/widgets/fast_drawing.h"

namespace korva::ui {

class PictureBox;

// Draws segments onto a box's surface, in the box's scale units (pixel scale
// gives one unit per pixel, as the segments are made).
void DrawSegments(PictureBox& box, const std::vector<imaging::Segment>& segments);

class HistogramBoxes {
  public:
    // Back to a new engine's state, its pixel memory let go (a write still
    // going is waited for; its outcome stays for FinishWriting).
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
    // Paints every pixel of srcPic's picture whose exposure luminance is at
    // least tExpose in cColor and writes the result onto dstPic (which may be
    // the same box; with its AutoRedraw the result becomes its picture).
    void markOverExposure(const PictureBox& srcPic, PictureBox& dstPic, std::int32_t tExpose,
                          imaging::Rgb cColor);
    // Width × height of the box's picture.
    std::int64_t getTotalPixels(const PictureBox& SrcPictureBox) const;

    // Count table and highest counts of the last GenerateHistogram.
    const imaging::cHistogram& engine() const { return engine_; }

    // The box's picture in the pixel layout when it is still exactly the one
    // markOverExposure last wrote onto it (unscaled); otherwise null.
    const imaging::PixelArray* PaintedPixels(const PictureBox& box) const;
    // `picture` in the pixel layout, pad bytes zero: converted here once and
    // kept, so the count of a box showing this same picture next does not
    // convert it again. Null for a picture not in Format_RGBX8888 (the format
    // boxes hold) or one too large to convert.
    const imaging::PixelArray* PixelsOf(const QImage& picture);

    // Starts writing the painted pixels to `path` as a scratch bitmap on a
    // thread of its own (see BehindWriter), when `box` shows them as they
    // are; false, starting nothing, when it does not. Until FinishWriting, the
    // pixels may be read (an encoder may take them) but not changed: every
    // call here that changes them waits for the write first.
    // With `spareOf`, the same pixels are then also written as that scratch
    // file's spare, to be put in its place by PutPreparedInPlace.
    bool WritePaintedBehind(const PictureBox& box, const std::filesystem::path& path,
                            const std::filesystem::path& spareOf = {});
    // Puts the spare written for `target` in its place, when `box` still
    // shows the very pixels it was written from: true when `target` now holds
    // them; false, changing nothing, otherwise. Either way the spare is not
    // offered again, as any other write of `target` overwrites it.
    bool PutPreparedInPlace(const PictureBox& box, const std::filesystem::path& target);
    // Waits for that write: false, with the reason, when it was not written.
    bool FinishWriting(std::string* error) { return writer_.Finish(error); }

  private:
    // The picture of `source` into data_, unless data_ already holds it as it
    // is: the picture just counted is the one painted next.
    void readPixels(const PictureBox& source);

    imaging::cHistogram engine_;
    FastDrawing fastDrawing_;
    // Kept between calls so a picture of the same size reuses its memory.
    imaging::PixelArray data_;
    // QImage::cacheKey of the picture data_ holds unchanged (a picture's key
    // changes with any change to it); 0 when data_ holds none, as after painting.
    std::int64_t readKey_ = 0;
    // The key of the picture markOverExposure made of data_ on its box.
    std::int64_t paintedKey_ = 0;
    // Writes data_ behind the caller; after data_, so it is finished before
    // data_ goes.
    imaging::BehindWriter writer_;
    // The scratch file whose spare the last write behind made, and the key of
    // the painted picture it holds.
    std::filesystem::path preparedFor_;
    std::int64_t preparedKey_ = 0;
};

}  // namespace korva::ui
