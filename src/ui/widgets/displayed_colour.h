#pragma once

// The colour a window shows at a point, read from the window's own rendering
// rather than from the screen: it works on any desktop, headless included,
// and needs no permission to capture the screen.

#include <QPoint>
#include <cstdint>
#include <span>
#include <vector>

class QWidget;

namespace korva::ui {

// The colours `window` shows at `points`, given in twips of its designed
// layout from the top left of its client area (15 twips to the pixel at the
// window's zoom; a point belongs to the pixel it lies in). Each is RGB(r, g, b) = r + 256·g +
// 65536·b, or −1 for a point outside the window. Everything the window shows counts: pictures,
// controls, shapes.
std::vector<std::int32_t> DisplayedColours(QWidget& window, std::span<const QPoint> points);

}  // namespace korva::ui
