#pragma once

// The zoom of a window: its twip layout shown at a multiple of its designed
// size. Every position and size is multiplied alike, nothing is reflowed, so
// a window at 200 % is the designed window twice as large, its fonts and the
// pictures it shows drawn at that size. A window keeps its zoom as a property
// of its own, so what lies on it (lines, rectangles, its fields) is placed at
// the same scale; a window that was never zoomed is at 1.
//
// The operator's choice: 100, 125, 150 or 200 per cent, or "fit the screen",
// the largest zoom at which the main window fits the screen it is on.

#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korva::ui {

// A zoom the operator chose: a percentage, or the screen's fit.
struct ZoomChoice {
    int percent = 100;  // 0: fit the screen
    bool fit() const { return percent == 0; }
    bool operator==(const ZoomChoice&) const = default;
};

inline constexpr int kMinZoomPercent = 50;
inline constexpr int kMaxZoomPercent = 400;

// The choices the windows offer, in the order they offer them.
std::vector<ZoomChoice> OfferedZooms();
// "100", "125 %", "fit"; nothing for anything else or a percentage outside
// 50 to 400.
std::optional<ZoomChoice> ParseZoom(const std::string& text);
// "100" or "fit", as ParseZoom reads it back.
std::string ZoomText(ZoomChoice zoom);

// The factor of a choice: its percentage, or for "fit" the largest factor (in
// steps of 0.05, within 0.5 and 4) at which `designed` (a window's frame at
// 100 %) fits `available` (the screen's free area).
double ZoomFactor(ZoomChoice zoom, QSize designed, QRect available);

// The zoom of `widget`'s window; 1 for a window never zoomed.
double WindowZoom(const QWidget* widget);
// Gives `window` its zoom; its layout is the window's own business.
void SetWindowZoom(QWidget* window, double zoom);

// Pixels of a twip position or length at `zoom`. At zoom 1 these are the
// designed pixels exactly (15 twips to the pixel, cut to whole pixels).
int ZoomPx(double twips, double zoom);
// A twip rectangle at `zoom`: its edges are rounded, not its width, so two
// neighbours that touch at 100 % still touch and never overlap.
QRect ZoomRect(int left, int top, int width, int height, double zoom);
// Places `w` at a twip rectangle of its window, at the window's zoom.
void PlaceTwips(QWidget& w, int left, int top, int width, int height);
// A window position in pixels back to twips of its designed layout.
double TwipsAt(double pixels, double zoom);

// The window pixel that a twip point of the designed layout lies in, at
// `zoom` (rounding down, so that -1 twip lies left of the window).
int PixelOfTwip(int twips, double zoom);
// The first twip point of the designed layout that lies in a window pixel at
// `zoom`: PixelOfTwip gives that pixel back, and at zoom 1 it is the pixel
// times 15, as a window never zoomed has it. Pointer readouts read a pointer
// at a zoom as the layout point it shows.
int TwipOfPixel(int pixel, double zoom);

// The zoom of a window that covers a screen of `area` pixels and lays out a
// design of `designed` pixels at 100 %: the main window's `zoom`, but no
// larger than the largest that still shows the whole layout on the screen
// (in the steps of the screen's fit), and never below 100 % for that.
double CoveringZoom(double zoom, QSize designed, QSize area);

}  // namespace korva::ui
