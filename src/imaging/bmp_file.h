#pragma once

// Pictures saved as BMP files: the scratch pictures the image windows pass
// between each other ("Dump2.bmp", "Dump3.bmp", "Dump4.bmp").

#include <QImage>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "core/atomic_file.h"
#include "imaging/pixel_array.h"

namespace korva::imaging {

// Writes `picture` as an uncompressed 24-bit bottom-up BMP. The file is written
// to a temporary file in the same folder and renamed over `path`, so a failed
// save leaves the old file whole. False with a reason when there is no picture
// or the file cannot be written.
// The BMP file SavePicture writes, built in a buffer that each thread keeps for
// the next picture (valid until this thread's next save). Empty, with a reason,
// when there is no picture or it is too large for a BMP file.
std::string_view BmpFileBytes(const QImage& picture, std::string* error);

// Writes the picture as a BMP file; a scratch picture need not wait for the disk.
bool SavePicture(const QImage& picture, const std::filesystem::path& path, std::string* error,
                 core::Durability durability = core::Durability::Flushed);
// The same file from a picture already in the pixel layout, whose bytes are
// the file's pixels as they stand (no conversion). Its pad bytes must be zero,
// as every array the program fills has them, for the file to equal the one
// the QImage form writes of the same picture.
bool SavePicture(const PixelArray& pixels, const std::filesystem::path& path, std::string* error,
                 core::Durability durability = core::Durability::Flushed);
// That file written as the spare of the scratch file `path`, to be put in its
// place later (see WriteScratchSpare).
bool SavePictureAsSpare(const PixelArray& pixels, const std::filesystem::path& path,
                        std::string* error);

// A BMP file of the kind SavePicture writes (uncompressed, 24 bits a pixel,
// bottom-up or top-down), read straight into a Format_RGBX8888 picture, a line
// at a time, without Qt's reader: a scratch picture of a 150 MP camera picture
// is 450 MB, far past the allocation limit that reader may be held to. Null
// when the file is not of that kind or cannot be read whole (Qt's reader may
// still take it), or when the picture is larger than the program takes, in
// which case `refusal` is set to the reason (PictureSizeRefusal).
QImage ReadBmpPicture(const std::filesystem::path& path, std::string* refusal = nullptr);

// One scratch picture saved (as SavePicture from the pixel layout) on a thread
// of its own while the caller goes on: a window thread that encodes the same
// pixels next leaves its second core to the write. The caller keeps the
// pixels unchanged and alive until Finish() has returned, and leaves the
// file alone meanwhile. Not for use from more than one thread.
class BehindWriter {
  public:
    BehindWriter() = default;
    ~BehindWriter();  // finishes the write first
    BehindWriter(const BehindWriter&) = delete;
    BehindWriter& operator=(const BehindWriter&) = delete;

    // Starts writing `pixels` to `path` as a scratch file, and then, when
    // `spareOf` names one, as the spare of that scratch file (see
    // SavePictureAsSpare); a write still going is finished first (its outcome
    // is kept for Finish).
    void Start(const PixelArray& pixels, std::filesystem::path path,
               std::filesystem::path spareOf = {});
    // Waits for the writes started since the last Finish. False, with the
    // first failure's reason (which names its file), when one was not written;
    // true when all were or none was started.
    bool Finish(std::string* error);
    // Waits for the write still going, keeping its outcome for Finish: before
    // the pixels change.
    void Wait() { join(); }
    // A write started and not yet waited for.
    bool Pending() const { return worker_.joinable(); }
    // After Wait or Finish: the last write's spare was written.
    bool Prepared() const { return !Pending() && prepared_; }

  private:
    void join();

    std::thread worker_;
    bool written_ = true;    // the write running
    bool prepared_ = false;  // its spare
    std::string why_;        // its reason when not written
    bool failed_ = false;    // an earlier write since the last Finish was not written
    std::string firstWhy_;
};

}  // namespace korva::imaging
