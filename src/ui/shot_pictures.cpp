/*
 * One pixel array serves reading, painting, writing and sizing, and two keys record what it holds:
 * readKey_ for a picture as it was read, paintedKey_ for the painted result on a box. At most one
 * of them is non-zero, since filling the array for one clears the other. The writer thread reads
 * the same array, so the paths that change it wait for that thread first. A painted picture
 * written behind with a spare can later be put in place by key, without encoding it again.
 */
#include "ui/shot_pictures.h"

#include "core/atomic_file.h"
#include "imaging/histogram.h"
#include "imaging/top_down.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {

const imaging::PixelArray& ShotPictures::PixelsOf(const PictureBox& box) {
    const std::int64_t key = box.HasPicture() ? box.Picture().cacheKey() : 0;
    // Key 0 stands for no picture and must not count as a match: after painting readKey_ is 0 too,
    // and an empty box would be handed the painted pixels.
    if (key == 0 || key != readKey_) {
        writer_.Wait();
        fastDrawing_.GetImageData2D(box, data_);
        // data_ no longer holds the painted picture.
        paintedKey_ = 0;
    }
    readKey_ = key;
    return data_;
}

const imaging::PixelArray* ShotPictures::PixelsOf(const QImage& picture) {
    if (picture.isNull() || picture.format() != QImage::Format_RGBX8888) return nullptr;
    const std::int64_t key = picture.cacheKey();
    if (key != readKey_) {
        writer_.Wait();
        // Cleared before the conversion, so a failed one leaves no key claiming the old picture.
        readKey_ = 0;
        paintedKey_ = 0;
        if (!imaging::FillFromTopDown(data_, picture.constBits(), picture.width(), picture.height(),
                                      picture.bytesPerLine(), imaging::RgbLayout::Rgba8888))
            return nullptr;
        readKey_ = key;
    }
    return &data_;
}

void ShotPictures::PaintHotSpots(const PictureBox& srcPic, PictureBox& dstPic, std::int32_t tExpose,
                                 imaging::Rgb cColor) {
    PixelsOf(srcPic);
    // PixelsOf waits only when it converts; when the pixels were already held, this wait is what
    // keeps the painting away from a running write.
    writer_.Wait();
    imaging::cHistogram::markOverExposure(data_, tExpose, cColor);
    readKey_ = 0;
    fastDrawing_.SetImageData2D(dstPic, data_.Width(), data_.Height(), data_, &paintedKey_);
}

const imaging::PixelArray* ShotPictures::PaintedPixels(const PictureBox& box) const {
    return paintedKey_ != 0 && box.HasPicture() && box.Picture().cacheKey() == paintedKey_
               ? &data_
               : nullptr;
}

bool ShotPictures::WritePaintedBehind(const PictureBox& box, const std::filesystem::path& path,
                                      const std::filesystem::path& spareOf) {
    if (!PaintedPixels(box)) return false;
    writer_.Start(data_, path, spareOf);
    preparedFor_ = spareOf;
    // The key ties the spare to this one painting, so a later painting on the same box does not
    // match it.
    preparedKey_ = paintedKey_;
    return true;
}

bool ShotPictures::PutPreparedInPlace(const PictureBox& box, const std::filesystem::path& target) {
    const bool same = !preparedFor_.empty() && preparedFor_ == target && PaintedPixels(box) &&
                      preparedKey_ == paintedKey_;
    // Cleared on success and failure alike, after the comparison that needs it.
    preparedFor_.clear();
    if (!same) return false;
    writer_.Wait();
    return writer_.Prepared() && core::PutScratchSpareInPlace(target, nullptr);
}

// Compares areas, not sides: with 3000 × 2000 kept, a request for 2000 × 3000 does nothing. The
// products are taken in 64 bits because two int sides can overflow 32.
const imaging::PixelArray* ShotPictures::KeepFor(
    int width, int height, std::span<const std::filesystem::path> scratchFiles) {
    if (width <= 0 || height <= 0) return nullptr;
    // Only ever grown: a smaller body later keeps the larger memory.
    if (static_cast<std::int64_t>(kept_.width()) * kept_.height() >=
        static_cast<std::int64_t>(width) * height)
        return nullptr;
    writer_.Wait();
    readKey_ = 0;
    paintedKey_ = 0;
    preparedFor_.clear();
    // Create zeroes every byte: every page is written once, so the first
    // conversion faults on none.
    if (!data_.Create(width, height)) return nullptr;
    // Recorded only once Create has succeeded, so a failed call can be repeated.
    kept_ = QSize(width, height);
    for (const std::filesystem::path& file : scratchFiles) {
        std::error_code ignored;
        // The file, then its spare: the spare is what the first shot writes.
        if (!std::filesystem::exists(file, ignored) &&
            !imaging::SavePicture(data_, file, nullptr, core::Durability::Scratch))
            continue;
        if (!std::filesystem::exists(core::ScratchSpare(file), ignored))
            (void)imaging::SavePictureAsSpare(data_, file, nullptr);
    }
    return &data_;
}

}  // namespace korva::ui
