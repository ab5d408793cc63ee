#include "ui/widgets/displayed_colour.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include "ui/widgets/zoom.h"

namespace korva::ui {

std::vector<std::int32_t> DisplayedColours(QWidget& window, std::span<const QPoint> points) {
    std::vector<std::int32_t> colours(points.size(), -1);
    std::vector<QPoint> pixels;
    pixels.reserve(points.size());
    QRect needed;
    // The points are of the window's designed layout, shown at its zoom.
    const double zoom = WindowZoom(&window);
    for (const QPoint& t : points) {
        const QPoint p(PixelOfTwip(t.x(), zoom), PixelOfTwip(t.y(), zoom));
        pixels.push_back(p);
        if (window.rect().contains(p)) needed |= QRect(p, QSize(1, 1));
    }
    if (needed.isEmpty()) return colours;
    // Only the few pixels asked for are rendered: the pointer readouts run on
    // every mouse move over a full-screen window.
    const QImage shown = window.grab(needed).toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = shown.devicePixelRatio();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!window.rect().contains(pixels[i])) continue;
        const QPoint at = pixels[i] - needed.topLeft();
        const int x = std::min(shown.width() - 1, static_cast<int>(at.x() * ratio));
        const int y = std::min(shown.height() - 1, static_cast<int>(at.y() * ratio));
        const QRgb c = shown.pixel(x, y);
        colours[i] = qRed(c) + 256 * qGreen(c) + 65536 * qBlue(c);
    }
    return colours;
}

}  // namespace korva::ui
