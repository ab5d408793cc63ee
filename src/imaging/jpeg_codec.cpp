// The codec over TurboJPEG (jpeg_read_back.cpp holds the one other use of
// libjpeg-turbo). TurboJPEG recovers from codec errors internally and reports
// them by return value and error text; that text is kept.

#include "imaging/jpeg_codec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "core/vb.h"
#include "imaging/jpeg_comment.h"
#include "imaging/picture_limit.h"

namespace korva::imaging {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using Buffer = std::unique_ptr<unsigned char, BufferFreer>;

constexpr int kSubsampling = TJSAMP_420;

// What the codec keeps between pictures on one thread: its handles, the encoder's
// output buffer and a spare picture to decode into. A 24 MP picture is 72 MB, and
// memory the process touches for the first time costs nearly as much as a whole
// decode, so the buffers are kept instead of being allocated for each picture.
struct CodecState {
    Handle decompress;
    Handle compress;
    Buffer encoded;
    unsigned long encodedCapacity = 0;
    PixelArray spare;

    tjhandle decompressor() {
        if (!decompress) decompress.reset(tjInitDecompress());
        return decompress.get();
    }
    tjhandle compressor() {
        if (!compress) compress.reset(tjInitCompress());
        return compress.get();
    }
    // A buffer big enough for any JPEG of width × height pixels. Only the pages
    // a file actually fills are ever touched.
    unsigned char* output(int width, int height, int subsampling) {
        const unsigned long need = tjBufSize(width, height, subsampling);
        if (need == static_cast<unsigned long>(-1) ||
            need > static_cast<unsigned long>(std::numeric_limits<int>::max()))
            return nullptr;
        if (encodedCapacity < need) {
            encoded.reset();
            encodedCapacity = 0;
            encoded.reset(tjAlloc(static_cast<int>(need)));
            if (encoded) encodedCapacity = need;
        }
        return encoded.get();
    }
};

CodecState& Codec() {
    thread_local CodecState state;
    return state;
}

JpegResult Failed(JpegStep step, std::string message) {
    return {step, std::move(message)};
}

JpegResult CodecFailed(JpegStep step, tjhandle handle) {
    return Failed(step, tjGetErrorStr2(handle));
}

// Runs one operation and turns anything it throws into a failed result, so no
// exception leaves the codec layer.
template <typename Operation>
JpegResult Guarded(JpegStep step, Operation operation) {
    try {
        return operation();
    } catch (const std::exception& e) {
        return Failed(step, e.what());
    }
}

JpegResult ReadHeader(std::span<const std::uint8_t> jpeg, JpegInfo& info) {
    if (jpeg.empty()) return Failed(JpegStep::Header, "The file is empty");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    std::string why;
    if (!ReadThreadHeader(jpeg, width, height, subsampling, colorspace, &why))
        return Failed(JpegStep::Header, why);
    // A stream cut short before its frame header reads like a tables-only stream.
    if (width <= 0 || height <= 0) return Failed(JpegStep::Header, "The file holds no picture");
    info.width = width;
    info.height = height;
    info.channels = colorspace == TJCS_GRAY                                ? 1
                    : (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) ? 4
                                                                           : 3;
    return {};
}

// Start of the buffer a bottom-up codec call uses so that its `rows` rows land in
// the top rows of the picture (the highest scan lines).
template <typename Byte>
Byte* TopRows(Byte* bits, const PixelArray& dib, std::int32_t rows) {
    return bits + static_cast<std::size_t>(dib.Height() - rows) *
                      static_cast<std::size_t>(dib.BytesPerScanLine());
}

// From this size on, clearing the part a reduced read leaves empty is worth a thread.
constexpr std::size_t kClearAsideFromBytes = 4 << 20;

}  // namespace

std::int32_t ReducedLength(std::int32_t length, std::int32_t divisor) {
    return core::CInt32(static_cast<double>(length) / divisor);
}

std::int32_t ReadModeDivisor(std::int32_t readMode) {
    switch (readMode) {
        case kReadWholeImage:
            return 1;
        case kReadOneHalf:
            return 2;
        case kReadOneQuarter:
            return 4;
        case kReadOneEighth:
            return 8;
        default:
            return 0;
    }
}

JpegResult ReadJpegInfo(std::span<const std::uint8_t> jpeg, JpegInfo& info) {
    return Guarded(JpegStep::Header, [&] { return ReadHeader(jpeg, info); });
}

JpegResult DecodeJpeg(std::span<const std::uint8_t> jpeg, std::int32_t readMode, PixelArray& dib) {
    return Guarded(JpegStep::Decode, [&] {
        CodecState& codec = Codec();
        tjhandle handle = codec.decompressor();
        if (!handle) return CodecFailed(JpegStep::Decode, nullptr);
        JpegInfo info;
        if (JpegResult header = ReadHeader(jpeg, info); !header) return header;

        if (!PictureSizeAccepted(info.width, info.height))
            return Failed(JpegStep::Decode,
                          "The picture is " + PictureSizeRefusal(info.width, info.height));
        const std::int32_t divisor = ReadModeDivisor(readMode);
        if (divisor == 0)
            return Failed(JpegStep::Decode, "Unknown read mode " + std::to_string(readMode));
        // The picture is decoded into the spare and only then traded with `dib`, so
        // a failed read leaves `dib` as it was; the two buffers keep their memory
        // and take turns, so steady reading allocates nothing.
        PixelArray& out = codec.spare;
        if (!out.CreateForOverwrite(info.width, info.height))
            return Failed(JpegStep::Decode, "A picture of " + std::to_string(info.width) + " x " +
                                                std::to_string(info.height) +
                                                " pixels is too large");
        const tjscalingfactor scale{1, divisor};
        const int width = TJSCALED(info.width, scale);
        const int height = TJSCALED(info.height, scale);
        // Everything the decoder does not write is cleared, on the second core
        // while the decoder runs when that is much: the two touch different bytes.
        const auto clearRest = [&] { ClearOutsideTopLeft(out, width, height); };
        std::thread helper;
        if (divisor > 1 && out.ImageSize() >= kClearAsideFromBytes) {
            try {
                helper = std::thread(clearRest);
            } catch (const std::system_error&) {
            }
        }
        if (!helper.joinable()) clearRest();
        // Any warning (a truncated or damaged file) counts as failure: a picture
        // with a grey band where data was missing must not pass as good.
        const int rc = tjDecompress2(handle, jpeg.data(), jpeg.size(),
                                     TopRows(out.DIBSectionBitsPtr(), out, height), width,
                                     out.BytesPerScanLine(), height, TJPF_BGR, TJFLAG_BOTTOMUP);
        if (helper.joinable()) helper.join();
        if (rc != 0) return CodecFailed(JpegStep::Decode, handle);
        using std::swap;
        swap(dib, out);
        return JpegResult{};
    });
}

void KeepCodecBuffersFor(std::int32_t width, std::int32_t height) {
    if (!PictureSizeAccepted(width, height)) return;
    CodecState& codec = Codec();
    if (codec.spare.Width() < width || codec.spare.Height() < height) {
        if (!codec.spare.CreateForOverwrite(width, height)) return;
        std::memset(codec.spare.DIBSectionBitsPtr(), 0, codec.spare.ImageSize());
    }
    // The encoder fills about a byte a pixel at quality 100: those pages.
    if (unsigned char* out = codec.output(width, height, kSubsampling))
        std::memset(
            out, 0,
            std::min<std::size_t>(codec.encodedCapacity, static_cast<std::size_t>(width) * height));
}

void ReserveEncoded(std::vector<std::uint8_t>& jpeg, std::size_t size, std::size_t largest) {
    if (jpeg.capacity() < size) jpeg.reserve(std::max(size, largest));
}

JpegResult EncodeJpeg(const PixelArray& dib, std::int32_t quality, std::int32_t divisor,
                      std::vector<std::uint8_t>& jpeg, std::string_view comment) {
    return Guarded(JpegStep::Encode, [&] {
        if (divisor <= 0)
            return Failed(JpegStep::Encode, "Invalid reduction divisor " + std::to_string(divisor));
        const std::int32_t width = ReducedLength(dib.Width(), divisor);
        const std::int32_t height = ReducedLength(dib.Height(), divisor);
        if (width == 0 || height == 0)
            return Failed(JpegStep::Encode, "There is no picture to save");
        if (comment.size() > kMaxJpegComment)
            return Failed(JpegStep::Encode, "The comment is too long");

        CodecState& codec = Codec();
        tjhandle handle = codec.compressor();
        if (!handle) return CodecFailed(JpegStep::Encode, nullptr);
        unsigned char* out = codec.output(width, height, kSubsampling);
        if (!out) return Failed(JpegStep::Encode, "Not enough memory for the encoded picture");
        // The output buffer holds the largest file these pixels can give, so the
        // codec writes into it without growing it.
        unsigned long size = 0;
        if (tjCompress2(handle, TopRows(dib.DIBSectionBitsPtr(), dib, height), width,
                        dib.BytesPerScanLine(), height, TJPF_BGR, &out, &size, kSubsampling,
                        quality, TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) != 0)
            return CodecFailed(JpegStep::Encode, handle);
        // Room for the comment segment up front, so inserting it moves bytes
        // within the caller's buffer instead of growing it.
        const std::size_t room = comment.empty() ? 0 : comment.size() + 4;
        ReserveEncoded(jpeg, size + room, tjBufSize(width, height, kSubsampling) + room);
        jpeg.assign(out, out + size);
        if (!comment.empty()) InsertJpegComment(jpeg, comment);
        return JpegResult{};
    });
}

bool ReadThreadHeader(std::span<const std::uint8_t> jpeg, int& width, int& height, int& subsampling,
                      int& colourspace, std::string* why) {
    CodecState& codec = Codec();
    tjhandle handle = codec.decompressor();
    if (!handle) {
        if (why) *why = tjGetErrorStr2(nullptr);
        return false;
    }
    if (tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsampling, &colourspace) == 0)
        return true;
    if (why) *why = tjGetErrorStr2(handle);
    codec.decompress.reset();
    return false;
}

void* ThreadDecompressor() {
    return Codec().decompressor();
}

void* ThreadCompressor() {
    return Codec().compressor();
}

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

}  // namespace korva::imaging
