/*
 * Draws a text as a Code 128 barcode and a QR code on a card painted over a picture. The text is
 * checked first, then both codes are encoded at one pixel a module, and the card's measures follow
 * from the sizes of the picture and the codes. Both encodings come before the first painted
 * rectangle, so a text the library refuses leaves the picture as it was. Every painted part goes
 * through one clipping rectangle fill, which lets the layout run past the picture's edges.
 */
#include "imaging/labels/label_card.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <exception>

namespace korva::imaging::labels {

namespace {

constexpr std::uint8_t kInk = 24;
constexpr std::uint8_t kCard = 246;
constexpr std::uint8_t kEdge = 150;

// Fills a rectangle given from the picture's top left, cut at its edges.
void fill(PixelArray& p, int left, int top, int width, int height, std::uint8_t grey) {
    const int x0 = std::max(left, 0), x1 = std::min(left + width, p.Width());
    const int y0 = std::max(top, 0), y1 = std::min(top + height, p.Height());
    // An empty height just skips the loop, but an empty width would hand std::fill a reversed
    // range.
    if (x0 >= x1) return;  // wholly beside the picture
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* line = p.ScanLine(p.Height() - 1 - y).data();
        std::fill(line + 3 * x0, line + 3 * x1, grey);
    }
}

}  // namespace

std::string LabelCardRefusal(std::string_view text) {
    if (text.empty()) return "a label card needs a text";
    if (text.size() > kLabelCardLongest)
        return "a label card carries at most " + std::to_string(kLabelCardLongest) + " characters";
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    for (const char c : text)
        if (c < 0x20 || c > 0x7e) return "a label card carries printable ASCII characters only";
    return {};
}

bool DrawLabelCard(PixelArray& picture, std::string_view text, std::string* error) {
    if (std::string why = LabelCardRefusal(text); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    const std::string contents(text);
    try {
        // One pixel a module, no margins: the card places and scales them.
        const ZXing::BitMatrix bars = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                                          .setMargin(0)
                                          .encode(contents, 0, 1);
        const ZXing::BitMatrix qr = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setMargin(0)
                                        .encode(contents, 0, 0);
        const int w = picture.Width(), h = picture.Height();
        const int barHeight = std::max(h / 8, 24);
        // With w = 4000 and bars 112 modules wide, 1000 / 112 gives 8 pixels a module.
        const int barModule = std::max(2, w / 4 / std::max(bars.width(), 1));
        const int qrModule = std::max(2, barHeight / std::max(qr.width(), 1));
        const int quiet = 10 * barModule;  // the quiet zone Code 128 asks for
        // The gap between the codes serves as quiet zone for both, so it takes the larger need:
        // ten bar modules or four QR modules.
        const int pad = std::max(quiet, 4 * qrModule);
        const int barsWidth = bars.width() * barModule, qrSide = qr.width() * qrModule;
        const int cardWidth = quiet + barsWidth + pad + qrSide + pad;
        const int cardHeight = pad + std::max(barHeight, qrSide) + pad;
        const int left = (w - cardWidth) / 2;
        const int top = h - h / 20 - cardHeight;

        // The edge is painted first and two pixels larger all round; the card then covers all but
        // that rim.
        fill(picture, left - 2, top - 2, cardWidth + 4, cardHeight + 4, kEdge);
        fill(picture, left, top, cardWidth, cardHeight, kCard);
        const int barsLeft = left + quiet, codesTop = top + pad;
        // Row 0 stands for the whole barcode, whose rows are all alike.
        for (int x = 0; x < bars.width(); ++x)
            if (bars.get(x, 0))
                fill(picture, barsLeft + x * barModule, codesTop, barModule, barHeight, kInk);
        const int qrLeft = barsLeft + barsWidth + pad;
        for (int y = 0; y < qr.height(); ++y)
            for (int x = 0; x < qr.width(); ++x)
                if (qr.get(x, y))
                    fill(picture, qrLeft + x * qrModule, codesTop + y * qrModule, qrModule,
                         qrModule, kInk);
    } catch (const std::exception& e) {
        if (error) *error = std::string("the label card could not be drawn: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace korva::imaging::labels
