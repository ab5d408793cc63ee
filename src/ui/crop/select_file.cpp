#include "ui/crop/select_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/vb.h"
#include "ui/crop/form8.h"
#include "ui/main/form2.h"
#include "ui/widgets/translated.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
// The main window's preview, in twips: a cut-out larger than it is shown at
// its width or height, keeping its proportions.
constexpr double kPreviewWidth = 4005;
constexpr double kPreviewHeight = 2670;

int pixel(float twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}
}  // namespace

std::string CropOutcomeText(CropOutcome outcome) {
    switch (outcome) {
        case CropOutcome::Cut:
            return Filled(QCoreApplication::translate("korva::ui::SelectFile", "Picture cropped"));
        case CropOutcome::NoSelection:
            return Filled(QCoreApplication::translate(
                "korva::ui::SelectFile", "Not cropped: no crop rectangle has been drawn"));
        case CropOutcome::NoPicture:
            return Filled(QCoreApplication::translate("korva::ui::SelectFile",
                                                      "Not cropped: no picture on display"));
        case CropOutcome::OutsidePicture:
            return Filled(QCoreApplication::translate(
                "korva::ui::SelectFile",
                "Not cropped: the crop rectangle lies outside the picture"));
    }
    return Filled(QCoreApplication::translate("korva::ui::SelectFile", "Not cropped"));
}

SelectFile::SelectFile(Windows& app)
    : QWidget(nullptr),
      picOriginal(this, "picOriginal", false),
      picCropped(this, "picCropped", false),
      windows_(app) {
    setObjectName("SelectFile");
    setWindowTitle("Select File");
    // Until a picture is loaded the source has the preview's size.
    picOriginal.setGeometry(TwipsRect(0, 0, 4005, 2670));
    picOriginal.SetAutoSize(true);
    picCropped.setGeometry(0, 0, 0, 0);
    picOriginal.hide();
    picCropped.hide();
}

SelectFile::~SelectFile() = default;

void SelectFile::mnuFileOpen_Click() {
    const QImage& preview = windows_.form2().Image1.Picture();
    if (preview.isNull())
        picOriginal.ClearPicture();
    else
        picOriginal.SetPicture(preview);
    picOriginal.hide();
    picCropped.hide();
    selecting_ = false;
}

void SelectFile::MouseDown2(float x, float y) {
    selecting_ = true;
    X1_ = X2_ = x;
    Y1_ = Y2_ = y;
    drawOutline();
}

void SelectFile::normalise() {
    if (X1_ > X2_) std::swap(X1_, X2_);
    if (Y1_ > Y2_) std::swap(Y1_, Y2_);
}

QRect SelectFile::SelectionPixels() const {
    const int left = pixel(std::min(X1_, X2_)), right = pixel(std::max(X1_, X2_));
    const int top = pixel(std::min(Y1_, Y2_)), bottom = pixel(std::max(Y1_, Y2_));
    return QRect(left, top, right - left, bottom - top);
}

void SelectFile::sizeCropped(QSize size) {
    // The box has no border, so its outer size is its inner area.
    picCropped.resize(size);
}

void SelectFile::MouseMove2(float x, float y, bool& pressed) {
    if (!pressed) return;
    drawOutline();
    X2_ = x;
    Y2_ = y;
    drawOutline();

    pressed = false;
    drawOutline();
    normalise();
    if (X2_ - X1_ == 0 || Y2_ - Y1_ == 0) return;
    sizeCropped(SelectionPixels().size());
    // The size shown is the box's outer size in screen pixels, a little under
    // the picture pixels it covers.
    Form2& f2 = windows_.form2();
    try {
        f2.Text35.SetText(std::to_string(core::CInt16(picCropped.height() * 0.995)));
        f2.Text36.SetText(std::to_string(core::CInt16(picCropped.width() * 0.995)));
    } catch (const core::Overflow&) {
        // A size beyond the field's range is not shown; the selection stands.
    }
}

CropOutcome SelectFile::MouseUp2(float, float, bool& pressed) {
    if (!pressed) return CropOutcome::NoSelection;
    pressed = false;
    drawOutline();
    normalise();
    if (X2_ - X1_ == 0 || Y2_ - Y1_ == 0) return CropOutcome::NoSelection;
    const QImage& source = picOriginal.Picture();
    if (source.isNull()) return CropOutcome::NoPicture;
    const QRect selection = SelectionPixels();
    if (selection.isEmpty()) return CropOutcome::NoSelection;
    // A rectangle drawn on a larger picture than this one keeps the part that
    // lies on it.
    const QRect cut = selection & source.rect();
    if (cut.isEmpty()) return CropOutcome::OutsidePicture;

    // Only the cut-out is copied; the source stays shared with the preview.
    sizeCropped(cut.size());
    picCropped.SetPicture(source.copy(cut));

    Form8& f8 = windows_.form8();
    f8.Image1.SetPicture(picCropped.Picture());
    const double outerWidth = Twips(picCropped.width());
    const double outerHeight = Twips(picCropped.height());
    const double ratio = outerHeight / outerWidth;
    if (outerWidth > kPreviewWidth)
        f8.SetViewSize(kPreviewWidth, kPreviewWidth * ratio);
    else if (outerHeight > kPreviewHeight)
        f8.SetViewSize(kPreviewHeight / ratio, kPreviewHeight);
    else
        f8.SetViewSize(f8.ViewWidth(), f8.ViewHeight());
    f8.show();
    return CropOutcome::Cut;
}

}  // namespace korva::ui
