#pragma once

// JPEG reading and writing between memory and the program's pixel layout
// (PixelArray: bottom-up, blue-green-red, 4-byte aligned scan lines).
//
// Reduced reads and writes both use the top-left part of a full-size buffer with
// its full row stride: a picture read at 1/4 scale lies in the top-left quarter
// of a buffer of the file's full size, and a write with divisor 4 encodes the
// top-left (width / 4) × (height / 4) pixels. The pixel-reduction pass relies on
// the two matching.
//
// No call throws: every failure, whether raised inside the codec or by memory
// allocation, comes back as a JpegResult naming the step that failed and the
// codec's own explanation.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/pixel_array.h"

namespace korva::imaging {

// The step an operation failed at, so that the caller can choose its message.
enum class JpegStep {
    None,       // success
    ReadFile,   // the file could not be read
    Header,     // not a JPEG, or its header is damaged
    Decode,     // header fine, image data could not be decoded
    Encode,     // the pixels could not be encoded
    WriteFile,  // the encoded file could not be stored
};

struct JpegResult {
    JpegStep failedStep = JpegStep::None;
    std::string message;  // why, in the codec's or the system's words; empty on success

    explicit operator bool() const { return failedStep == JpegStep::None; }
};

// Read modes, by the numbers the main window keeps in its read-mode field.
inline constexpr std::int32_t kReadWholeImage = 2;
inline constexpr std::int32_t kReadOneHalf = 14;
inline constexpr std::int32_t kReadOneQuarter = 16;
inline constexpr std::int32_t kReadOneEighth = 18;

// 1, 2, 4 or 8 for the read modes above; 0 for any other number.
std::int32_t ReadModeDivisor(std::int32_t readMode);

// Makes `jpeg`, a buffer kept from one file to the next, hold `size` bytes
// without moving later. When it must grow it takes room for `largest`, the
// most the codec can make of the picture's size: files vary from shot to shot,
// and growing it to each new largest file gave blocks back to the allocator,
// whose rising mapping threshold then moved the buffer into the heap and left
// the process megabytes larger mid-run. Pages never written stay unused.
void ReserveEncoded(std::vector<std::uint8_t>& jpeg, std::size_t size, std::size_t largest);

struct JpegInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 0;  // 1 grey, 3 colour, 4 CMYK
};

// The TurboJPEG handles (tjhandle) this thread's codec keeps, made on first
// use; null when the library cannot make one. The program's other readers and
// writers of JPEG use them too, so a thread holds one of each.
void* ThreadDecompressor();
void* ThreadCompressor();

// A JPEG's header read with this thread's decompressor: size, and the
// subsampling and colour space in TurboJPEG's numbers (TJSAMP_*, TJCS_*).
// False, with the codec's words in `why`, when it cannot be read. The codec
// leaves a handle whose header read failed unable to read any later header,
// so the thread's handle is replaced after a failure: one damaged file must
// not make every later picture unreadable.
bool ReadThreadHeader(std::span<const std::uint8_t> jpeg, int& width, int& height, int& subsampling,
                      int& colourspace, std::string* why = nullptr);

// The file starts with a JPEG's start-of-image marker.
bool LooksLikeJpeg(std::span<const std::uint8_t> bytes);

// Size and channel count from a JPEG's header.
JpegResult ReadJpegInfo(std::span<const std::uint8_t> jpeg, JpegInfo& info);

// Decodes a JPEG into `dib`, which becomes a zeroed picture of the file's full
// size holding the image, scaled by the read mode, in its top-left part. Grey
// pictures come out as three equal channels. On failure `dib` is left as it was;
// a picture larger than the program's bound (picture_limit.h) fails at Decode
// before any memory is taken for it.
JpegResult DecodeJpeg(std::span<const std::uint8_t> jpeg, std::int32_t readMode, PixelArray& dib);

// A side of the part a write with `divisor` (above 0) encodes: length / divisor
// rounded to the nearest whole number, halves to even.
std::int32_t ReducedLength(std::int32_t length, std::int32_t divisor);

// Encodes the top-left part of `dib`, of width / divisor × height / divisor pixels
// (each as ReducedLength gives it), right side up, at
// `quality` (1 = smallest file, 100 = best; values outside are left to the codec
// to accept or refuse). A non-empty `comment` is stored in a comment segment.
// Colour is sampled 4:2:0.
JpegResult EncodeJpeg(const PixelArray& dib, std::int32_t quality, std::int32_t divisor,
                      std::vector<std::uint8_t>& jpeg, std::string_view comment = {});

// Sizes this thread's codec buffers (the spare picture, the encoder's output)
// for pictures of width × height and brings their memory in, so the first
// picture of that size pays no first touch of fresh memory. Grows only.
void KeepCodecBuffersFor(std::int32_t width, std::int32_t height);

}  // namespace korva::imaging
