#include "imaging/shown_picture.h"

#include <turbojpeg.h>

#include <QImageReader>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "imaging/bmp_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_limit.h"
#include "imaging/recycled_image.h"
#include "imaging/split_decode.h"

namespace korva::imaging {

namespace {

// The views' decode; a picture above the bound is refused with its reason.
QImage DecodeForViews(std::span<const std::uint8_t> jpeg, std::string* refusal) {
    tjhandle tj = ThreadDecompressor();
    if (!tj || jpeg.empty()) return {};
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!ReadThreadHeader(jpeg, width, height, subsampling, colourspace)) return {};
    if (!PictureSizeAccepted(width, height)) {
        if (refusal) *refusal = PictureSizeRefusal(width, height);
        return {};
    }
    // CMYK and YCCK need the inversion rules of Qt's reader; it keeps them.
    if (colourspace != TJCS_YCbCr && colourspace != TJCS_RGB && colourspace != TJCS_GRAY) return {};
    QImage picture = RecycledImage(width, height, QImage::Format_RGBX8888);
    if (picture.isNull()) return {};
    // The codec's accurate transform and smooth upsampling, as Qt's reader
    // uses them; the fourth byte comes out as 0xFF, as RGBX needs. A warning
    // (a damaged or short file) also sends the file to Qt's reader, which
    // decides what such a file shows.
    switch (DecodeRgbxOnTwoCores(jpeg, picture.bits(), width, height,
                                 static_cast<std::size_t>(picture.bytesPerLine()))) {
        case SplitDecode::Done:
            return picture;
        case SplitDecode::Failed:
            return {};
        case SplitDecode::NotSplit:
            break;
    }
    if (tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), picture.bits(),
                      width, static_cast<int>(picture.bytesPerLine()), height, TJPF_RGBX, 0) != 0)
        return {};
    return picture;
}

// Qt's reader refuses a picture whose pixels, at the format's depth but at
// least four bytes a pixel, would pass its allocation limit. The most any of
// its formats takes is 16 bytes a pixel (four floats). Where
// QT_IMAGEIO_MAXALLOC is set, Qt keeps to it whatever is set here: false when
// the picture cannot pass it even at four bytes a pixel.
bool LetQtsReaderTake(QSize size) {
    const std::int64_t pixels = static_cast<std::int64_t>(size.width()) * size.height();
    const std::int64_t megabytes = (pixels * 16 >> 20) + 1;
    static std::mutex raising;
    std::lock_guard lock(raising);
    if (const int limit = QImageReader::allocationLimit(); limit > 0 && limit < megabytes)
        QImageReader::setAllocationLimit(static_cast<int>(megabytes));
    const int limit = QImageReader::allocationLimit();
    return limit <= 0 || (pixels * 4 >> 20) <= limit;
}

}  // namespace

QImage DecodeJpegForViews(std::span<const std::uint8_t> jpeg) {
    return DecodeForViews(jpeg, nullptr);
}

QImage ReadPictureWithQt(const std::filesystem::path& file, std::string* refusal,
                         std::string* error) {
    QImageReader reader(QString::fromStdString(file.string()));
    // The size from the header, before any pixel is decoded.
    const QSize size = reader.size();
    if (size.isValid()) {
        if (!PictureSizeAccepted(size.width(), size.height())) {
            const std::string why = PictureSizeRefusal(size.width(), size.height());
            if (refusal) *refusal = why;
            if (error) *error = "the picture is " + why;
            return {};
        }
        if (!LetQtsReaderTake(size)) {
            char why[160];
            std::snprintf(why, sizeof why,
                          "%.1f MP (%d × %d pixels), more than Qt's image reader may take here "
                          "(QT_IMAGEIO_MAXALLOC=%d)",
                          static_cast<double>(size.width()) * size.height() / 1e6, size.width(),
                          size.height(), QImageReader::allocationLimit());
            if (refusal) *refusal = why;
            if (error) *error = std::string("the picture is ") + why;
            return {};
        }
    }
    QImage picture = reader.read();
    if (picture.isNull() && error) *error = reader.errorString().toStdString();
    return picture;
}

namespace {
// The file's memory is kept for the next picture read on this thread.
std::vector<std::uint8_t>& ShownFileBytes() {
    thread_local std::vector<std::uint8_t> storage;
    return storage;
}
}  // namespace

void KeepShownBuffersFor(int width, int height, std::size_t fileBytes, int pictures) {
    if (!PictureSizeAccepted(width, height)) return;
    std::vector<std::uint8_t>& storage = ShownFileBytes();
    if (storage.capacity() < fileBytes) {
        storage.resize(fileBytes);
        storage.clear();
    }
    std::vector<QImage> made;
    for (int i = 0; i < pictures; ++i) {
        made.push_back(RecycledImage(width, height, QImage::Format_RGBX8888));
        if (made.back().isNull()) break;
        std::memset(made.back().bits(), 0, static_cast<std::size_t>(made.back().sizeInBytes()));
    }
    // Let go together, so the pool keeps them all for the pictures to come.
}

QImage ReadShownPicture(const std::filesystem::path& file, std::string* refusal) {
    {
        std::vector<std::uint8_t>& storage = ShownFileBytes();
        std::span<const std::uint8_t> bytes;
        bool whole = false;
        // Only a JPEG is read here whole; any other file goes to Qt's reader
        // after a look at its first bytes.
        std::string tooLarge;
        if (core::ReadFileStartInto(file, 3, storage, &bytes, &whole, nullptr) &&
            LooksLikeJpeg(bytes) && core::ReadWholeFileInto(file, storage, &bytes, nullptr) &&
            LooksLikeJpeg(bytes)) {
            QImage picture = DecodeForViews(bytes, &tooLarge);
            if (!picture.isNull()) return picture;
        } else if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
            // The scratch pictures, and bitmaps of their kind.
            QImage picture = ReadBmpPicture(file, &tooLarge);
            if (!picture.isNull()) return picture;
        }
        if (!tooLarge.empty()) {
            if (refusal) *refusal = tooLarge;
            return {};
        }
    }
    return ReadPictureWithQt(file, refusal);
}

bool ShownPictureHeaderReads(const std::filesystem::path& file, std::string* refusal) {
    QImageReader reader(QString::fromStdString(file.string()));
    if (!reader.canRead()) return false;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return false;
    if (!PictureSizeAccepted(size.width(), size.height())) {
        if (refusal) *refusal = PictureSizeRefusal(size.width(), size.height());
        return false;
    }
    return true;
}

}  // namespace korva::imaging
