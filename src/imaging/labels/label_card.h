#pragma once

// The label card of the simulated studio: a white card standing in front of
// the product, carrying its text as a Code 128 barcode and as a QR code, side
// by side, both drawn by the barcode library's writers. The card is sized to
// the picture (its bars' height an eighth of the picture's, the QR code as
// tall), centred in the lower part of the picture, where a card leaning
// against the product would stand; a bar or module is at least two pixels
// wide, so the card grows with a long text and is cut at the picture's edges
// when it no longer fits, as a card too close to the lens would be.

#include <string>
#include <string_view>

#include "imaging/pixel_array.h"

namespace korva::imaging::labels {

// The longest text a card carries.
inline constexpr std::size_t kLabelCardLongest = 80;

// Why `text` cannot be put on a card, or empty when it can: 1 to
// kLabelCardLongest printable ASCII characters, the set both codes carry
// plainly.
std::string LabelCardRefusal(std::string_view text);

// Draws the card for `text` over `picture`. False, with the picture as it
// was and the reason in `error`, when the text is refused or the writer fails.
bool DrawLabelCard(PixelArray& picture, std::string_view text, std::string* error);

}  // namespace korva::imaging::labels
