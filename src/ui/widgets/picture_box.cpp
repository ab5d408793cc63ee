#include "ui/widgets/picture_box.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>

#include "ui/widgets/twips.h"

namespace korva {

PictureBox::PictureBox(QWidget* parent, const char* name, bool stretch)
    : QWidget(parent), stretch_(stretch) {
    setObjectName(name);
}

bool PictureBox::LoadPicture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    if (image.isNull()) return false;
    picture_ = std::move(image);
    fileName_ = path;
    update();
    return true;
}

void PictureBox::SetPicture(const QImage& image) {
    picture_ = image;
    fileName_.clear();
    update();
}

void PictureBox::ClearPicture() {
    picture_ = QImage();
    fileName_.clear();
    update();
}

void PictureBox::SetStretch(bool stretch) {
    stretch_ = stretch;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(110));
    if (picture_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (stretch_)
        p.drawImage(rect(), picture_);
    else
        p.drawImage(QPoint(0, 0), picture_);
}

ShapeField::ShapeField(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeField::SetBorderWidth(int w) {
    border_ = w;
    update();
}

void ShapeField::SetBorderColor(QColor c) {
    color_ = c;
    update();
}

void ShapeField::paintEvent(QPaintEvent*) {
    if (border_ <= 0) return;
    QPainter p(this);
    QPen pen(color_, border_);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    const int half = border_ / 2;
    p.drawRect(
        rect().adjusted(half, half, -half - (border_ % 2 ? 0 : 1), -half - (border_ % 2 ? 0 : 1)));
}

LineField::LineField(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineField::SetPoints(int x1, int y1, int x2, int y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    reshape();
}

void LineField::SetBorderWidth(int w) {
    width_ = w;
    reshape();
}

void LineField::SetBorderColor(QColor c) {
    color_ = c;
    update();
}

void LineField::reshape() {
    const int pad = std::max(width_, 1);
    const int left = Px(std::min(x1_, x2_)) - pad, top = Px(std::min(y1_, y2_)) - pad;
    const int right = Px(std::max(x1_, x2_)) + pad, bottom = Px(std::max(y1_, y2_)) + pad;
    setGeometry(left, top, right - left + 1, bottom - top + 1);
    update();
}

void LineField::paintEvent(QPaintEvent*) {
    if (width_ <= 0) return;
    QPainter p(this);
    p.setPen(QPen(color_, width_));
    const QPoint origin = geometry().topLeft();
    p.drawLine(QPoint(Px(x1_), Px(y1_)) - origin, QPoint(Px(x2_), Px(y2_)) - origin);
}

}  // namespace korva
