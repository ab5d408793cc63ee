#pragma once

// JPEG files to and from a cDIBSection, with the program's messages for a
// failed read. Reduced reads fill the top-left part of a section of the file's
// full size; reduced writes take the top-left part (see jpeg_codec.h).

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "imaging/dib_section.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_read_back.h"

namespace korva::core {
class Dialogs;
}

namespace korva::imaging {

// Reads `fileName` into `dib` at the scale of `readMode` (2 whole, 14 one half,
// 16 one quarter, 18 one eighth). A file whose header cannot be read is
// reported as "Failed to read JPG", one whose image data cannot be decoded as
// "Cannot read Image Data from file."; either way the result is false and `dib`
// keeps what it held.
bool ReadJpegFile(core::Dialogs& dialogs, cDIBSection& dib, const std::string& fileName,
                  std::int32_t readMode);

// Writes the top-left (width / divisor) × (height / divisor) part of `dib` to
// `fileName` at `quality`. The old file, if any, is replaced only once the new
// one is stored and keeps its times and permissions; a failure says why.
JpegResult WriteJpegFile(const cDIBSection& dib, const std::string& fileName, std::int32_t quality,
                         std::int32_t divisor);
// The same file, read back at `readMode` by `back` while it is encoded; with
// `reducedQuality`, `back` also makes the reduction's file (see JpegReadBack).
JpegResult WriteJpegFile(const cDIBSection& dib, const std::string& fileName, std::int32_t quality,
                         std::int32_t divisor, JpegReadBack& back, std::int32_t readMode,
                         std::int32_t reducedQuality);
// The two above for pixels held elsewhere than in a cDIBSection: the same
// file, note and times.
JpegResult WriteJpegPixels(const PixelArray& pixels, const std::string& fileName,
                           std::int32_t quality, std::int32_t divisor);
JpegResult WriteJpegPixels(const PixelArray& pixels, const std::string& fileName,
                           std::int32_t quality, std::int32_t divisor, JpegReadBack& back,
                           std::int32_t readMode, std::int32_t reducedQuality);
// The first WriteJpegFile for a `dib` that is still the picture `made` read
// back: the file `made` encoded alongside is stored when it is the one these
// arguments and the file's note ask for, and otherwise the picture is encoded.
JpegResult WriteJpegFile(const cDIBSection& dib, const std::string& fileName, std::int32_t quality,
                         std::int32_t divisor, const JpegReadBack& made);

// Which file a name leads to, and its state: two equal stamps of one name
// mean that nothing replaced or changed the file in between (a replacement is
// a new file; a change moves its change time).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};

    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
    }
};
// Nothing when the name leads to no file.
std::optional<FileStamp> StampOf(const std::string& fileName);

}  // namespace korva::imaging
