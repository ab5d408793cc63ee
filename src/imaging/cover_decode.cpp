/*
 * Reads pictures no larger than needed to fill a view, as RGB888. For a JPEG the decoder itself
 * does the shrinking, by a factor ScaleToCover picks from those the library offers; other pictures
 * are read whole by Qt and scaled down afterwards. The caller's image is passed in and out so that
 * its memory can serve the next frame of the same size.
 */
#include "imaging/cover_decode.h"

#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/shown_picture.h"

#include <sys/mman.h>
#include <turbojpeg.h>

#include <vector>

namespace korva::imaging {

namespace {
bool covers(QSize scaled, QSize view) {
    return scaled.width() >= view.width() && scaled.height() >= view.height();
}

QSize scaledSize(QSize picture, CoverScale s) {
    const tjscalingfactor f{s.num, s.denom};
    // TJSCALED rounds up as the decoder does: 1001 pixels at 1/8 give 126.
    return {TJSCALED(picture.width(), f), TJSCALED(picture.height(), f)};
}
}  // namespace

QImage NewFrame(QSize size) {
    // Lines of a QImage start on 32-bit boundaries.
    const qsizetype line = (static_cast<qsizetype>(size.width()) * 3 + 3) / 4 * 4;
    const auto bytes = static_cast<std::size_t>(line) * static_cast<std::size_t>(size.height());
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (size.isEmpty() || bytes < kLargePage) return QImage(size, QImage::Format_RGB888);
    // aligned_alloc wants a size that is a multiple of the alignment: 5,000,000 bytes become 3 × 2
    // MiB = 6,291,456.
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (!memory) return QImage();
    // Advice only: without large pages the memory is ordinary.
    madvise(memory, rounded, MADV_HUGEPAGE);
    // The image does not own foreign memory by itself; the function passed here frees it when the
    // last copy sharing it is gone. The pixels are not initialised.
    return QImage(
        static_cast<uchar*>(memory), size.width(), size.height(), line, QImage::Format_RGB888,
        [](void* m) { std::free(m); }, memory);
}

CoverScale ScaleToCover(QSize picture, QSize view) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    CoverScale best;
    QSize bestSize = picture;
    for (int i = 0; i < count; ++i) {
        const CoverScale s{factors[i].num, factors[i].denom};
        if (s.num > s.denom) continue;  // enlargements are never needed
        const QSize size = scaledSize(picture, s);
        // Both sides must reach the view, and the narrowest such size wins. For 6000 × 4000 and a
        // view of 1500 × 900, 1/4 gives 1500 × 1000 and is taken, while 1/8 gives 750 × 500 and
        // falls short. If nothing smaller covers the view, the default CoverScale stands.
        if (covers(size, view) && size.width() < bestSize.width()) {
            best = s;
            bestSize = size;
        }
    }
    return best;
}

bool DecodeJpegToCover(std::span<const std::uint8_t> jpeg, QSize view, QImage& out,
                       std::string* error, bool* clean) {
    if (clean) *clean = false;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!ReadThreadHeader(jpeg, width, height, subsampling, colourspace, error)) {
        out = QImage();
        return false;
    }
    tjhandle tj = ThreadDecompressor();
    const CoverScale s = ScaleToCover(QSize(width, height), view);
    const QSize size = scaledSize(QSize(width, height), s);
    // `out` is decoded into when it already has the size (and holds its memory alone).
    QImage image = out.size() == size && out.format() == QImage::Format_RGB888 && out.isDetached()
                       ? std::move(out)
                       : NewFrame(size);
    if (image.isNull()) {
        if (error) *error = "not enough memory for the picture";
        out = QImage();
        return false;
    }
    // The call takes a target size, not a factor, and finds the factor that fits it, so the size
    // must be the one computed from `s`.
    const int rc = tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                 image.bits(), size.width(), static_cast<int>(image.bytesPerLine()),
                                 size.height(), TJPF_RGB, TJFLAG_FASTUPSAMPLE | TJFLAG_FASTDCT);
    // An error that is not fatal, such as damaged data the decoder could get past, keeps the
    // picture and shows only in `clean`.
    if (rc != 0 && tjGetErrorCode(tj) == TJERR_FATAL) {
        if (error) *error = tjGetErrorStr2(tj);
        out = QImage();
        return false;
    }
    if (clean) *clean = rc == 0;
    out = std::move(image);
    return true;
}

bool ReadPictureToCover(const std::filesystem::path& file, QSize view, QImage& out,
                        std::string* error, bool* clean, QSize* pictureSize) {
    // Only DecodeJpegToCover sets this to true, so a picture read through Qt leaves it false.
    if (clean) *clean = false;
    // The file's memory is kept for the next frame read on this thread.
    thread_local std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes;
    if (!core::ReadWholeFileInto(file, storage, &bytes, error)) return false;
    const bool jpeg = LooksLikeJpeg(bytes);
    if (jpeg) {
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        // This is the full size, before any shrinking. If the header cannot be read, `pictureSize`
        // stays as it was and the decoding below gives the reason.
        if (pictureSize && ReadThreadHeader(bytes, width, height, subsampling, colourspace))
            *pictureSize = QSize(width, height);
        return DecodeJpegToCover(bytes, view, out, error, clean);
    }
    QImage image = ReadPictureWithQt(file, nullptr, error);
    if (image.isNull()) return false;
    if (pictureSize) *pictureSize = image.size();
    const QSize cover = image.size().scaled(view, Qt::KeepAspectRatioByExpanding);
    // Only ever shrinks: 4000 × 3000 for a view of 1000 × 1000 becomes 1333 × 1000, and a picture
    // smaller than that keeps its size.
    if (cover.width() < image.width())
        image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out = image.convertToFormat(QImage::Format_RGB888);
    return true;
}

}  // namespace korva::imaging
