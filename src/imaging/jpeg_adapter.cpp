/*
 * Joins the JPEG file calls to cDIBSection and to message boxes. A read fills the section's pixel
 * array and turns a failed step into a message; writes show nothing and return their result. Each
 * write goes through WriteKeepingNote, which fetches the old file's comment and times before the
 * new file is stored, because storing replaces both.
 */
#include "imaging/jpeg_adapter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include "core/dialogs.h"
#include "imaging/jpeg_file.h"

namespace korva::imaging {

bool ReadJpegFile(core::Dialogs& dialogs, cDIBSection& dib, const std::string& fileName,
                  std::int32_t readMode) {
    const JpegResult read = ReadJpegFile(dib.Pixels(), fileName, readMode);
    if (read) {
        dib.SyncHeader();
        return true;
    }
    // A picture over the size limit fails at Decode, so it gets the second message although its
    // header was readable.
    const bool header =
        read.failedStep == JpegStep::ReadFile || read.failedStep == JpegStep::Header;
    dialogs.MsgBox(header ? "Failed to read JPG" : "Cannot read Image Data from file.",
                   core::MsgButtons::OK, core::MsgIcon::Exclamation);
    return false;
}

namespace {
// A picture rewritten in place keeps the note it carried (the camera's record
// of how it was taken) and its times; a new file has neither. `write` stores
// the picture with the note it is given.
template <typename Write>
JpegResult WriteKeepingNote(const std::string& fileName, Write write) {
    struct stat before {};
    const bool existed = ::stat(fileName.c_str(), &before) == 0;
    std::optional<std::string> comment;
    // An unreadable note counts as none, so it never stops the write; the empty string then adds
    // no comment segment.
    if (!existed || !ReadJpegComment(fileName, comment)) comment.reset();
    const JpegResult written = write(comment.value_or(""));
    if (written && existed) {
        // Reading the note touched the old file's access time.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, fileName.c_str(), times, 0);
    }
    return written;
}
}  // namespace

JpegResult WriteJpegPixels(const PixelArray& pixels, const std::string& fileName,
                           std::int32_t quality, std::int32_t divisor) {
    return WriteKeepingNote(fileName, [&](const std::string& comment) {
        return WriteJpegFile(pixels, fileName, quality, divisor, comment);
    });
}

JpegResult WriteJpegPixels(const PixelArray& pixels, const std::string& fileName,
                           std::int32_t quality, std::int32_t divisor, JpegReadBack& back,
                           std::int32_t readMode, std::int32_t reducedQuality) {
    return WriteKeepingNote(fileName, [&](const std::string& comment) {
        return WriteJpegFile(pixels, fileName, quality, divisor, comment, back, readMode,
                             reducedQuality);
    });
}

JpegResult WriteJpegFile(const cDIBSection& dib, const std::string& fileName, std::int32_t quality,
                         std::int32_t divisor) {
    return WriteJpegPixels(dib.Pixels(), fileName, quality, divisor);
}

JpegResult WriteJpegFile(const cDIBSection& dib, const std::string& fileName, std::int32_t quality,
                         std::int32_t divisor, JpegReadBack& back, std::int32_t readMode,
                         std::int32_t reducedQuality) {
    return WriteJpegPixels(dib.Pixels(), fileName, quality, divisor, back, readMode,
                           reducedQuality);
}

JpegResult WriteJpegFile(const cDIBSection& dib, const std::string& fileName, std::int32_t quality,
                         std::int32_t divisor, const JpegReadBack& made) {
    return WriteKeepingNote(fileName, [&](const std::string& comment) {
        // The note is part of the encoded bytes, so it must match along with quality and divisor;
        // null means encoding afresh.
        if (const std::vector<std::uint8_t>* bytes = made.ReducedFile(quality, divisor, comment))
            return StoreJpegFile(*bytes, fileName);
        // Passing the pixels instead of `dib` avoids the overload above, which would fetch the
        // note and restore the times a second time.
        return WriteJpegFile(dib.Pixels(), fileName, quality, divisor, comment);
    });
}

std::optional<FileStamp> StampOf(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return std::nullopt;
    // The change time is used because WriteKeepingNote puts the modification time back: a rewrite
    // to the same size would look untouched by that, while setting the times itself moves the
    // change time.
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_ctim};
}

}  // namespace korva::imaging
