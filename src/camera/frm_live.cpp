/*
 * Lays out a fixed-size window from twip coordinates, with the guides and crop rectangle stacked
 * over the picture, and reports its closing through a callback.
 */
#include "camera/frm_live.h"

#include <QCloseEvent>

#include "app/app.h"
#include "ui/widgets/twips.h"

namespace korva {

frmLive::frmLive(App& app)
    : QWidget(nullptr),
      Image1(this, "Image1", true),
      Line1(this, "Line1"),
      Line2(this, "Line2"),
      Shape1(this, "Shape1"),
      Command1(this, "Command1", "Left"),
      Command2(this, "Command2", "Right"),
      app_(app) {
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
    // These siblings overlap Image1, so their stacking order decides whether they are seen at all.
    for (QWidget* over : {static_cast<QWidget*>(&Line1), static_cast<QWidget*>(&Line2),
                          static_cast<QWidget*>(&Shape1)})
        over->raise();
}

frmLive::~frmLive() = default;

void frmLive::closeEvent(QCloseEvent* e) {
    // onClosed may be unset, and calling an empty std::function throws. It runs before the event
    // is accepted, while the window is still open.
    if (onClosed) onClosed();
    e->accept();
}

}  // namespace korva
