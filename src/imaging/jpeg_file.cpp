#include "imaging/jpeg_file.h"

#include <fcntl.h>  // AT_FDCWD
#include <sys/stat.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_comment.h"

namespace korva::imaging {

namespace {

// Files read and written on one thread share these buffers: a camera file is
// several megabytes, and fresh memory for each picture costs more than reading it.
std::vector<std::uint8_t>& FileBytes() {
    thread_local std::vector<std::uint8_t> bytes;
    return bytes;
}
std::vector<std::uint8_t>& EncodedBytes() {
    thread_local std::vector<std::uint8_t> bytes;
    return bytes;
}

JpegResult ReadBytes(const std::filesystem::path& file, std::span<const std::uint8_t>& contents) {
    std::string error;
    if (!core::ReadWholeFileInto(file, FileBytes(), &contents, &error))
        return {JpegStep::ReadFile, error};
    return {};
}

}  // namespace

void KeepFileBuffersFor(std::size_t bytes) {
    for (std::vector<std::uint8_t>* b : {&FileBytes(), &EncodedBytes()}) {
        if (b->capacity() >= bytes) continue;
        b->resize(bytes);  // written, so its pages are in
        b->clear();
    }
}

JpegResult ReadJpegInfo(const std::filesystem::path& file, JpegInfo& info) {
    std::span<const std::uint8_t> bytes;
    if (JpegResult read = ReadBytes(file, bytes); !read) return read;
    return ReadJpegInfo(bytes, info);
}

JpegResult ReadJpegFile(PixelArray& dib, const std::filesystem::path& file, std::int32_t readMode) {
    std::span<const std::uint8_t> bytes;
    if (JpegResult read = ReadBytes(file, bytes); !read) return read;
    return DecodeJpeg(bytes, readMode, dib);
}

namespace {
// Stores an encoded picture at `file` in place of what was there.
JpegResult StoreJpeg(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file) {
    struct stat old {};
    const bool hadOld = ::stat(file.c_str(), &old) == 0;
    std::string error;
    if (!core::WriteFileAtomically(
            file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &error))
        return {JpegStep::WriteFile, error};
    // A rewritten picture (new quality, fewer pixels) keeps the times of the shot
    // it replaces. The picture itself is safely stored by now, so a failure here
    // costs only the times and is not reported.
    if (hadOld) {
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    return {};
}
}  // namespace

JpegResult WriteJpegFile(const PixelArray& dib, const std::filesystem::path& file,
                         std::int32_t quality, std::int32_t divisor, std::string_view comment) {
    std::vector<std::uint8_t>& bytes = EncodedBytes();
    if (JpegResult encoded = EncodeJpeg(dib, quality, divisor, bytes, comment); !encoded)
        return encoded;
    return StoreJpeg(bytes, file);
}

JpegResult WriteJpegFile(const PixelArray& dib, const std::filesystem::path& file,
                         std::int32_t quality, std::int32_t divisor, std::string_view comment,
                         JpegReadBack& back, std::int32_t readMode, std::int32_t reducedQuality) {
    std::vector<std::uint8_t>& bytes = EncodedBytes();
    if (JpegResult encoded =
            back.Encode(dib, quality, divisor, bytes, comment, readMode, reducedQuality);
        !encoded)
        return encoded;
    return StoreJpeg(bytes, file);
}

JpegResult StoreJpegFile(const std::vector<std::uint8_t>& bytes,
                         const std::filesystem::path& file) {
    return StoreJpeg(bytes, file);
}

JpegResult ReadJpegComment(const std::filesystem::path& file, std::optional<std::string>& comment) {
    // Only the header segments are read: the comment sits in front of the
    // image data, and a picture rewritten at quality 100 is tens of megabytes.
    std::size_t count = std::size_t{64} << 10;
    for (;;) {
        std::span<const std::uint8_t> bytes;
        bool whole = false;
        std::string error;
        if (!core::ReadFileStartInto(file, count, FileBytes(), &bytes, &whole, &error))
            return {JpegStep::ReadFile, error};
        const std::size_t wants = JpegHeaderWants(bytes);
        if (whole || wants == 0) {
            comment = FindJpegComment(bytes);
            return {};
        }
        count = std::max(wants, count * 2);
    }
}

}  // namespace korva::imaging
