#include "ui/rotation/frame_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace korva {

FrameBox::FrameBox(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
}

void FrameBox::SetPicture(const QImage& picture, const std::string& fileName) {
    picture_ = picture;
    fileName_ = fileName;
    shown_ = QImage();
    update();
}

void FrameBox::ClearPicture() {
    SetPicture(QImage());
}

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), palette().color(QPalette::Window).darker(110));
        return;
    }
    if (shown_.size() != size()) {
        // A frame slot is a fraction of its frame: most of the frame's pixels
        // are dropped quickly first, the last halving is smoothed.
        const QImage& from =
            picture_.width() > 4 * width() && picture_.height() > 4 * height()
                ? picture_.scaled(size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                : picture_;
        shown_ = from.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    p.drawImage(0, 0, shown_);
}

void FrameBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick();
}

}  // namespace korva
