#pragma once

// The live-view pictures both camera backends write: LiveView0.jpg and
// LiveView1.jpg in turn, in the folder live view was started with, so the file
// a window is still reading is never the one being replaced. Each is written
// beside its name and renamed into place, so a reader never sees half a
// picture. Frames are replaced many times a second and are worth nothing after
// a power cut, so they are not flushed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace korva::camera {

struct LiveViewFrame {
    std::filesystem::path path;
    bool written = false;  // false: the old frame at `path` is left as it was
};

// Writes the next frame, counting `frames` on. An empty frame is not written.
LiveViewFrame WriteLiveViewFrame(const std::string& folder, std::uint64_t& frames, const void* data,
                                 std::size_t size);

}  // namespace korva::camera
