#pragma once

#include <QWidget>

#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"
#include "ui/widgets/picture_box.h"

namespace korva {

class App;

// The image viewer: one picture large beside the JPEG files of the current
// folder. The picture download handler loads each new picture into it.
class Form4 : public QWidget {
    Q_OBJECT
  public:
    explicit Form4(App& app);
    ~Form4() override;

    PictureBox Image1;    // the picture, stretched
    PictureBox Picture1;  // hidden: the same picture at its own size, to measure it
    FileListField File1;  // files of the main window's folder

    // The window's own surface turns the table by hand: a press starts it,
    // the left button one way and the right the other; a release stops it.
    void Form_MouseDown(int Button);
    void Form_MouseUp(int Button);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    App& app_;
};

}  // namespace korva
