#pragma once

// The colour readout of the picture windows (image analysis and viewer): five
// samples around the pointer, read from what the window shows, and their
// averages kept in text boxes. The running sums are the boxes' own texts: each
// sample reads a box's number, adds its share and writes the sum back, so the
// boxes end holding the five-point averages exactly as the program prints
// numbers (up to 15 significant digits, e.g. 85.3333333333333).

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>

#include "ui/widgets/fields.h"

namespace korva::ui {

// A filled square showing a colour value. Mouse events pass through to the window.
class SwatchField : public QWidget {
    Q_OBJECT
  public:
    SwatchField(QWidget* parent, const char* name);
    // RGB(r, g, b) = r + 256·g + 65536·b.
    std::int32_t FillColor() const { return fill_; }
    void SetFillColor(std::int32_t color);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::int32_t fill_ = 0xFFFFFF;
};

// A colour value split into its channels: B is the whole part of c / 65536
// rounded down, the rest divided by 256 gives G and leaves R. The value −1 of a
// point outside the window gives R 255, G 255, B −1.
struct ColourChannels {
    std::int64_t r = 0, g = 0, b = 0;
    bool operator==(const ColourChannels&) const = default;
};
ColourChannels SplitColour(std::int32_t color);

// The five sample points of a pointer at (x, y) twips, in the order they are
// read: the point, one twip right, one left, one down, one up.
std::array<QPoint, 5> FiveSamplePoints(int x, int y);

// Writes a readout box. The readout follows the mouse, so its boxes are
// painted once it has finished rather than at every one of its ~50 writes.
void SetReadout(TextField& box, const std::string& text);

// Adds `term` to the number the box shows and writes the sum back as text.
void AddToBox(TextField& box, double term);

// The boxes one set of five samples fills.
struct ReadoutBoxes {
    TextField* raw = nullptr;  // the last sample's colour value
    TextField* r = nullptr;    // the averages
    TextField* g = nullptr;
    TextField* b = nullptr;
    TextField* luminescence = nullptr;  // (R + G + B) / 3 averaged; none when null
    SwatchField* swatch = nullptr;      // takes the first sample when it is above 0
};

// Reads the five samples of (x, y) from what `window` shows and adds each
// one's fifth into the boxes, which the caller has set to "0".
void ReadFiveSamples(QWidget& window, int x, int y, const ReadoutBoxes& boxes);

}  // namespace korva::ui
