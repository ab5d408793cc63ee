// The main window's picture workbench: a picked file shown in the preview,
// the folder chooser, the guide lines over the preview, the crop rectangle
// dragged over it, and the buttons that open the picture tools.

#include <QLocale>
#include <QMouseEvent>
#include <cmath>
#include <filesystem>

#include "core/dialogs.h"
#include "imaging/picture_preview.h"
#include "imaging/shown_picture.h"
#include "ui/camera/frm_live.h"
#include "ui/crop/select_file.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/zoom.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// The preview frame's top left on the window, and the guide lines' centre.
constexpr float kPreviewLeft = 4440;
constexpr float kPreviewTop = 3240;
// The frame's height in twips: nothing changes it.
constexpr int kPreviewHeight = 2670;
// The centre is 1980 twips right of the frame's corner and 1320 below it, the middle of a 3960 by
// 2640 frame. It stays fixed when "1.5" or "1.3" changes the frame's width.
constexpr int kCentreX = 6420;
constexpr int kCentreY = 4560;
// The live view window's picture lies this far up and left of the preview.
constexpr float kLiveOffsetX = 4260;
// With both offsets taken off, the preview's corner (4440, 3240) falls at (180, 120) in the live
// view window.
constexpr float kLiveOffsetY = 3120;

constexpr const char* kFolderFilter =
    " All Files (*.*)| *.*|JPEG Files (*.jpg) | *.jpg|Raw Files (*.cr2)|*.cr2";

// Rounds to the nearest twip, where a plain cast would cut the fraction off: 3519.999 gives 3520,
// not 3519.
int whole(float twips) {
    return static_cast<int>(std::lround(twips));
}

// A number as the operator's locale writes it, without thousands separators.
std::string localeNumber(float value) {
    // Without this a position such as 6420 could be written with a separator inside it. The 'g'
    // format with seven digits also leaves out trailing zeros.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'g', 7).toStdString();
}

// Packs the held buttons into one number, so left and right together give 3. Zero means no button
// is down, which is what Form_MouseMove tests for.
int heldButtons(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

}  // namespace

void Form2::File1_Click() {
    const std::string name = File1.FileName();
    if (!ShowsAsPicture(name)) return;
    const std::string path = Dir1.Path() + "/" + name;
    // A file that is missing or no picture leaves both pictures as they were;
    // one too large to show is named on the status line.
    std::string refusal;
    if (!imaging::ShownPictureHeaderReads(path, &refusal)) {
        if (!refusal.empty()) Text2.SetText(NotShownText(path, refusal));
        return;
    }
    // The pictures shown go first, so the new one is read into their memory
    // instead of a camera picture's size being held twice. A file damaged past
    // its header then leaves both views empty, which is what it shows.
    PictureBox& viewer = windows_.form4().Picture1;
    Image1.ClearPicture();
    viewer.ClearPicture();
    // The picture's preview, when it has a fresh one, is shown at once, while
    // the picture itself is read; a picture that then cannot be read leaves
    // the box empty, as without it.
    if (QImage first; isVisible() && imaging::ReadPreview(path, QSize(1, 1), first)) {
        Image1.SetPicture(first);
        Image1.repaint();
        Image1.ClearPicture();
    }
    // Read once, shown in both.
    if (!Image1.LoadPicture(path)) return;
    viewer.LoadPicture(path, Image1.Picture());
}

void Form2::Command16_Click() {
    cCommonDialog dialog(windows_.dialogs());
    std::string fileName = "Open", fileTitle, filter = kFolderFilter;
    bool readOnly = false;
    std::int32_t filterIndex = 1, flags = 0;
    std::error_code ec;
    const std::filesystem::path remembered = std::filesystem::current_path(ec);
    std::string chosen = remembered.string();
    if (dialog.VBGetOpenFileName(fileName, fileTitle, false, false, readOnly, false, filter,
                                 filterIndex, chosen, "Root/Drive/Folder", "", this, flags)) {
        // The folder the dialog was left in: the named entry's, or the entry
        // itself when it is a folder.
        const std::filesystem::path entry(fileName);
        chosen = std::filesystem::is_directory(entry, ec) ? entry.string()
                                                          : entry.parent_path().string();
    }
    if (!std::filesystem::is_directory(chosen, ec)) return;
    if (Check7.Value() == 1 && Check18.Value() == 1) {
        Text30.SetText(chosen);
        Dir1.SetPath(chosen);
        std::filesystem::current_path(remembered, ec);
        return;
    }
    Dir1.SetPath(chosen);
    Text4.SetText(chosen);
    Text25.SetText(chosen);
    File1.SetPath(Dir1.Path());
    Form4& viewer = windows_.form4();
    viewer.File1.SetPath(Dir1.Path());
}

// --- Guide lines -----------------------------------------------------------

void Form2::Slider2_Change() {
    // The two vertical lines move apart evenly about the centre: a value of 300 puts them at 6720
    // and 6120. Their heights are kept.
    const int v = Slider2.Value();
    Line1.SetPoints(kCentreX + v, Line1.Y1(), kCentreX + v, Line1.Y2());
    Line3.SetPoints(kCentreX - v, Line3.Y1(), kCentreX - v, Line3.Y2());
}

void Form2::Slider3_Change() {
    // The same for the horizontal pair, so 200 gives 4760 and 4360.
    const int v = Slider3.Value();
    Line2.SetPoints(Line2.X1(), kCentreY + v, Line2.X2(), kCentreY + v);
    Line6.SetPoints(Line6.X1(), kCentreY - v, Line6.X2(), kCentreY - v);
}

void Form2::Slider4_Change() {
    const int w = Slider4.Value();
    for (LineField* line : {&Line1, &Line2, &Line3, &Line4, &Line5, &Line6}) {
        // Zero means hidden. The border width is then left alone, so zero is never passed on as a
        // width.
        line->setVisible(w != 0);
        if (w != 0) line->SetBorderWidth(w);
    }
    Shape1.setVisible(w != 0);
    if (w != 0) Shape1.SetBorderWidth(w);
}

void Form2::Command21_Click() {
    // The lines are moved directly as well as through the sliders, so centring does not depend on
    // a slider already at zero reporting a change.
    Line1.SetPoints(kCentreX, Line1.Y1(), kCentreX, Line1.Y2());
    Line3.SetPoints(kCentreX, Line3.Y1(), kCentreX, Line3.Y2());
    Slider2.SetValue(0);
    Line2.SetPoints(Line2.X1(), kCentreY, Line2.X2(), kCentreY);
    Line6.SetPoints(Line6.X1(), kCentreY, Line6.X2(), kCentreY);
    const QColor colour = Check17.Value() == 1 ? QColor(Qt::white) : QColor(Qt::black);
    for (LineField* line : {&Line1, &Line2, &Line3, &Line4, &Line5, &Line6})
        line->SetBorderColor(colour);
    Shape1.SetBorderColor(colour);
    Slider3.SetValue(0);
}

// The frame's width is kept in twips, so a zoom shows the changed frame too.
void Form2::Command14_Click() {
    const float height = static_cast<float>(Twips(Px(kPreviewHeight)));
    previewWidthTwips_ = whole(height * 1.5f);
    PlaceTwips(Image1, static_cast<int>(kPreviewLeft), static_cast<int>(kPreviewTop),
               previewWidthTwips_, kPreviewHeight);
}

void Form2::Command15_Click() {
    const float height = static_cast<float>(Twips(Px(kPreviewHeight)));
    previewWidthTwips_ = whole(height * 1.333333f);
    PlaceTwips(Image1, static_cast<int>(kPreviewLeft), static_cast<int>(kPreviewTop),
               previewWidthTwips_, kPreviewHeight);
    for (LineField* line : {&Line1, &Line2, &Line3, &Line4, &Line5, &Line6}) line->hide();
    Shape1.hide();
    Slider4.SetValue(0);
}

// --- Tool buttons ----------------------------------------------------------

void Form2::Command5_Click() {
    windows_.form4().show();
}

void Form2::Command24_Click() {
    if (!Option3.Value()) {
        windows_.dialogs().MsgBox("Select Com Port");
        return;
    }
    windows_.form6().show();
}

void Form2::Combo9_Click() {
    static constexpr const char* kReadMode[] = {"2", "14", "16", "18"};
    static constexpr const char* kDivisor[] = {"1", "2", "4", "8"};
    const int i = Combo9.ListIndex();
    // With no valid entry selected both fields keep their values. Otherwise the tables are read as
    // pairs: index 2 gives "16" and "4".
    if (i < 0 || i > 3) return;
    Text31.SetText(kReadMode[i]);
    Text32.SetText(kDivisor[i]);
}

// --- The crop drag -----------------------------------------------------------

// In whole pixels of the designed window, whatever the zoom.
float Form2::PreviewWidth() const {
    return static_cast<float>(Twips(Px(previewWidthTwips_)));
}

// The mouse area is the frame with its edges; after "1.3" or "1.5" its right
// edge follows the frame, so what is cut is what was drawn over.
bool Form2::OverPreview(float X, float Y) const {
    const float bottom = kPreviewTop + static_cast<float>(Twips(Px(kPreviewHeight)));
    return X >= kPreviewLeft && X <= kPreviewLeft + PreviewWidth() && Y >= kPreviewTop &&
           Y <= bottom;
}

void Form2::Form_MouseDown(int, float X, float Y) {
    if (!OverPreview(X, Y)) return;
    cropDragging_ = true;
    Text37.SetText(localeNumber(X));
    Text38.SetText(localeNumber(Y));
    SelectFile& worker = windows_.cropWorker();
    worker.mnuFileOpen_Click();
    cropPictureWidth_ = static_cast<float>(worker.picOriginal.ScaleWidth());
    cropPictureHeight_ = static_cast<float>(worker.picOriginal.ScaleHeight());
    Shape1.SetTwipsRect(whole(X), whole(Y), 0, 0);
    Shape1.show();
    ShapeField& live = windows_.liveWindow().Shape1;
    live.SetTwipsRect(whole(X - kLiveOffsetX), whole(Y - kLiveOffsetY), 0, 0);
    live.show();
    cropStartX_ = X;
    cropStartY_ = Y;
    const float frameHeight = static_cast<float>(Twips(Px(kPreviewHeight)));
    worker.MouseDown2((X - kPreviewLeft) / PreviewWidth() * cropPictureWidth_,
                      (Y - kPreviewTop) / frameHeight * cropPictureHeight_);
}

void Form2::Form_MouseMove(int Button, float X, float Y) {
    if (Button == 0 || !cropDragging_ || !OverPreview(X, Y)) return;
    const float width = X - cropStartX_, height = Y - cropStartY_;
    // A drag up or to the left of its start leaves the rectangle as it was.
    if (width < 0 || height < 0) return;
    Shape1.SetTwipsRect(whole(cropStartX_), whole(cropStartY_), whole(width), whole(height));
    ShapeField& live = windows_.liveWindow().Shape1;
    live.SetTwipsRect(live.TwipsRect().x(), live.TwipsRect().y(), whole(width), whole(height));
    const float frameHeight = static_cast<float>(Twips(Px(kPreviewHeight)));
    bool pressed = true;
    windows_.cropWorker().MouseMove2((X - kPreviewLeft) / PreviewWidth() * cropPictureWidth_,
                                     (Y - kPreviewTop) / frameHeight * cropPictureHeight_, pressed);
}

void Form2::Form_MouseUp(int, float X, float Y) {
    const bool dragging = cropDragging_;
    cropDragging_ = false;
    if (!dragging || !OverPreview(X, Y)) return;
    if (!Image1.HasPicture()) {
        windows_.dialogs().MsgBox("You must have an image on display");
        return;
    }
    Text33.SetText(localeNumber(X));
    Text34.SetText(localeNumber(Y));
    const float frameHeight = static_cast<float>(Twips(Px(kPreviewHeight)));
    const float x = (X - kPreviewLeft) / PreviewWidth() * cropPictureWidth_;
    const float y = (Y - kPreviewTop) / frameHeight * cropPictureHeight_;
    Text39.SetText(localeNumber(x));
    Text40.SetText(localeNumber(y));
    bool pressed = true;
    // A release that cuts nothing (no movement) ends quietly, as the drag does.
    (void)windows_.cropWorker().MouseUp2(x, y, pressed);
    Check23.SetValue(1);
    ShowCropNotice();
}

void Form2::mousePressEvent(QMouseEvent* event) {
    Form_MouseDown(MouseButtonNumber(event->button()), TwipsOf(event->position().x()),
                   TwipsOf(event->position().y()));
}

void Form2::mouseMoveEvent(QMouseEvent* event) {
    Form_MouseMove(heldButtons(event->buttons()), TwipsOf(event->position().x()),
                   TwipsOf(event->position().y()));
}

void Form2::mouseReleaseEvent(QMouseEvent* event) {
    Form_MouseUp(MouseButtonNumber(event->button()), TwipsOf(event->position().x()),
                 TwipsOf(event->position().y()));
}

}  // namespace korva::ui
