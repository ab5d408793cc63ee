// The one file that talks to libjpeg-turbo. TurboJPEG recovers from codec errors
// internally and reports them by return value and error text; that text is kept.

#include "imaging/jpeg_codec.h"

#include <turbojpeg.h>

#include <exception>
#include <memory>

#include "core/vb.h"
#include "imaging/jpeg_comment.h"

namespace korva::imaging {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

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

JpegResult ReadHeader(tjhandle handle, std::span<const std::uint8_t> jpeg, JpegInfo& info) {
    if (jpeg.empty()) return Failed(JpegStep::Header, "The file is empty");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                            &colorspace) != 0)
        return CodecFailed(JpegStep::Header, handle);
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

}  // namespace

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
    return Guarded(JpegStep::Header, [&] {
        Handle handle(tjInitDecompress());
        if (!handle) return CodecFailed(JpegStep::Header, nullptr);
        return ReadHeader(handle.get(), jpeg, info);
    });
}

JpegResult DecodeJpeg(std::span<const std::uint8_t> jpeg, std::int32_t readMode, PixelArray& dib) {
    return Guarded(JpegStep::Decode, [&] {
        Handle handle(tjInitDecompress());
        if (!handle) return CodecFailed(JpegStep::Decode, nullptr);
        JpegInfo info;
        if (JpegResult header = ReadHeader(handle.get(), jpeg, info); !header) return header;

        const std::int32_t divisor = ReadModeDivisor(readMode);
        if (divisor == 0)
            return Failed(JpegStep::Decode, "Unknown read mode " + std::to_string(readMode));
        PixelArray out;
        if (!out.Create(info.width, info.height))
            return Failed(JpegStep::Decode, "A picture of " + std::to_string(info.width) + " x " +
                                                std::to_string(info.height) +
                                                " pixels is too large");
        const tjscalingfactor scale{1, divisor};
        const int width = TJSCALED(info.width, scale);
        const int height = TJSCALED(info.height, scale);
        // Any warning (a truncated or damaged file) counts as failure: a picture
        // with a grey band where data was missing must not pass as good.
        if (tjDecompress2(handle.get(), jpeg.data(), jpeg.size(),
                          TopRows(out.DIBSectionBitsPtr(), out, height), width,
                          out.BytesPerScanLine(), height, TJPF_BGR, TJFLAG_BOTTOMUP) != 0)
            return CodecFailed(JpegStep::Decode, handle.get());
        dib = std::move(out);
        return JpegResult{};
    });
}

JpegResult EncodeJpeg(const PixelArray& dib, std::int32_t quality, std::int32_t divisor,
                      std::vector<std::uint8_t>& jpeg, std::string_view comment) {
    return Guarded(JpegStep::Encode, [&] {
        if (divisor <= 0)
            return Failed(JpegStep::Encode, "Invalid reduction divisor " + std::to_string(divisor));
        const std::int32_t width = CInt32(static_cast<double>(dib.Width()) / divisor);
        const std::int32_t height = CInt32(static_cast<double>(dib.Height()) / divisor);
        if (width == 0 || height == 0)
            return Failed(JpegStep::Encode, "There is no picture to save");
        if (comment.size() > kMaxJpegComment)
            return Failed(JpegStep::Encode, "The comment is too long");

        Handle handle(tjInitCompress());
        if (!handle) return CodecFailed(JpegStep::Encode, nullptr);
        unsigned char* raw = nullptr;
        unsigned long size = 0;
        const int rc = tjCompress2(handle.get(), TopRows(dib.DIBSectionBitsPtr(), dib, height),
                                   width, dib.BytesPerScanLine(), height, TJPF_BGR, &raw, &size,
                                   TJSAMP_420, quality, TJFLAG_BOTTOMUP);
        const std::unique_ptr<unsigned char, BufferFreer> encoded(raw);
        if (rc != 0) return CodecFailed(JpegStep::Encode, handle.get());
        jpeg.assign(encoded.get(), encoded.get() + size);
        if (!comment.empty()) InsertJpegComment(jpeg, comment);
        return JpegResult{};
    });
}

}  // namespace korva::imaging
