/*
 * Holds a picture as two parts that must agree: the pixel array and a bitmap header derived from
 * it. Creating, filling or clearing the picture changes the pixels first and then rebuilds the
 * header from them. Width() and Height() read the header, and the two copy methods take their
 * default sizes from there, so a stale header would make them copy the wrong area. Code that
 * replaces the pixels through Pixels() must therefore call SyncHeader afterwards.
 */
#include "imaging/dib_section.h"

#include "imaging/qimage_pixels.h"
#include "imaging/top_down.h"

namespace korva::imaging {

namespace {
// Only the size fields depend on the pixels; the others keep the defaults for one uncompressed
// 24-bit plane.
BitmapInfoHeader HeaderFor(const PixelArray& bits) {
    BitmapInfoHeader h;
    h.biWidth = bits.Width();
    h.biHeight = bits.Height();
    h.biSizeImage = static_cast<std::uint32_t>(bits.ImageSize());
    return h;
}
}  // namespace

bool cDIBSection::Create(std::int32_t lWidth, std::int32_t lHeight) {
    if (CreateDIB(lWidth, lHeight, header_, bits_)) return true;
    // A failed CreateDIB leaves the header untouched, so pixels and header are emptied together to
    // keep them matched.
    ClearUp();
    return false;
}

bool cDIBSection::CreateDIB(std::int32_t lWidth, std::int32_t lHeight, BitmapInfoHeader& header,
                            PixelArray& hDib) {
    // A DIB section needs at least one pixel.
    if (lWidth <= 0 || lHeight <= 0 || !hDib.Create(lWidth, lHeight)) return false;
    header = HeaderFor(hDib);
    return true;
}

void cDIBSection::SyncHeader() {
    header_ = HeaderFor(bits_);
}

bool cDIBSection::CreateFromPicture(const QImage& picThis) {
    const QImage::Format format = picThis.format();
    if (picThis.width() > 0 && picThis.height() > 0 &&
        (format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888)) {
        // The views' own format: converted on both cores into memory that is
        // not cleared first, since every byte of it is written.
        if (!FillFromTopDown(bits_, picThis.constBits(), picThis.width(), picThis.height(),
                             picThis.bytesPerLine(), RgbLayout::Rgba8888)) {
            ClearUp();
            return false;
        }
        SyncHeader();
        return true;
    }
    // A null picture has width 0 and also ends here: CreateDIB refuses the size and Create empties
    // the object.
    if (!Create(picThis.width(), picThis.height())) return false;
    LoadPictureBlt(picThis, 0, 0, -1, -1);
    return true;
}

void cDIBSection::LoadPictureBlt(const QImage& src, std::int32_t lSrcLeft, std::int32_t lSrcTop,
                                 std::int32_t lSrcWidth, std::int32_t lSrcHeight) {
    // The default is this section's width, not that of `src`; a width of 0 is passed on as 0.
    if (lSrcWidth < 0) lSrcWidth = Width();
    if (lSrcHeight < 0) lSrcHeight = Height();
    CopyToPixelArray(src, lSrcLeft, lSrcTop, lSrcWidth, lSrcHeight, bits_, 0, 0);
}

void cDIBSection::PaintPicture(QImage& dst, std::int32_t lDestLeft, std::int32_t lDestTop,
                               std::int32_t lDestWidth, std::int32_t lDestHeight,
                               std::int32_t lSrcLeft, std::int32_t lSrcTop) const {
    if (lDestWidth < 0) lDestWidth = Width();
    if (lDestHeight < 0) lDestHeight = Height();
    CopyFromPixelArray(bits_, lSrcLeft, lSrcTop, lDestWidth, lDestHeight, dst, lDestLeft, lDestTop);
}

void cDIBSection::ClearUp() {
    bits_.ClearUp();
    SyncHeader();
}

}  // namespace korva::imaging
