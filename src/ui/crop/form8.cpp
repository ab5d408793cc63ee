#include "ui/crop/form8.h"

#include <cmath>

#include "ui/widgets/twips.h"

namespace korva::ui {

namespace {
// The view sits 120 twips in from the top left; the window is this much
// larger than the view.
constexpr int kViewInset = 120;
constexpr int kWindowMargin = 1000;

int twips(double v) {
    return static_cast<int>(std::lround(v));
}
}  // namespace

Form8::Form8() : QWidget(nullptr), Image1(this, "Image1", true) {
    setObjectName("Form8");
    setWindowTitle("Cropped Image");
    SetViewSize(viewWidth_, viewHeight_);
}

Form8::~Form8() = default;

void Form8::SetViewSize(double width, double height) {
    viewWidth_ = width;
    viewHeight_ = height;
    Image1.setGeometry(TwipsRect(kViewInset, kViewInset, twips(width), twips(height)));
    setFixedSize(Px(twips(width) + kWindowMargin), Px(twips(height) + kWindowMargin));
}

}  // namespace korva::ui
