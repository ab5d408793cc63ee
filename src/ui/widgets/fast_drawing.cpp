/*
 * Copies whole pictures between a box and a pixel array, using the RGBX byte order on the box's
 * side in both directions. A read replaces the array; a write stretches the array over the box's
 * surface and, with AutoRedraw, turns that surface into the picture the next read will find. A
 * write ends by running pending events, so other handlers may run before it returns.
 */
#include "ui/widgets/fast_drawing.h"

#include <QApplication>

#include "imaging/top_down.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {

std::int32_t FastDrawing::GetImageWidth(const PictureBox& SrcPictureBox) const {
    return SrcPictureBox.Picture().width();
}

std::int32_t FastDrawing::GetImageHeight(const PictureBox& SrcPictureBox) const {
    return SrcPictureBox.Picture().height();
}

void FastDrawing::GetImageData2D(const PictureBox& SrcPictureBox,
                                 imaging::PixelArray& ImageData) const {
    const QImage& picture = SrcPictureBox.Picture();
    if (picture.isNull()) {
        ImageData.Create(0, 0);
        return;
    }
    // Pictures are held as RGBX8888 (see PictureBox).
    imaging::FillFromTopDown(ImageData, picture.constBits(), picture.width(), picture.height(),
                             picture.bytesPerLine(), imaging::RgbLayout::Rgba8888);
}

void FastDrawing::SetImageData2D(PictureBox& DstPictureBox, std::int32_t OriginalWidth,
                                 std::int32_t OriginalHeight, const imaging::PixelArray& ImageData,
                                 std::int64_t* unscaledPicture) const {
    // Set before any test, so an undrawn or stretched result reports 0 and not a key left from an
    // earlier call.
    if (unscaledPicture) *unscaledPicture = 0;
    const bool drawable = OriginalWidth > 0 && OriginalHeight > 0 &&
                          OriginalWidth == ImageData.Width() &&
                          OriginalHeight == ImageData.Height();
    if (drawable) {
        QImage& surface = DstPictureBox.DrawingSurface(true);
        imaging::StretchToTopDown(ImageData, surface.bits(), surface.width(), surface.height(),
                                  surface.bytesPerLine(), imaging::RgbLayout::Rgba8888);
        DstPictureBox.update();
        if (DstPictureBox.AutoRedraw()) {
            DstPictureBox.TakeImageAsPicture();
            // A 1000 × 800 array drawn on a 500 × 400 surface fails this size test, because the
            // new picture no longer matches the array pixel for pixel.
            const QImage& picture = DstPictureBox.Picture();
            if (unscaledPicture && picture.width() == OriginalWidth &&
                picture.height() == OriginalHeight)
                *unscaledPicture = picture.cacheKey();
        }
    }
    // Runs even when nothing was drawn. Handlers may call back into the caller, which must have
    // its own state in order first, as PaintHotSpots does by clearing readKey_ beforehand.
    QApplication::processEvents();
}

}  // namespace korva::ui
