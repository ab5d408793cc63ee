#pragma once

// Synthetic QImages for the imaging window-layer tests, described top-down in
// (r, g, b) as a viewer sees them.

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace korva::imaging::test {

using Rgb3 = std::array<int, 3>;  // r, g, b

// A width × height picture in `format` whose pixel at (x, row) is f(x, row).
inline QImage MakeImage(int width, int height, const std::function<Rgb3(int, int)>& f,
                        QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const Rgb3 c = f(x, row);
            image.setPixel(x, row, qRgb(c[0], c[1], c[2]));
        }
    return image.convertToFormat(format);
}

// A pattern in which every pixel differs from its neighbours and every channel
// differs from the others, so swapped channels, rows or columns show.
inline Rgb3 Pattern(int x, int row) {
    return {(x * 37 + row * 11 + 5) & 0xFF, (x * 13 + row * 71 + 100) & 0xFF,
            (x * 7 + row * 29 + 200) & 0xFF};
}

inline Rgb3 RgbAt(const QImage& image, int x, int row) {
    const QRgb p = image.pixel(x, row);
    return {qRed(p), qGreen(p), qBlue(p)};
}

// The largest difference of any channel of any pixel between two pictures;
// -1 when their sizes differ.
inline int LargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 3; ++i)
            most = std::max(most, std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]));
    return most;
}

// A colour value RGB(r, g, b) = r + 256·g + 65536·b.
constexpr std::int32_t Value(Rgb3 c) {
    return c[0] + 256 * c[1] + 65536 * c[2];
}

}  // namespace korva::imaging::test
