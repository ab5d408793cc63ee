/*
 * Stores one block of picture bytes in a scratch file beside its target and renames that over the
 * target once all of it has been written. Each failure on the way returns the frame with `written`
 * still false.
 */
#include "camera/live_frames.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/atomic_file.h"

namespace korva::camera {

LiveViewFrame WriteLiveViewFrame(const std::string& folder, std::uint64_t& frames, const void* data,
                                 std::size_t size) {
    LiveViewFrame frame;
    // The count moves on even for an empty or failed frame, so the next call takes the other of
    // the two names.
    frame.path =
        std::filesystem::path(folder) / ("LiveView" + std::to_string(frames++ % 2) + ".jpg");
    if (size == 0) return frame;
    const std::filesystem::path part = frame.path.string() + ".part";
    // Opened as scratch files are: a link planted at the name is not written through.
    const int fd = core::OpenScratchFile(part);
    if (fd < 0) return frame;
    bool written = ::ftruncate(fd, 0) == 0;
    const char* p = static_cast<const char*>(data);
    for (std::size_t left = size; written && left > 0;) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // close stands first in the test so that the descriptor is released after a failed write too.
    if (::close(fd) != 0 || !written) return frame;
    std::error_code ec;
    std::filesystem::rename(part, frame.path, ec);
    frame.written = !ec;
    return frame;
}

}  // namespace korva::camera
