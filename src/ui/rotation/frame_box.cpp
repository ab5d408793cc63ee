/*
 * Holds a picture and a copy scaled to the widget; setting a picture only stores it and requests a
 * repaint, and painting scales it when no copy of the right size is held.
 */
#include "ui/rotation/frame_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace korva::ui {

FrameBox::FrameBox(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
}

void FrameBox::SetPicture(const QImage& picture, const std::string& fileName,
                          const QImage& fitted) {
    picture_ = picture;
    fileName_ = fileName;
    // A fitted image of another size is dropped, so the next paint scales the picture itself.
    shown_ = !picture.isNull() && fitted.size() == size() ? fitted : QImage();
    update();
}

QImage FrameBox::Fit(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty()) return {};
    // A frame slot is a fraction of its frame: most of the frame's pixels
    // are dropped quickly first, the last halving is smoothed.
    const QImage& from =
        picture.width() > 4 * size.width() && picture.height() > 4 * size.height()
            ? picture.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            : picture;
    // For a 200x100 box, a 4000x3000 picture arrives here already cut to 400x200.
    return from.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    // After a resize the old copy no longer matches and is made again.
    if (shown_.size() != size()) shown_ = Fit(picture_, size());
    p.drawImage(0, 0, shown_);
}

void FrameBox::mouseReleaseEvent(QMouseEvent* e) {
    // A press released outside the box does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick();
}

}  // namespace korva::ui
