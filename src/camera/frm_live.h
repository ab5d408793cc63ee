#pragma once

#include <QWidget>
#include <functional>

#include "ui/widgets/fields.h"
#include "ui/widgets/picture_box.h"

namespace korva {

class App;

// "Live View": the camera's viewfinder picture with white guide lines, the
// crop rectangle mirrored from the main window, and jog buttons.
class frmLive : public QWidget {
    Q_OBJECT
  public:
    explicit frmLive(App& app);
    ~frmLive() override;

    PictureBox Image1;
    LineField Line1;  // vertical guide
    LineField Line2;  // horizontal guide
    ShapeField Shape1;
    ButtonField Command1;  // "Left"
    ButtonField Command2;  // "Right"

    // Closing the window with its close box turns live view off.
    std::function<void()> onClosed;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    App& app_;
};

}  // namespace korva
