#include "ui/imaging/form4.h"

#include <QMouseEvent>
#include <filesystem>

#include "app/app.h"
#include "ui/widgets/twips.h"

namespace korva {

namespace {
// The working folder may have been deleted since it was chosen: the list then
// starts empty rather than throwing out of the event that made the window.
std::string workingFolder() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}
}  // namespace

Form4::Form4(App& app)
    : QWidget(nullptr),
      Image1(this, "Image1", true),
      Picture1(this, "Picture1", false),
      File1(this, "File1", workingFolder()),
      app_(app) {
    setObjectName("Form4");
    setWindowTitle("KORVA-IMAGING");
    resize(Px(9840), Px(7500));
    Image1.setGeometry(TwipsRect(120, 960, 9562, 6375));
    File1.setGeometry(TwipsRect(7440, 120, 1935, 675));
    File1.SetPattern("*.jpg");
    Picture1.hide();
}

Form4::~Form4() = default;

void Form4::mousePressEvent(QMouseEvent* e) {
    Form_MouseDown(MouseButtonNumber(e->button()));
}

void Form4::mouseReleaseEvent(QMouseEvent* e) {
    Form_MouseUp(MouseButtonNumber(e->button()));
}

}  // namespace korva
