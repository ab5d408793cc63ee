/*
 * Shows the camera's viewfinder frames, with guides, a magnifier, focus steps and jog buttons.
 * ShowFrame keeps each frame whole, and the magnifier cuts its part from that kept copy, so the
 * factor or point can change without a new frame. Both go through SetMagnification, which updates
 * the list, the guides and the caption before it redraws. The window's size is the main window's
 * zoom times its own percentage, applied by Rezoom. Jog presses go to the main window, focus steps
 * to the camera.
 */
#include "ui/camera/frm_live.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "ui/camera/live_view.h"
#include "ui/main/form2.h"
#include "ui/widgets/zoom.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
constexpr int kRightButton = 2;
// The view sizes offered, per cent of the window's designed size.
constexpr int kViewPercents[] = {100, 150, 200, 300};
// Indexed by the entry chosen in cmbMagnifier: entry 0, "Off", is factor 1. The constructor fills
// the list in this order, so both must change together.
constexpr int kMagnifications[] = {1, 2, 5, 10};
}  // namespace

frmLive::frmLive(Windows& app)
    : QWidget(nullptr),
      Image1(this, "Image1", true),
      Line1(this, "Line1"),
      Line2(this, "Line2"),
      Shape1(this, "Shape1"),
      Command1(this, "Command1", "Left"),
      Command2(this, "Command2", "Right"),
      lblSize(this, "lblSize", tr("View Size").toStdString()),
      cmbSize(this, "cmbSize", {}, "", false),
      lblMagnifier(this, "lblMagnifier", tr("Magnifier").toStdString()),
      cmbMagnifier(this, "cmbMagnifier", {}, "", false),
      lblFocus(this, "lblFocus", tr("Focus").toStdString()),
      cmbFocusStep(this, "cmbFocusStep", {}, "", false),
      cmdNear(this, "cmdNear", tr("Near").toStdString()),
      cmdFar(this, "cmdFar", tr("Far").toStdString()),
      lblInfo(this, "lblInfo"),
      windows_(app) {
    setObjectName("frmLive");
    setWindowTitle("Live View");
    for (LineField* line : {&Line1, &Line2}) line->SetBorderColor(Qt::white);
    // Twips in the window, not in the picture: layOut puts the picture at 120 to 4125 across and
    // 120 to 2790 down, so moving it there means moving these guides too.
    Line1.SetPoints(2040, 120, 2040, 2760);
    Line2.SetPoints(120, 1440, 4080, 1440);
    Shape1.SetTwipsRect(1440, 960, 1335, 1095);
    Shape1.SetBorderColor(Qt::red);
    for (QWidget* over : {static_cast<QWidget*>(&Line1), static_cast<QWidget*>(&Line2),
                          static_cast<QWidget*>(&Shape1)})
        over->raise();
    // Press and release are handled apart because the jog lasts as long as the button is held.
    Command1.onMouseDown = [this](int b) { Command1_MouseDown(b); };
    Command1.onMouseUp = [this](int b) { Command1_MouseUp(b); };
    Command2.onMouseDown = [this](int b) { Command2_MouseDown(b); };
    Command2.onMouseUp = [this](int b) { Command2_MouseUp(b); };

    for (const int p : kViewPercents) cmbSize.AddItem(tr("%1 %").arg(p).toStdString());
    cmbSize.setToolTip(tr("The size of the live view, kept for the next start"));
    cmbSize.onClick = [this] {
        const int i = cmbSize.ListIndex();
        // The bounds test keeps an index outside the table, such as -1 for no selection, from
        // reading past it.
        if (i >= 0 && i < static_cast<int>(std::size(kViewPercents)))
            SetViewPercent(kViewPercents[i], true);
    };
    cmbMagnifier.AddItem(tr("Off").toStdString());
    for (const int m : {2, 5, 10}) cmbMagnifier.AddItem(tr("%1×").arg(m).toStdString());
    cmbMagnifier.setCurrentIndex(0);
    cmbMagnifier.setToolTip(
        tr("Click the picture to choose the point to magnify about; a right "
           "click shows the whole picture again"));
    // Attached after the first entry is selected, so that selection cannot run SetMagnification
    // while the window is being built.
    cmbMagnifier.onClick = [this] {
        const int i = cmbMagnifier.ListIndex();
        if (i >= 0 && i < static_cast<int>(std::size(kMagnifications)))
            SetMagnification(kMagnifications[i]);
    };
    cmbFocusStep.AddItem(tr("Small steps").toStdString());
    cmbFocusStep.AddItem(tr("Medium steps").toStdString());
    cmbFocusStep.AddItem(tr("Large steps").toStdString());
    cmbFocusStep.setCurrentIndex(0);
    cmdNear.onClick = [this] { cmdNear_Click(); };
    cmdFar.onClick = [this] { cmdFar_Click(); };
    lblInfo.setWordWrap(true);
    lblInfo.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1.installEventFilter(this);
    // Until live view asks the body, there is nothing to focus.
    for (QWidget* w : std::initializer_list<QWidget*>{&cmdNear, &cmdFar, &cmbFocusStep}) {
        w->setEnabled(false);
        w->setToolTip(tr("Switch live view on to focus"));
    }

    // A kept value that is not offered falls back to 100, for example 125, which has no entry in
    // the list. Passing false below avoids writing back what was just read.
    viewPercent_ = windows_.viewSettings().liveViewPercent().value_or(100);
    if (std::find(std::begin(kViewPercents), std::end(kViewPercents), viewPercent_) ==
        std::end(kViewPercents))
        viewPercent_ = 100;
    SetViewPercent(viewPercent_, false);
}

frmLive::~frmLive() = default;

void frmLive::layOut() {
    // Starts from the application's font, not the window's own, so repeated layouts do not
    // multiply: at zoom 2 a 9 point font gives 18 each time, never 36.
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * WindowZoom(this));
    setFont(f);
    // The right column ends at 4365 + 1800 = 6165 and lblInfo at 2655 + 645 = 3300; 120 more
    // leaves the same margin as at the top left.
    setFixedSize(ZoomPx(6285, WindowZoom(this)), ZoomPx(3420, WindowZoom(this)));
    PlaceTwips(Image1, 120, 120, 4005, 2670);
    Line1.Rezoom();
    Line2.Rezoom();
    Shape1.Rezoom();
    PlaceTwips(Command1, 1080, 2880, 900, 375);
    PlaceTwips(Command2, 2160, 2880, 900, 375);
    // Beside the picture: its size, the magnifier and the focus steps.
    constexpr int kX = 4365, kW = 1800;
    PlaceTwips(lblSize, kX, 120, kW, 255);
    PlaceTwips(cmbSize, kX, 390, kW, 330);
    PlaceTwips(lblMagnifier, kX, 810, kW, 255);
    PlaceTwips(cmbMagnifier, kX, 1080, kW, 330);
    PlaceTwips(lblFocus, kX, 1500, kW, 255);
    PlaceTwips(cmbFocusStep, kX, 1770, kW, 330);
    PlaceTwips(cmdNear, kX, 2190, 870, 375);
    PlaceTwips(cmdFar, kX + 930, 2190, 870, 375);
    PlaceTwips(lblInfo, kX, 2655, kW, 645);
}

void frmLive::Rezoom() {
    // Must come before layOut, which reads this zoom back. A main window at 1.5 with a view of 200
    // per cent gives 3.0.
    SetWindowZoom(this, windows_.form2().Zoom() * viewPercent_ / 100.0);
    layOut();
}

void frmLive::SetViewPercent(int percent, bool keep) {
    viewPercent_ = percent;
    for (size_t i = 0; i < std::size(kViewPercents); ++i)
        if (kViewPercents[i] == percent) cmbSize.setCurrentIndex(static_cast<int>(i));
    Rezoom();
    if (!keep) return;
    std::string error;
    // A failed write only shows its error; the new size stays in use for this session.
    if (!windows_.viewSettings().setLiveViewPercent(percent, &error)) lblInfo.SetCaption(error);
}

void frmLive::Command1_MouseDown(int) {
    windows_.form2().JogStart("+S");
}

void frmLive::Command2_MouseDown(int) {
    windows_.form2().JogStart("-S");
}

void frmLive::Command1_MouseUp(int Button) {
    if (Button != kRightButton) windows_.form2().JogStop();
}

void frmLive::Command2_MouseUp(int Button) {
    if (Button != kRightButton) windows_.form2().JogStop();
}

// ---- The frame and the magnifier

void frmLive::ShowFrame(const std::string& path) {
    // A picture that cannot be loaded leaves the last frame in place.
    if (!Image1.LoadPicture(path)) return;
    frame_ = Image1.Picture();
    if (magnification_ > 1) showMagnified();
}

// Example: a 960 by 640 frame at 5× gives a part of 192 by 128. About (0.5, 0.5) it starts at
// (384, 256); about the right edge, left would be 864 and is held at 768. The lower bound of 1
// keeps a tiny frame from giving an empty part.
QRect frmLive::MagnifiedPart(QSize size) const {
    const int w = std::max(1, size.width() / magnification_);
    const int h = std::max(1, size.height() / magnification_);
    // About the point, but never past the frame's edges.
    const int left = std::clamp(static_cast<int>(std::lround(centre_.x() * size.width() - w / 2.0)),
                                0, std::max(0, size.width() - w));
    const int top = std::clamp(static_cast<int>(std::lround(centre_.y() * size.height() - h / 2.0)),
                               0, std::max(0, size.height() - h));
    return QRect(left, top, w, h);
}

void frmLive::showMagnified() {
    if (frame_.isNull()) return;
    if (magnification_ == 1) {
        Image1.SetPicture(frame_);
        return;
    }
    Image1.SetPicture(frame_.copy(MagnifiedPart(frame_.size())));
}

void frmLive::SetMagnification(int factor) {
    const bool was = magnification_ > 1;
    magnification_ = factor;
    for (size_t i = 0; i < std::size(kMagnifications); ++i)
        if (kMagnifications[i] == factor) cmbMagnifier.setCurrentIndex(static_cast<int>(i));
    // The guides and the crop outline belong to the whole frame.
    if (factor > 1 && !was) {
        // Saved only on leaving factor 1: going from 2× to 5× would find the outline already
        // hidden and lose its state. isVisibleTo answers for the outline itself, even while the
        // window is hidden.
        shapeShown_ = Shape1.isVisibleTo(this);
        for (QWidget* w : {static_cast<QWidget*>(&Line1), static_cast<QWidget*>(&Line2),
                           static_cast<QWidget*>(&Shape1)})
            w->hide();
    } else if (factor == 1 && was) {
        Line1.show();
        Line2.show();
        Shape1.setVisible(shapeShown_);
    }
    lblInfo.SetCaption(factor > 1 ? tr("%1× about %2 %, %3 % of the picture")
                                        .arg(factor)
                                        .arg(std::lround(centre_.x() * 100))
                                        .arg(std::lround(centre_.y() * 100))
                                        .toStdString()
                                  : std::string());
    showMagnified();
}

void frmLive::Image1_MouseDown(int Button, QPointF at) {
    if (Button == kRightButton) {
        // centre_ is left alone, so magnifying again returns to the same point.
        SetMagnification(1);
        return;
    }
    if (Image1.width() <= 0 || Image1.height() <= 0) return;
    const QPointF p(std::clamp(at.x() / Image1.width(), 0.0, 1.0),
                    std::clamp(at.y() / Image1.height(), 0.0, 1.0));
    if (magnification_ > 1 && !frame_.isNull()) {
        // A click on the magnified part chooses a point of that part.
        const QRect part = MagnifiedPart(frame_.size());
        // Turns the click into a fraction of the whole frame. With the part at 384, 192 wide, in a
        // frame of 960, a click three quarters across gives (384 + 144) / 960 = 0.55.
        centre_ = QPointF((part.x() + p.x() * part.width()) / frame_.width(),
                          (part.y() + p.y() * part.height()) / frame_.height());
    } else {
        centre_ = p;
    }
    // The factor is unchanged; the call refreshes the caption and redraws about the new point. At
    // factor 1 the point is just remembered for later.
    SetMagnification(magnification_);
}

bool frmLive::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &Image1 && event->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(event);
        Image1_MouseDown(MouseButtonNumber(m->button()), m->position());
        // The press ends here and does not reach the picture box's own handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Focus

void frmLive::UpdateFocusButtons() {
    const camera::CamResult<bool> can = windows_.camera().HasFocusDrive();
    const bool enabled = can.ok() && can.value();
    for (ButtonField* b : {&cmdNear, &cmdFar}) b->setEnabled(enabled);
    cmbFocusStep.setEnabled(enabled);
    if (enabled) {
        cmdNear.setToolTip(tr("One step of the focus motor towards the near end"));
        cmdFar.setToolTip(tr("One step of the focus motor towards the far end"));
        return;
    }
    // Tells a body without a focus drive from one that could not be asked.
    const QString why =
        can.ok() ? tr("This camera cannot drive its focus from the computer")
                 : tr("No camera to focus: %1").arg(QString::fromStdString(can.error().message));
    for (ButtonField* b : {&cmdNear, &cmdFar}) b->setToolTip(why);
    cmbFocusStep.setToolTip(why);
}

void frmLive::focusStep(camera::FocusDirection direction) {
    // Entries 0 to 2 become step sizes 1 to 3; with nothing selected, -1 is raised to 0 and gives
    // the small step.
    const auto size =
        static_cast<camera::FocusStepSize>(std::clamp(cmbFocusStep.ListIndex(), 0, 2) + 1);
    const camera::CamResult<> r = windows_.camera().DriveFocus(direction, size);
    if (r) {
        lblInfo.SetCaption(direction == camera::FocusDirection::Near
                               ? tr("Focus: a step nearer").toStdString()
                               : tr("Focus: a step farther").toStdString());
        return;
    }
    lblInfo.SetCaption(r.error().message);
    // Only a refusal for lack of support asks the body again and resets the buttons; after other
    // errors they stay usable for another try.
    if (r.unsupported()) UpdateFocusButtons();
}

void frmLive::cmdNear_Click() {
    focusStep(camera::FocusDirection::Near);
}

void frmLive::cmdFar_Click() {
    focusStep(camera::FocusDirection::Far);
}

void frmLive::closeEvent(QCloseEvent* e) {
    // Does nothing when the main window's Option1 is off, so the event is accepted here in either
    // case and the window still closes.
    LiveView::Command23_Click(windows_);
    e->accept();
}

}  // namespace korva::ui
