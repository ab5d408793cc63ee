#include "ui/imaging/form6.h"

#include <QMouseEvent>

#include "app/app.h"
#include "ui/widgets/twips.h"

namespace korva {

Form6::Form6(App& app)
    : QWidget(nullptr),
      Label14(this, "Label14", "Current Image"),
      Image1(this, "Image1", true),
      Label15(this, "Label15", "Previous Image"),
      Image2(this, "Image2", true),
      app_(app) {
    setObjectName("Form6");
    setWindowTitle("Image Analysis");
    resize(Px(15000), Px(6600));
    Label14.setGeometry(TwipsRect(120, 1260, 3000, 255));
    Image1.setGeometry(TwipsRect(120, 1560, 7335, 4890));
    Label15.setGeometry(TwipsRect(7560, 1260, 3000, 255));
    Image2.setGeometry(TwipsRect(7560, 1560, 7335, 4890));
}

Form6::~Form6() = default;

void Form6::mousePressEvent(QMouseEvent* e) {
    Form_MouseDown(MouseButtonNumber(e->button()));
}

void Form6::mouseReleaseEvent(QMouseEvent* e) {
    Form_MouseUp(MouseButtonNumber(e->button()));
}

}  // namespace korva
