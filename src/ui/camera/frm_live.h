#pragma once

#include <QWidget>

#include "ui/widgets/fields.h"
#include "ui/widgets/picture_box.h"

namespace korva {

class Windows;

// "Live View": the camera's viewfinder picture with white guide lines, the
// crop rectangle mirrored from the main window, and jog buttons.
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

    // "Left" and "Right": a press runs Slew and starts the table turning
    // without waiting for the controller; a release with any button but the
    // right one stops it with "Z", again without waiting.
    void Command1_MouseDown(int Button);
    void Command1_MouseUp(int Button);
    void Command2_MouseDown(int Button);
    void Command2_MouseUp(int Button);

  protected:
    // Closing the window with its close box turns live view off.
    void closeEvent(QCloseEvent* e) override;

  private:
    Windows& windows_;
};

}  // namespace korva
