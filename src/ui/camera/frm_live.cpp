#include "ui/camera/frm_live.h"

#include <QCloseEvent>

#include "ui/camera/live_view.h"
#include "ui/main/form2.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva {

frmLive::frmLive(Windows& app)
    : QWidget(nullptr),
      Image1(this, "Image1", true),
      Line1(this, "Line1"),
      Line2(this, "Line2"),
      Shape1(this, "Shape1"),
      Command1(this, "Command1", "Left"),
      Command2(this, "Command2", "Right"),
      windows_(app) {
    setObjectName("frmLive");
    setWindowTitle("Live View");
    setFixedSize(Px(4245), Px(3420));
    Image1.setGeometry(TwipsRect(120, 120, 4005, 2670));
    for (LineField* line : {&Line1, &Line2}) line->SetBorderColor(Qt::white);
    Line1.SetPoints(2040, 120, 2040, 2760);
    Line2.SetPoints(120, 1440, 4080, 1440);
    Shape1.setGeometry(TwipsRect(1440, 960, 1335, 1095));
    Shape1.SetBorderColor(Qt::red);
    Command1.setGeometry(TwipsRect(1080, 2880, 900, 375));
    Command2.setGeometry(TwipsRect(2160, 2880, 900, 375));
    for (QWidget* over : {static_cast<QWidget*>(&Line1), static_cast<QWidget*>(&Line2),
                          static_cast<QWidget*>(&Shape1)})
        over->raise();
    Command1.onMouseDown = [this](int b) { Command1_MouseDown(b); };
    Command1.onMouseUp = [this](int b) { Command1_MouseUp(b); };
    Command2.onMouseDown = [this](int b) { Command2_MouseDown(b); };
    Command2.onMouseUp = [this](int b) { Command2_MouseUp(b); };
}

frmLive::~frmLive() = default;

namespace {
constexpr int kRightButton = 2;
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

void frmLive::closeEvent(QCloseEvent* e) {
    LiveView::Command23_Click(windows_);
    e->accept();
}

}  // namespace korva
