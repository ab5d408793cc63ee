#include "camera/live_frames.h"

#include <fstream>
#include <system_error>

namespace korva::cam {

LiveViewFrame WriteLiveViewFrame(const std::string& folder, std::uint64_t& frames, const void* data,
                                 std::size_t size) {
    LiveViewFrame frame;
    frame.path =
        std::filesystem::path(folder) / ("LiveView" + std::to_string(frames++ % 2) + ".jpg");
    if (size == 0) return frame;
    const std::filesystem::path part = frame.path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return frame;
    }
    std::error_code ec;
    std::filesystem::rename(part, frame.path, ec);
    frame.written = !ec;
    return frame;
}

}  // namespace korva::cam
