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

  private:
    App& app_;
};

}  // namespace korva
