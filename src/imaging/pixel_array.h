#pragma once

// The program's one pixel layout: a 24-bit picture stored bottom-up, blue-green-red,
// each scan line padded to a multiple of 4 bytes. Its storage is byte for byte the
// packed bottom-up 24-bit DIB, so the histogram engine, the hot-spot painter and the
// JPEG codec all work on it directly.
//
// Seen as a two-dimensional array (byte within scan line, scan line):
//   (3·x + 0, y) blue, (3·x + 1, y) green, (3·x + 2, y) red of pixel column x;
//   scan line 0 is the bottom row of the picture;
//   scan lines run 0 to Height() inclusive: the last one is an extra line that is
//   zero after Create and is never part of the picture.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/large_block.h"

namespace korva::imaging {

// Bytes of one 24-bit scan line: 3·width rounded up to a multiple of 4 (the same
// number as 3·width + width mod 4).
constexpr std::int32_t BytesPerScanLine(std::int32_t width) {
    return (width * 3 + 3) & ~3;
}

class PixelArray {
  public:
    PixelArray() = default;

    // Replaces the contents with a zeroed width × height picture. Returns false, and
    // leaves the array empty, for a negative size or one whose bytes would not fit
    // the 32-bit image size of a DIB header. A zero width or height is a valid,
    // empty picture.
    bool Create(std::int32_t lWidth, std::int32_t lHeight);

    // Create for a caller that writes every byte itself (pad bytes and the extra
    // line included): the size changes, but bytes kept from the memory's earlier
    // use are not cleared.
    bool CreateForOverwrite(std::int32_t lWidth, std::int32_t lHeight);

    // Back to the empty 0 × 0 state, releasing the memory.
    void ClearUp();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t BytesPerScanLine() const { return imaging::BytesPerScanLine(width_); }
    // Height() + 1: the picture's lines plus the extra zero line.
    std::int32_t ScanLines() const { return height_ + 1; }
    // Bytes of the picture's own lines (a DIB header's biSizeImage).
    std::size_t ImageSize() const {
        return static_cast<std::size_t>(BytesPerScanLine()) * static_cast<std::size_t>(height_);
    }

    // Element (byte within scan line, scan line).
    std::uint8_t& operator()(std::int32_t byteIndex, std::int32_t line) {
        return bytes_[offset(byteIndex, line)];
    }
    std::uint8_t operator()(std::int32_t byteIndex, std::int32_t line) const {
        return bytes_[offset(byteIndex, line)];
    }

    // Address of element (0, 0): the start of the bottom scan line.
    std::uint8_t* DIBSectionBitsPtr() { return bytes_.data(); }
    const std::uint8_t* DIBSectionBitsPtr() const { return bytes_.data(); }

    // One scan line, pad bytes included.
    std::span<std::uint8_t> ScanLine(std::int32_t line) {
        return {bytes_.data() + lineOffset(line), static_cast<std::size_t>(BytesPerScanLine())};
    }
    std::span<const std::uint8_t> ScanLine(std::int32_t line) const {
        return {bytes_.data() + lineOffset(line), static_cast<std::size_t>(BytesPerScanLine())};
    }

    friend bool operator==(const PixelArray&, const PixelArray&) = default;

  private:
    bool Resize(std::int32_t lWidth, std::int32_t lHeight, bool clear);
    std::size_t lineOffset(std::int32_t line) const {
        assert(line >= 0 && line <= height_);
        return static_cast<std::size_t>(line) * static_cast<std::size_t>(BytesPerScanLine());
    }
    std::size_t offset(std::int32_t byteIndex, std::int32_t line) const {
        assert(byteIndex >= 0 && byteIndex < BytesPerScanLine());
        return lineOffset(line) + static_cast<std::size_t>(byteIndex);
    }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint8_t, LargeAllocator<std::uint8_t>> bytes_;
};

// Zeroes every byte of `dib` outside its top-left width × height pixels: the
// lines below them, the rest of their own lines and the extra line. A reduced
// read leaves the rest of its full-size picture so.
void ClearOutsideTopLeft(PixelArray& dib, std::int32_t width, std::int32_t height);

}  // namespace korva::imaging
