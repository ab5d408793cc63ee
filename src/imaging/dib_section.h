#pragma once

// A 24-bit bottom-up picture in memory that pictures are copied into and out of
// by bit-block transfer: the JPEG adapter encodes from it and decodes into it.
// Its pixels are a PixelArray, so its memory is byte for byte the packed
// bottom-up 24-bit DIB; its header is the one a BMP file carries.

#include <QImage>
#include <cstdint>

#include "imaging/pixel_array.h"

namespace korva::imaging {

// The 40-byte bitmap information header, with the fields this program sets.
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: scan lines run bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = 0;  // uncompressed
    std::uint32_t biSizeImage = 0;    // BytesPerScanLine × biHeight

    friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};

class cDIBSection {
  public:
    // Replaces the picture it holds with a zeroed lWidth × lHeight one, reusing
    // the memory. False, with the object left empty, when that size cannot be held.
    bool Create(std::int32_t lWidth, std::int32_t lHeight);
    // Fills `header` for a lWidth × lHeight picture and makes `hDib` a zeroed
    // picture of that size (reusing its memory when it has enough); false when
    // the size is not a picture (below one pixel, or too large to hold).
    static bool CreateDIB(std::int32_t lWidth, std::int32_t lHeight, BitmapInfoHeader& header,
                          PixelArray& hDib);
    // Becomes a copy of `picThis` (any format): same size, same pixels. False,
    // with the object empty, when there is no picture or it cannot be held.
    bool CreateFromPicture(const QImage& picThis);

    // Copies from `src` at (lSrcLeft, lSrcTop) into this picture at (0, 0); a
    // negative width or height means this picture's own.
    void LoadPictureBlt(const QImage& src, std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0,
                        std::int32_t lSrcWidth = -1, std::int32_t lSrcHeight = -1);
    // Copies this picture from (lSrcLeft, lSrcTop) onto `dst` at (lDestLeft,
    // lDestTop), unscaled and clipped; a negative width or height means this
    // picture's own. `dst` keeps its format.
    void PaintPicture(QImage& dst, std::int32_t lDestLeft = 0, std::int32_t lDestTop = 0,
                      std::int32_t lDestWidth = -1, std::int32_t lDestHeight = -1,
                      std::int32_t lSrcLeft = 0, std::int32_t lSrcTop = 0) const;

    // Back to empty, releasing the memory.
    void ClearUp();

    std::int32_t BytesPerScanLine() const { return (header_.biWidth * 3 + 3) & ~3; }
    std::int32_t Width() const { return header_.biWidth; }
    std::int32_t Height() const { return header_.biHeight; }
    std::uint8_t* DIBSectionBitsPtr() { return bits_.DIBSectionBitsPtr(); }
    const std::uint8_t* DIBSectionBitsPtr() const { return bits_.DIBSectionBitsPtr(); }
    const BitmapInfoHeader& Header() const { return header_; }

    // The pixels, for the JPEG codec and the pixel loops.
    PixelArray& Pixels() { return bits_; }
    const PixelArray& Pixels() const { return bits_; }
    // After the pixels were replaced as a whole (a JPEG read), the header
    // follows their size again.
    void SyncHeader();

  private:
    BitmapInfoHeader header_;
    PixelArray bits_;
};

}  // namespace korva::imaging
