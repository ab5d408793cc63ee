#include "imaging/pixel_array.h"

#include <cstring>
#include <limits>
#include <new>

namespace korva::imaging {

namespace {

// Widest picture whose scan line length still fits a 32-bit integer.
constexpr std::int32_t kMaxWidth = (std::numeric_limits<std::int32_t>::max() - 3) / 3;

}  // namespace

bool PixelArray::Create(std::int32_t lWidth, std::int32_t lHeight) {
    return Resize(lWidth, lHeight, true);
}

bool PixelArray::CreateForOverwrite(std::int32_t lWidth, std::int32_t lHeight) {
    return Resize(lWidth, lHeight, false);
}

bool PixelArray::Resize(std::int32_t lWidth, std::int32_t lHeight, bool clear) {
    // The memory is kept for the next picture: a fresh full-size buffer costs
    // more to touch for the first time than it takes to zero an old one.
    width_ = 0;
    height_ = 0;
    if (lWidth < 0 || lHeight < 0 || lWidth > kMaxWidth) {
        ClearUp();
        return false;
    }
    const auto stride = static_cast<std::uint64_t>(imaging::BytesPerScanLine(lWidth));
    const std::uint64_t lines = static_cast<std::uint64_t>(lHeight) + 1;
    if (stride * lines > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        ClearUp();
        return false;
    }
    try {
        const auto size = static_cast<std::size_t>(stride * lines);
        if (clear)
            bytes_.assign(size, 0);
        else
            bytes_.resize(size);
    } catch (const std::bad_alloc&) {
        ClearUp();
        return false;
    }
    width_ = lWidth;
    height_ = lHeight;
    return true;
}

void PixelArray::ClearUp() {
    width_ = 0;
    height_ = 0;
    decltype(bytes_)().swap(bytes_);
}

void ClearOutsideTopLeft(PixelArray& dib, std::int32_t width, std::int32_t height) {
    const auto stride = static_cast<std::size_t>(dib.BytesPerScanLine());
    std::uint8_t* bits = dib.DIBSectionBitsPtr();
    const std::int32_t firstTop = dib.Height() - height;
    std::memset(bits, 0, static_cast<std::size_t>(firstTop) * stride);
    const auto used = static_cast<std::size_t>(width) * 3;
    for (std::int32_t line = firstTop; line < dib.Height(); ++line)
        std::memset(bits + static_cast<std::size_t>(line) * stride + used, 0, stride - used);
    std::memset(bits + static_cast<std::size_t>(dib.Height()) * stride, 0, stride);
}

}  // namespace korva::imaging
