#include "imaging/shown_picture.h"

#include <turbojpeg.h>

#include <QImageReader>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/recycled_image.h"
#include "imaging/split_decode.h"

namespace korva::imaging {

namespace {

// Qt's reader refuses a picture that would take more than its allocation
// limit at four bytes a pixel, grey or colour; such a picture goes to that
// reader too, so the views refuse what they refused.
bool OverQtsLimit(int width, int height) {
    const int limitMb = QImageReader::allocationLimit();
    return limitMb > 0 &&
           static_cast<std::int64_t>(width) * height * 4 > static_cast<std::int64_t>(limitMb) << 20;
}

}  // namespace

QImage DecodeJpegForViews(std::span<const std::uint8_t> jpeg) {
    tjhandle tj = ThreadDecompressor();
    if (!tj || jpeg.empty()) return {};
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!ReadThreadHeader(jpeg, width, height, subsampling, colourspace)) return {};
    // CMYK and YCCK need the inversion rules of Qt's reader; it keeps them.
    if (colourspace != TJCS_YCbCr && colourspace != TJCS_RGB && colourspace != TJCS_GRAY) return {};
    if (OverQtsLimit(width, height)) return {};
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

QImage ReadShownPicture(const std::filesystem::path& file) {
    {
        // The file's memory is kept for the next picture read on this thread.
        thread_local std::vector<std::uint8_t> storage;
        std::span<const std::uint8_t> bytes;
        bool whole = false;
        // Only a JPEG is read here whole; any other file goes to Qt's reader
        // after a look at its first bytes.
        if (ReadFileStartInto(file, 3, storage, &bytes, &whole, nullptr) && LooksLikeJpeg(bytes) &&
            ReadWholeFileInto(file, storage, &bytes, nullptr) && LooksLikeJpeg(bytes)) {
            QImage picture = DecodeJpegForViews(bytes);
            if (!picture.isNull()) return picture;
        }
    }
    QImageReader reader(QString::fromStdString(file.string()));
    return reader.read();
}

bool ShownPictureHeaderReads(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    if (!reader.canRead()) return false;
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() && !OverQtsLimit(size.width(), size.height());
}

}  // namespace korva::imaging
