#include "imaging/jpeg_adapter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include "core/dialogs.h"
#include "imaging/jpeg_file.h"

namespace korva::imaging {

bool ReadJpegFile(Dialogs& dialogs, cDIBSection& dib, const std::string& fileName,
                  std::int32_t readMode) {
    const JpegResult read = ReadJpegFile(dib.Pixels(), fileName, readMode);
    if (read) {
        dib.SyncHeader();
        return true;
    }
    const bool header =
        read.failedStep == JpegStep::ReadFile || read.failedStep == JpegStep::Header;
    dialogs.MsgBox(header ? "Failed to read JPG" : "Cannot read Image Data from file.",
                   MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

JpegResult WriteJpegFile(const cDIBSection& dib, const std::string& fileName, std::int32_t quality,
                         std::int32_t divisor) {
    // A picture rewritten in place keeps the note it carried (the camera's
    // record of how it was taken) and its times; a new file has neither.
    struct stat before {};
    const bool existed = ::stat(fileName.c_str(), &before) == 0;
    std::optional<std::string> comment;
    if (!existed || !ReadJpegComment(fileName, comment)) comment.reset();
    const JpegResult written =
        WriteJpegFile(dib.Pixels(), fileName, quality, divisor, comment.value_or(""));
    if (written && existed) {
        // Reading the note touched the old file's access time.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, fileName.c_str(), times, 0);
    }
    return written;
}

}  // namespace korva::imaging
