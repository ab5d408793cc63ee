/*
 * Creates the benchmarks' folders and the camera JPEG on first use and holds their paths in
 * function-local statics, so each is made at most once per process and the folders are removed at
 * exit.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "camera_picture.h"

namespace korva::imaging::bench {

namespace {
struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::filesystem::path& parent) {
        std::string name = (parent / "korva-bench.XXXXXX").string();
        // mkdtemp replaces the six X's in place, so name holds the real path afterwards.
        if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make " + name);
        path = name;
    }
    ~Folder() {
        // With an error_code, a failed removal is dropped instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

const std::filesystem::path& BenchFolder() {
    static const Folder folder(std::filesystem::temp_directory_path());
    return folder.path;
}

const std::filesystem::path& FileFolder(std::int64_t where) {
    if (where == 0 || !std::filesystem::is_directory("/dev/shm")) return BenchFolder();
    static const Folder folder("/dev/shm");
    return folder.path;
}

const std::filesystem::path& CameraJpegFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path f = BenchFolder() / "camera.jpg";
        const std::vector<std::uint8_t>& jpeg = CameraJpeg();
        std::ofstream(f, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
        return f;
    }();
    return file;
}

}  // namespace korva::imaging::bench
