#pragma once

#include <QWidget>

#include "ui/widgets/fields.h"
#include "ui/widgets/picture_box.h"

namespace korva {

class App;

// The image analysis window: the latest picture beside the one before it.
class Form6 : public QWidget {
    Q_OBJECT
  public:
    explicit Form6(App& app);
    ~Form6() override;

    LabelField Label14;  // "Current Image"
    PictureBox Image1;   // current picture
    LabelField Label15;  // "Previous Image"
    PictureBox Image2;   // previous picture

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
