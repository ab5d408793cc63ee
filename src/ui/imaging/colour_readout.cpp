/*
 * Samples the colours a window shows at five points around the pointer and builds their averages
 * in text boxes, which are themselves the running sums. ReadFiveSamples gets the colours in one
 * call, splits each one into channels and adds a fifth of each channel to its box. The caller must
 * therefore zero the boxes before every call.
 */
#include "ui/imaging/colour_readout.h"

#include <QPainter>
#include <cmath>
#include <string>

#include "core/vb.h"
#include "ui/widgets/displayed_colour.h"

namespace korva::ui {

SwatchField::SwatchField(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SwatchField::SetFillColor(std::int32_t color) {
    fill_ = color;
    update();
}

void SwatchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(fill_ & 0xFF, (fill_ >> 8) & 0xFF, (fill_ >> 16) & 0xFF));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

ColourChannels SplitColour(std::int32_t color) {
    const std::int64_t c = color;
    ColourChannels out;
    // Rounding down, where integer division would cut towards zero, gives −1 a B of −1 and a rest
    // of 65535, hence G 255 and R 255. For 1971210, B is 30, the rest 5130, G 20 and R 10.
    out.b = static_cast<std::int64_t>(std::floor(static_cast<double>(c) / 65536.0));
    const std::int64_t rest = c - 65536 * out.b;
    out.g = static_cast<std::int64_t>(std::floor(static_cast<double>(rest) / 256.0));
    out.r = rest - 256 * out.g;
    return out;
}

std::array<QPoint, 5> FiveSamplePoints(int x, int y) {
    return {QPoint(x, y), QPoint(x + 1, y), QPoint(x - 1, y), QPoint(x, y + 1), QPoint(x, y - 1)};
}

void SetReadout(TextField& box, const std::string& text) {
    box.setText(QString::fromStdString(text));
    box.setCursorPosition(0);
}

void AddToBox(TextField& box, double term) {
    SetReadout(box, core::NumberText(core::Val(box.Text()) + term));
}

void ReadFiveSamples(QWidget& window, int x, int y, const ReadoutBoxes& boxes) {
    const std::array<QPoint, 5> points = FiveSamplePoints(x, y);
    const std::vector<std::int32_t> colours = DisplayedColours(window, points);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::int32_t c = colours[i];
        SetReadout(*boxes.raw, std::to_string(c));
        const ColourChannels ch = SplitColour(c);
        const double r = static_cast<double>(ch.r) / 5, g = static_cast<double>(ch.g) / 5,
                     b = static_cast<double>(ch.b) / 5;
        AddToBox(*boxes.r, r);
        AddToBox(*boxes.g, g);
        AddToBox(*boxes.b, b);
        if (boxes.luminescence) AddToBox(*boxes.luminescence, (r + g + b) / 3);
        // Black (0) and a point outside the window (−1) leave the swatch's earlier colour.
        if (i == 0 && c > 0 && boxes.swatch) boxes.swatch->SetFillColor(c);
    }
}

}  // namespace korva::ui
