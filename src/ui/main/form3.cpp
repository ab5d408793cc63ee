// The small "Mini Control" window.

#include "ui/main/form3.h"

#include <QApplication>
#include <QCloseEvent>

#include "ui/main/form2.h"
#include "ui/main/run_messages.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/zoom.h"
#include "ui/windows.h"

namespace korva::ui {

Form3::Form3(Windows& app)
    : QWidget(nullptr),
      Text1(this, "Text1", "Enter File Name"),
      Command1(this, "Command1", "START"),
      Command2(this, "Command2", "Restore"),
      windows_(app) {
    setObjectName("Form3");
    setWindowTitle(core::kProgramTitle);
    Rezoom();
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
}

Form3::~Form3() = default;

void Form3::Rezoom() {
    const double zoom = windows_.form2().Zoom();
    SetWindowZoom(this, zoom);
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * zoom);
    setFont(f);
    setFixedSize(ZoomPx(3240, zoom), ZoomPx(1170, zoom));
    PlaceTwips(Text1, 120, 120, 3000, 300);
    PlaceTwips(Command1, 120, 540, 1455, 495);
    PlaceTwips(Command2, 1665, 540, 1455, 495);
}

void Form3::Command1_Click() {
    Form2& f2 = windows_.form2();
    if (f2.RunStepActive()) return;
    // Unlike the main window's START, the wire release does not count as a
    // place to keep the pictures here.
    if (f2.Check3.Value() == 0 && f2.Check4.Value() == 0) {
        windows_.dialogs().MsgBox(kChooseStorage);
        return;
    }
    f2.Text5.SetText(Text1.Text());
    f2.Text21.SetText(f2.Check7.Value() == 0 ? "Start" : "Done");
    Form1& f1 = windows_.form1();
    f1.Option1.SetValue(false);
    f2.RunExclusive([&f1] { f1.Command5_Click(); });
}

void Form3::Command2_Click() {
    Form2& f2 = windows_.form2();
    f2.Text5.SetText(Text1.Text());
    f2.show();
    hide();
}

void Form3::closeEvent(QCloseEvent* event) {
    windows_.form2().UnloadAllForms("Form3");
    event->accept();
}

}  // namespace korva::ui
