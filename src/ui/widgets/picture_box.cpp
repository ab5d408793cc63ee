/*
 * Keeps a picture and, apart from it, a surface that combines back colour, picture and drawings
 * and is what gets painted. The surface is built on demand when its size differs from the
 * widget's; drawing goes through DrawingSurface, which sets drawn_ so that a resize carries the
 * drawings over. Cls and loading a picture drop the surface and leave the rebuilding to the next
 * use. Both images are RGBX8888, which Point relies on when it reads bytes directly. The outline
 * and line widgets at the end hold no image and scale themselves by the window's zoom.
 */
#include "ui/widgets/picture_box.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "imaging/recycled_image.h"
#include "imaging/shown_picture.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/zoom.h"

namespace korva::ui {

namespace {
// Red is in the lowest byte: 255 is pure red, 65280 pure green and 16711680 pure blue. Bits above
// the third byte are ignored.
QColor toQColor(std::int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
std::int32_t fromQColor(const QColor& c) {
    return c.red() + 256 * c.green() + 65536 * c.blue();
}
// Lines keep their exact pixels: no smoothing, square ends.
QPen solidPen(std::int32_t color, int width) {
    QPen pen(toQColor(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    if (width <= 1) pen.setCosmetic(true);
    return pen;
}
}  // namespace

std::string NotShownText(const std::string& path, const std::string& refusal) {
    return "Not shown: " + std::filesystem::path(path).filename().string() + ", " + refusal;
}

PictureBox::PictureBox(QWidget* parent, const char* name, bool stretch)
    : QWidget(parent),
      stretch_(stretch),
      backColor_(fromQColor(palette().color(QPalette::Window).darker(110))) {
    setObjectName(name);
}

bool PictureBox::LoadPicture(const std::string& path, std::string* refusal) {
    QImage image = imaging::ReadShownPicture(path, refusal);
    // A failed read returns before anything is changed, so the box keeps its old picture and file
    // name.
    if (image.isNull()) return false;
    adoptPicture(std::move(image));
    fileName_ = path;
    return true;
}

void PictureBox::LoadPicture(const std::string& path, const QImage& image) {
    adoptPicture(image);
    fileName_ = path;
}

void PictureBox::SetPicture(const QImage& image) {
    adoptPicture(image);
    fileName_.clear();
}

void PictureBox::ClearPicture() {
    adoptPicture(QImage());
    fileName_.clear();
}

void PictureBox::adoptPicture(QImage image) {
    if (image.isNull()) {
        picture_ = QImage();
    } else if (image.hasAlphaChannel()) {
        // Transparent parts are flattened onto the back colour of this moment. A later
        // SetBackColor does not reach them, as the alpha is gone from picture_.
        QImage flat(image.size(), QImage::Format_RGBX8888);
        flat.fill(toQColor(backColor_));
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        picture_ = std::move(flat);
    } else {
        // In place when the caller's image is not shared (a freshly read file).
        image.convertTo(QImage::Format_RGBX8888);
        picture_ = std::move(image);
    }
    // Drawings belong to the old picture and go with the surface.
    surface_ = QImage();
    drawn_ = false;
    if (autoSize_ && !picture_.isNull()) resize(picture_.size());
    update();
}

void PictureBox::SetStretch(bool stretch) {
    stretch_ = stretch;
    // With drawings present the surface stays as it is, old scaling included, because composing it
    // again would lose them. Cls or a new picture brings the new mode in.
    if (!drawn_) surface_ = QImage();
    update();
}

void PictureBox::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_ && !picture_.isNull()) resize(picture_.size());
}

void PictureBox::SetBackColor(std::int32_t color) {
    backColor_ = color;
    // The back colour is part of the composed surface, so the surface has to be rebuilt, and
    // drawings are lost with it.
    Cls();
}

double PictureBox::toScale(int pixels) const {
    return scaleMode_ == ScaleUnits::Twip ? pixels * static_cast<double>(kTwipsPerPixel) : pixels;
}

int PictureBox::toPixels(double v) const {
    // Floor, not a plain cast: in pixel scale -0.5 becomes -1 and stays outside the box, where a
    // cast would give 0 and pull it onto the first column.
    const double px = scaleMode_ == ScaleUnits::Twip ? v / kTwipsPerPixel : v;
    return static_cast<int>(std::floor(px));
}

QImage PictureBox::compose(QSize size) const {
    QImage out(size, QImage::Format_RGBX8888);
    // An image is null for an empty size or when memory runs out, and painting on it would fail;
    // the drawing methods test for this too.
    if (out.isNull()) return out;
    out.fill(toQColor(backColor_));
    if (picture_.isNull()) return out;
    QPainter p(&out);
    if (stretch_) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(out.rect(), picture_);
    } else {
        p.drawImage(0, 0, picture_);
    }
    return out;
}

const QImage& PictureBox::surface() const {
    // Sizes are checked here rather than on resize events, which a hidden box
    // only receives once it is shown.
    if (surface_.size() != size()) {
        // Without drawings the old surface is simply replaced, so a stretched picture is scaled
        // from picture_ each time and not from an already scaled copy.
        QImage fresh = compose(size());
        if (drawn_ && !surface_.isNull() && !fresh.isNull()) {
            // Drawings stay where they were; new area shows the picture and back colour.
            QPainter p(&fresh);
            p.drawImage(0, 0, surface_);
        }
        surface_ = std::move(fresh);
    }
    return surface_;
}

QImage PictureBox::Image() const {
    // The copy shares its pixels with the surface until one of them is written to, so later
    // drawing does not alter what the caller holds.
    return surface();
}

void PictureBox::Cls() {
    surface_ = QImage();
    drawn_ = false;
    update();
}

// Passing `whole` means the caller will overwrite every pixel, so a missing surface is not
// composed first, and a shared one is replaced to spare Qt copying pixels that are about to be
// lost. Otherwise the drawing goes on top of the current content. The surface counts as drawn on
// from here, even if the caller then draws nothing.
QImage& PictureBox::DrawingSurface(bool whole) {
    if (whole && (surface_.size() != size() || !surface_.isDetached()))
        surface_ = imaging::RecycledImage(width(), height(), QImage::Format_RGBX8888);
    else
        surface();
    drawn_ = true;
    return surface_;
}

void PictureBox::TakeImageAsPicture() {
    // Must run while drawn_ is still set: if the box was resized, surface() carries the drawings
    // over only then. Afterwards Cls returns to this picture, drawings included.
    picture_ = surface();
    fileName_.clear();
    // The surface now shows exactly the picture, so it holds no drawings of its own.
    drawn_ = false;
    if (autoSize_) resize(picture_.size());
    update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2,
                      std::optional<std::int32_t> color) {
    QImage& s = DrawingSurface();
    if (s.isNull()) return;
    const QPoint a(toPixels(x1), toPixels(y1)), b(toPixels(x2), toPixels(y2));
    QPainter p(&s);
    p.setPen(solidPen(color.value_or(foreColor_), drawWidth_));
    p.drawLine(a, b);
    // Both ends belong to the line, whatever the rasteriser does with the last one.
    p.drawPoint(a);
    p.drawPoint(b);
    p.end();
    update();
}

void PictureBox::Box(double x1, double y1, double x2, double y2, std::optional<std::int32_t> color,
                     bool filled) {
    QImage& s = DrawingSurface();
    if (s.isNull()) return;
    // The corners may come in any order.
    const int l = std::min(toPixels(x1), toPixels(x2)), r = std::max(toPixels(x1), toPixels(x2));
    const int t = std::min(toPixels(y1), toPixels(y2)), b = std::max(toPixels(y1), toPixels(y2));
    const std::int32_t c = color.value_or(foreColor_);
    QPainter p(&s);
    if (filled) {
        p.fillRect(QRect(QPoint(l, t), QPoint(r, b)), toQColor(c));
    } else {
        p.setPen(solidPen(c, drawWidth_));
        // An outline drawn with a thin pen reaches one pixel past the rectangle's width, hence r -
        // l: from 2 to 5 it is 3 wide and covers columns 2 to 5, the same as the filled form.
        p.drawRect(QRect(l, t, r - l, b - t));
    }
    p.end();
    update();
}

void PictureBox::PaintPicture(const QImage& picture, double x1, double y1,
                              std::optional<double> width1, std::optional<double> height1,
                              double x2, double y2, std::optional<double> width2,
                              std::optional<double> height2) {
    if (picture.isNull()) return;
    const int sx = toPixels(x2), sy = toPixels(y2);
    // A missing source size runs to the picture's edge, and a missing target size equals the
    // source size, so nothing is scaled. In pixel scale a picture 400 wide with x2 = 100 gives 300
    // for both.
    const int sw = width2 ? toPixels(*width2) : picture.width() - sx;
    const int sh = height2 ? toPixels(*height2) : picture.height() - sy;
    const int dw = width1 ? toPixels(*width1) : sw;
    const int dh = height1 ? toPixels(*height1) : sh;
    // Leaves before DrawingSurface is called, so an empty area does not mark the box as drawn on.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    QImage& s = DrawingSurface();
    if (s.isNull()) return;
    QPainter p(&s);
    p.drawImage(QRect(toPixels(x1), toPixels(y1), dw, dh), picture, QRect(sx, sy, sw, sh));
    p.end();
    update();
}

std::int32_t PictureBox::Point(double x, double y) const {
    const int px = toPixels(x), py = toPixels(y);
    // -1 cannot be mistaken for a colour, since packed colours are never negative.
    if (px < 0 || py < 0 || px >= width() || py >= height()) return -1;
    // A plain picture at its own size is read where it lies, without composing
    // a surface for a single pixel.
    if (!drawn_ && !stretch_ && surface_.size() != size()) {
        // Beyond the picture lies the back colour; with no picture the width is 0, so this covers
        // the whole box.
        if (px >= picture_.width() || py >= picture_.height()) return backColor_;
        const uchar* p = picture_.constScanLine(py) + 4 * px;
        return p[0] + 256 * p[1] + 65536 * p[2];
    }
    // Four bytes per pixel with red first, so column 10 starts at byte 40.
    const uchar* p = surface().constScanLine(py) + 4 * px;
    return p[0] + 256 * p[1] + 65536 * p[2];
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, surface());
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

void ShapeField::SetTwipsRect(int left, int top, int width, int height) {
    // The rectangle is kept in twips so that Rezoom starts from the given numbers each time and
    // rounding does not build up.
    twips_ = QRect(left, top, width, height);
    Rezoom();
}

void ShapeField::Rezoom() {
    PlaceTwips(*this, twips_.x(), twips_.y(), twips_.width(), twips_.height());
}

void ShapeField::paintEvent(QPaintEvent*) {
    if (border_ <= 0) return;
    QPainter p(this);
    // A visible border never rounds away: width 1 at zoom 0.4 rounds to 0 and is raised to 1.
    const int border = std::max(1, static_cast<int>(std::lround(border_ * WindowZoom(this))));
    QPen pen(color_, border);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // The pen straddles the outline, so an outline half a border inside
    // keeps all four edges on the widget, whatever the width.
    const double half = border / 2.0;
    p.drawRect(QRectF(half, half, width() - border, height() - border));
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
    // The pen width is part of the widget's padding, so a new width needs new geometry, not just a
    // repaint.
    reshape();
}

void LineField::SetBorderColor(QColor c) {
    color_ = c;
    update();
}

int LineField::penWidth() const {
    return std::max(1, static_cast<int>(std::lround(width_ * WindowZoom(this))));
}

void LineField::reshape() {
    const double zoom = WindowZoom(this);
    // Room for the pen on all sides, without which a thick horizontal line would be clipped to a
    // one-pixel-high widget. With ends at pixels 10 and 50 and a pen of 3, the widget runs from 7
    // to 53 and is 47 wide.
    const int pad = std::max(penWidth(), 1);
    const int left = ZoomPx(std::min(x1_, x2_), zoom) - pad,
              top = ZoomPx(std::min(y1_, y2_), zoom) - pad;
    const int right = ZoomPx(std::max(x1_, x2_), zoom) + pad,
              bottom = ZoomPx(std::max(y1_, y2_), zoom) + pad;
    setGeometry(left, top, right - left + 1, bottom - top + 1);
    update();
}

void LineField::paintEvent(QPaintEvent*) {
    // penWidth() gives at least 1, so a width of zero has to be caught here to draw nothing.
    if (width_ <= 0) return;
    QPainter p(this);
    p.setPen(QPen(color_, penWidth()));
    const double zoom = WindowZoom(this);
    // The points are in the parent's coordinates while painting starts at the widget's own corner:
    // with the left edge at 7, an end at 10 is drawn at 3.
    const QPoint origin = geometry().topLeft();
    p.drawLine(QPoint(ZoomPx(x1_, zoom), ZoomPx(y1_, zoom)) - origin,
               QPoint(ZoomPx(x2_, zoom), ZoomPx(y2_, zoom)) - origin);
}

}  // namespace korva::ui
