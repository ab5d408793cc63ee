/*
 * Turns a zoom choice into a factor and converts between design twips and window pixels at that
 * factor. The factor is kept as a property of the top-level window, where PlaceTwips looks it up
 * for a widget lying on it. Lengths and edges are rounded to the nearest pixel, while the point
 * conversions round down or up so that they undo each other.
 */
#include "ui/widgets/zoom.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "ui/widgets/twips.h"

namespace korva::ui {

namespace {
constexpr const char* kZoomProperty = "korvaZoom";
}

std::vector<ZoomChoice> OfferedZooms() {
    return {{100}, {125}, {150}, {200}, {0}};
}

std::optional<ZoomChoice> ParseZoom(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '%')) t.pop_back();
    if (t == "fit") return ZoomChoice{0};
    int percent = 0;
    // from_chars stops at the first character it cannot use, so `end` must reach the end of the
    // text: "125 %" was trimmed to "125" and passes, "12x" does not.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), percent);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    if (percent < kMinZoomPercent || percent > kMaxZoomPercent) return std::nullopt;
    return ZoomChoice{percent};
}

std::string ZoomText(ZoomChoice zoom) {
    return zoom.fit() ? "fit" : std::to_string(zoom.percent);
}

double ZoomFactor(ZoomChoice zoom, QSize designed, QRect available) {
    if (!zoom.fit()) return zoom.percent / 100.0;
    // An empty size has no meaningful ratio and could divide by zero.
    if (designed.isEmpty() || available.isEmpty()) return 1.0;
    // The tighter direction decides: a 1000 × 700 design in 1920 × 1040 gives 1.92 and about
    // 1.486, which is cut to 1.45.
    const double across = static_cast<double>(available.width()) / designed.width();
    const double down = static_cast<double>(available.height()) / designed.height();
    // Whole steps of 5 %, so the fit does not change with a pixel of the screen.
    const double steps = std::floor(std::min(across, down) * 20.0 + 1e-9) / 20.0;
    return std::clamp(steps, kMinZoomPercent / 100.0, kMaxZoomPercent / 100.0);
}

double WindowZoom(const QWidget* widget) {
    if (!widget) return 1.0;
    const QWidget* window = widget->window();
    const QVariant v = window ? window->property(kZoomProperty) : QVariant();
    return v.isValid() ? v.toDouble() : 1.0;
}

// Pass the top-level window: WindowZoom reads the property from window(), so a value set on a
// child is not found.
void SetWindowZoom(QWidget* window, double zoom) {
    window->setProperty(kZoomProperty, zoom);
}

int ZoomPx(double twips, double zoom) {
    // Cutting and rounding differ: 29 twips are 1 pixel here but would round to 2.
    if (zoom == 1.0) return Px(static_cast<int>(twips));
    return static_cast<int>(std::lround(twips * zoom / kTwipsPerPixel));
}

QRect ZoomRect(int left, int top, int width, int height, double zoom) {
    if (zoom == 1.0) return TwipsRect(left, top, width, height);
    // At 1.25, neighbours 100 twips wide starting at 0 and 100 span pixels 0 to 8 and 8 to 17:
    // widths 8 and 9, with no gap.
    const int l = ZoomPx(left, zoom), t = ZoomPx(top, zoom);
    return QRect(l, t, ZoomPx(left + width, zoom) - l, ZoomPx(top + height, zoom) - t);
}

void PlaceTwips(QWidget& w, int left, int top, int width, int height) {
    w.setGeometry(ZoomRect(left, top, width, height, WindowZoom(&w)));
}

double TwipsAt(double pixels, double zoom) {
    return pixels * kTwipsPerPixel / zoom;
}

namespace {
// A factor such as 1.1 is not exact in binary: a twip that lies exactly on a
// pixel's edge must not fall into the pixel before it.
constexpr double kEdge = 1e-9;
}  // namespace

int PixelOfTwip(int twips, double zoom) {
    return static_cast<int>(std::floor(twips * zoom / kTwipsPerPixel + kEdge));
}

int TwipOfPixel(int pixel, double zoom) {
    // Rounding up finds the first twip inside the pixel: at 1.1, pixel 1 starts at 13.64, so 14 is
    // returned, and PixelOfTwip(14) is 1 again.
    return static_cast<int>(std::ceil(pixel * kTwipsPerPixel / zoom - kEdge));
}

double CoveringZoom(double zoom, QSize designed, QSize area) {
    if (zoom <= 1.0) return zoom;
    const double fit = ZoomFactor(ZoomChoice{0}, designed, QRect(QPoint(0, 0), area));
    // A zoom of 2 with a fit of 1.45 gives 1.45; with a fit of 0.8 it gives 1.
    return std::min(zoom, std::max(1.0, fit));
}

}  // namespace korva::ui
