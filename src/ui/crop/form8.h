#pragma once

#include <QWidget>

#include "ui/widgets/picture_box.h"

namespace korva::ui {

// "Cropped Image": the latest cut-out, stretched to a view that the crop
// worker sizes. The window is always 1000 twips wider and higher than the view.
class Form8 : public QWidget {
    Q_OBJECT
  public:
    Form8();
    ~Form8() override;

    PictureBox Image1;  // the cut-out, stretched

    // The view's size in twips; the window follows it.
    double ViewWidth() const { return viewWidth_; }
    double ViewHeight() const { return viewHeight_; }
    void SetViewSize(double width, double height);

  private:
    double viewWidth_ = 2775;
    double viewHeight_ = 2055;
};

}  // namespace korva::ui
