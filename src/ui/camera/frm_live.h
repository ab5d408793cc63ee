#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include "camera/camera.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {

class Windows;

// "Live View": the camera's viewfinder picture with white guide lines, the
// crop rectangle mirrored from the main window, and jog buttons.
//
// Beside them, for focusing: the picture at a larger size (the window's own
// zoom on top of the main window's), a magnifier that shows a part of the
// frame 2, 5 or 10 times larger about the point last clicked, and the focus
// motor's near and far steps where the body offers them (buttons disabled,
// with a tooltip saying why, where it does not).
class frmLive : public QWidget {
    Q_OBJECT
  public:
    explicit frmLive(Windows& app);
    ~frmLive() override;

    PictureBox Image1;
    LineField Line1;  // vertical guide
    LineField Line2;  // horizontal guide
    ShapeField Shape1;
    ButtonField Command1;  // "Left"
    ButtonField Command2;  // "Right"

    LabelField lblSize;       // "View Size"
    ListField cmbSize;        // 100 %, 150 %, 200 %, 300 % of the window
    LabelField lblMagnifier;  // "Magnifier"
    ListField cmbMagnifier;   // "Off", "2×", "5×", "10×"
    LabelField lblFocus;      // "Focus"
    ListField cmbFocusStep;   // small, medium or large steps
    ButtonField cmdNear;
    ButtonField cmdFar;
    LabelField lblInfo;  // the magnified point, or why a focus step failed

    // "Left" and "Right": a press runs Slew and starts the table turning
    // without waiting for the controller; a release with any button but the
    // right one stops it with "Z", again without waiting.
    void Command1_MouseDown(int Button);
    void Command1_MouseUp(int Button);
    void Command2_MouseDown(int Button);
    void Command2_MouseUp(int Button);

    // A viewfinder picture arrived: shown whole, or magnified about the point.
    void ShowFrame(const std::string& path);
    // The magnifier: 1 shows the whole frame; 2, 5 or 10 a part about `centre`
    // (0 to 1 across and down the frame).
    int Magnification() const { return magnification_; }
    void SetMagnification(int factor);
    QPointF MagnifiedPoint() const { return centre_; }
    // A click at `at` (pixels of Image1) chooses the point to magnify about.
    void Image1_MouseDown(int Button, QPointF at);
    // The part of a frame of `size` the magnifier shows, in its pixels.
    QRect MagnifiedPart(QSize size) const;
    // The whole frame shown last.
    const QImage& Frame() const { return frame_; }

    // One step of the focus motor, by the step chosen in the list.
    void cmdNear_Click();
    void cmdFar_Click();
    // Asks the body whether it can step its focus and sets the buttons so.
    void UpdateFocusButtons();

    // The view's size (100, 150, 200 or 300 per cent of the window), kept for
    // the next start when `keep` is set.
    int ViewPercent() const { return viewPercent_; }
    void SetViewPercent(int percent, bool keep);
    // Lays the window out again at the main window's zoom times its own size.
    void Rezoom();

  protected:
    // Closing the window with its close box turns live view off.
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layOut();
    void showMagnified();
    void focusStep(camera::FocusDirection direction);
    Windows& windows_;
    QImage frame_;
    int magnification_ = 1;
    QPointF centre_{0.5, 0.5};
    int viewPercent_ = 100;
    // Whether the crop rectangle was shown when the magnifier took the view.
    bool shapeShown_ = false;
};

}  // namespace korva::ui
