#pragma once

// JPEG files: the codec of jpeg_codec.h applied to files on disk. Writing
// replaces a file only once its successor is completely on disk (see
// WriteFileAtomically), so a failed write never costs the picture that was there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_read_back.h"
#include "imaging/pixel_array.h"

namespace korva::imaging {

JpegResult ReadJpegInfo(const std::filesystem::path& file, JpegInfo& info);

// Reads a JPEG file into `dib` at the scale of `readMode` (see DecodeJpeg).
JpegResult ReadJpegFile(PixelArray& dib, const std::filesystem::path& file, std::int32_t readMode);

// Writes the top-left (width / divisor) × (height / divisor) part of `dib` as a
// JPEG file (see EncodeJpeg). An existing file keeps its permissions and its
// access and modification times.
JpegResult WriteJpegFile(const PixelArray& dib, const std::filesystem::path& file,
                         std::int32_t quality, std::int32_t divisor, std::string_view comment = {});
// The same file, read back at `readMode` by `back` while it is encoded (and
// with `reducedQuality`, also encoded by `back` as a reduction at the read's
// scale would write it: see JpegReadBack::Encode).
JpegResult WriteJpegFile(const PixelArray& dib, const std::filesystem::path& file,
                         std::int32_t quality, std::int32_t divisor, std::string_view comment,
                         JpegReadBack& back, std::int32_t readMode,
                         std::int32_t reducedQuality = 0);
// Stores bytes already encoded as a JPEG file, as WriteJpegFile stores its own.
JpegResult StoreJpegFile(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file);

// The file's JPEG comment, or nothing when it has none.
JpegResult ReadJpegComment(const std::filesystem::path& file, std::optional<std::string>& comment);

// Sizes this thread's buffers for a file read and a file written of about
// `bytes` each and brings their memory in (see KeepCodecBuffersFor).
void KeepFileBuffersFor(std::size_t bytes);

}  // namespace korva::imaging
