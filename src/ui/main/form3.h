#pragma once

#include <QWidget>

#include "ui/widgets/fields.h"

namespace korva::ui {

class Windows;

// "Mini Control": a small window that stands in for the main window while
// the operator works elsewhere on the screen. It starts runs with the main
// window's settings and gives the main window back with "Restore".
class Form3 : public QWidget {
    Q_OBJECT
  public:
    explicit Form3(Windows& app);
    ~Form3() override;

    TextField Text1;       // the picture file name, copied to and from the main window
    ButtonField Command1;  // "START"
    ButtonField Command2;  // "Restore"

    // "START": a short form of the main window's Start, with its storage check.
    void Command1_Click();
    // "Restore": the main window comes back in place of this one.
    void Command2_Click();
    // Lays the window out again at the main window's zoom.
    void Rezoom();

  protected:
    // Closing this window closes every other one, which ends the program.
    void closeEvent(QCloseEvent* event) override;

  private:
    Windows& windows_;
};

}  // namespace korva::ui
