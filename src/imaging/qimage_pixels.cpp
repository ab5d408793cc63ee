/*
 * Moves pixel rectangles in both directions between a QImage and a PixelArray. Each copy clips its
 * rectangle to both pictures, returns early when nothing is left, then picks a path from the
 * QImage's format. Two byte orders are copied row by row straight into the target; other formats
 * pass through a temporary RGBX picture, for which the function calls itself once. Rows are
 * counted from the top, so the PixelArray's line index is flipped on each access.
 */
#include "imaging/qimage_pixels.h"

#include <QPainter>
#include <algorithm>

#include "imaging/pixel_rows.h"

namespace korva::imaging {

namespace {

// The part of a w × h copy from (sx, sy) to (dx, dy) that lies inside both
// pictures; empty when nothing does.
struct Span {
    int sx, sy, dx, dy, w, h;
    bool empty() const { return w <= 0 || h <= 0; }
};

Span Clip(int sx, int sy, int w, int h, int dx, int dy, QSize src, QSize dst) {
    auto clipAxis = [](int& s, int& d, int& n, int srcLen, int dstLen) {
        // Start and target move together by the larger overhang, so pixels stay paired: s = -2, d
        // = -5, n = 10 gives shift 5, then s = 3, d = 0, n = 5. The length may end up negative,
        // which empty() also catches.
        const int shift = std::max({0, -s, -d});
        s += shift;
        d += shift;
        n -= shift;
        n = std::min({n, srcLen - s, dstLen - d});
    };
    clipAxis(sx, dx, w, src.width(), dst.width());
    clipAxis(sy, dy, h, src.height(), dst.height());
    return {sx, sy, dx, dy, w, h};
}

QSize SizeOf(const PixelArray& p) {
    return {p.Width(), p.Height()};
}

// Byte order of the formats copied directly; anything else goes through RGBX.
enum class Order { Rgbx, Argb32, Other };

// Premultiplied formats fall under Other, so Qt does their conversion.
Order OrderOf(QImage::Format f) {
    switch (f) {
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
            return Order::Rgbx;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            return Order::Argb32;
        default:
            return Order::Other;
    }
}

}  // namespace

void CopyToPixelArray(const QImage& src, int sx, int sy, int w, int h, PixelArray& dst, int dx,
                      int dy) {
    const Span c = Clip(sx, sy, w, h, dx, dy, src.size(), SizeOf(dst));
    if (c.empty()) return;
    const Order order = OrderOf(src.format());
    if (order == Order::Other) {
        // Cropping first limits the conversion to the clipped pixels; the crop then starts at (0,
        // 0).
        const QImage part = src.copy(c.sx, c.sy, c.w, c.h).convertToFormat(QImage::Format_RGBX8888);
        CopyToPixelArray(part, 0, 0, c.w, c.h, dst, c.dx, c.dy);
        return;
    }
    for (int row = 0; row < c.h; ++row) {
        std::uint8_t* out = dst.ScanLine(dst.Height() - 1 - (c.dy + row)).data() + 3 * c.dx;
        if (order == Order::Rgbx) {
            RgbxRowToBgr(src.constScanLine(c.sy + row) + 4 * c.sx, out, c.w);
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(c.sy + row)) + c.sx;
            for (int x = 0; x < c.w; ++x, ++in, out += 3) {
                out[0] = static_cast<std::uint8_t>(qBlue(*in));
                out[1] = static_cast<std::uint8_t>(qGreen(*in));
                out[2] = static_cast<std::uint8_t>(qRed(*in));
            }
        }
    }
}

void CopyFromPixelArray(const PixelArray& src, int sx, int sy, int w, int h, QImage& dst, int dx,
                        int dy) {
    const Span c = Clip(sx, sy, w, h, dx, dy, SizeOf(src), dst.size());
    if (c.empty()) return;
    const Order order = OrderOf(dst.format());
    if (order == Order::Other) {
        QImage part(c.w, c.h, QImage::Format_RGBX8888);
        CopyFromPixelArray(src, c.sx, c.sy, c.w, c.h, part, 0, 0);
        // Painting converts the part to the format of `dst`, which stays as it is.
        QPainter p(&dst);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(c.dx, c.dy, part);
        return;
    }
    for (int row = 0; row < c.h; ++row) {
        const std::uint8_t* in = src.ScanLine(src.Height() - 1 - (c.sy + row)).data() + 3 * c.sx;
        if (order == Order::Rgbx) {
            BgrRowToRgbx(in, dst.scanLine(c.dy + row) + 4 * c.dx, c.w);
        } else {
            auto* out = reinterpret_cast<QRgb*>(dst.scanLine(c.dy + row)) + c.dx;
            // qRgb sets alpha to 255, matching what BgrRowToRgbx writes.
            for (int x = 0; x < c.w; ++x, in += 3, ++out) *out = qRgb(in[2], in[1], in[0]);
        }
    }
}

}  // namespace korva::imaging
