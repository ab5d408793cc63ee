#pragma once

// The current shot's pictures, in one place: the shown picture converted into
// the pixel layout (decoded pixels), the hot spots painted into those pixels,
// the scratch bitmaps written from them behind the caller, and the path the
// shot's picture was stored under. The histogram window counts these pixels,
// the hot-spot painting paints them, the JPEG worker encodes them and the
// download writes the analysis window's scratch file from them: each asks
// here, so no window reaches into another for them.
//
// The pixels are converted once per picture and kept (grow-only memory, sized
// ahead by KeepFor), keyed by the QImage's cacheKey: a box is offered the
// painted pixels only while it shows exactly the picture painted from them.
// A write behind reads them on a thread of its own; every call here that
// changes them waits for it first, so a file is always the picture it was
// started with. The stored path is the one the download stored the shot's
// picture under; empty when this shot's picture was not stored.
//
// Everything here runs on the window thread, except the writer's own thread.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "imaging/bmp_file.h"
#include "imaging/colour.h"
#include "imaging/pixel_array.h"
#include "ui/widgets/fast_drawing.h"

namespace korva::ui {

class PictureBox;

class ShotPictures {
  public:
    // The box's picture (as loaded, not drawings on it) in the pixel layout;
    // an empty array for a box without one. Converted only when the pixels do
    // not already hold that very picture.
    const imaging::PixelArray& PixelsOf(const PictureBox& box);
    // `picture` in the pixel layout, pad bytes zero, converted here once and
    // kept, so a box showing this same picture next is not converted again.
    // Null for a picture not in Format_RGBX8888 (the format boxes hold) or one
    // too large to convert.
    const imaging::PixelArray* PixelsOf(const QImage& picture);

    // Paints every pixel of srcPic's picture whose exposure luminance is at
    // least tExpose in cColor, in the kept pixels, and writes the result onto
    // dstPic (which may be the same box; with its AutoRedraw the result becomes
    // its picture, and the painted pixels are then offered for it).
    void PaintHotSpots(const PictureBox& srcPic, PictureBox& dstPic, std::int32_t tExpose,
                       imaging::Rgb cColor);
    // The kept pixels when `box` shows exactly the picture PaintHotSpots last
    // made of them (unscaled); otherwise null.
    const imaging::PixelArray* PaintedPixels(const PictureBox& box) const;

    // Starts writing the painted pixels to `path` as a scratch bitmap on a
    // thread of its own (imaging::BehindWriter), when `box` shows them; false,
    // starting nothing, when it does not. Until FinishWriting the pixels may
    // be read (an encoder may take them) but not changed. With `spareOf`, the
    // same pixels are then also written as that scratch file's spare, to be
    // put in its place by PutPreparedInPlace.
    bool WritePaintedBehind(const PictureBox& box, const std::filesystem::path& path,
                            const std::filesystem::path& spareOf = {});
    // Puts the spare written for `target` in its place, when `box` still shows
    // the very pixels it was written from: true when `target` now holds them;
    // false, changing nothing, otherwise. Either way it is not offered again,
    // as any other write of `target` overwrites it.
    bool PutPreparedInPlace(const PictureBox& box, const std::filesystem::path& target);
    // Waits for the write behind: false, with the reason, when it was not
    // written.
    bool FinishWriting(std::string* error) { return writer_.Finish(error); }
    // Waits for the write behind, its outcome kept for FinishWriting.
    void WaitForWriting() { writer_.Wait(); }

    // The picture of this shot went to `path` (a JPEG the finishing works on).
    void Stored(const std::string& path) { stored_ = path; }
    // A new shot: nothing stored for it yet.
    void NewShot() { stored_.clear(); }
    const std::string& StoredPath() const { return stored_; }

    // Sizes the kept pixels for width × height pictures and brings their
    // memory in, so the first shot converts into memory already touched. The
    // pixels then hold a black picture of that size, no shot's (nothing is
    // offered as painted), returned for whoever readies other buffers with
    // it; null when they were already that large (grows only).
    // Each of `scratchFiles` (scratch bitmaps the finishing will write) and
    // its spare are written with that black picture, when missing, so the
    // first two shots write them in place as every later shot does: a file's
    // first write of fresh file space costs many times an overwrite. A file
    // that cannot be written is left to the shot's own write to report.
    const imaging::PixelArray* KeepFor(int width, int height,
                                       std::span<const std::filesystem::path> scratchFiles = {});

  private:
    FastDrawing fastDrawing_;
    // Grow-only, so a picture of the same size reuses its memory.
    imaging::PixelArray data_;
    // QImage::cacheKey of the picture data_ holds unchanged (a picture's key
    // changes with any change to it); 0 when data_ holds none, as after painting.
    std::int64_t readKey_ = 0;
    // The key of the picture PaintHotSpots made of data_ on its box.
    std::int64_t paintedKey_ = 0;
    // Writes data_ behind the caller; after data_, so it is finished before
    // data_ goes.
    imaging::BehindWriter writer_;
    // The scratch file whose spare the last write behind made, and the key of
    // the painted picture it holds.
    std::filesystem::path preparedFor_;
    std::int64_t preparedKey_ = 0;
    std::string stored_;
    // The largest size KeepFor readied the pixels for.
    QSize kept_;
};

}  // namespace korva::ui
