#include "imaging/jpeg_adapter.h"

#include <optional>

#include "imaging/jpeg_file.h"
#include "ui/dialogs.h"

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
    // record of how it was taken); a new file has none.
    std::optional<std::string> comment;
    if (!ReadJpegComment(fileName, comment)) comment.reset();
    return WriteJpegFile(dib.Pixels(), fileName, quality, divisor, comment.value_or(""));
}

}  // namespace korva::imaging
