#pragma once

// The spin export's choices as `key=value` words, shared by the command line,
// operator scripts and the export dialog:
//   name=TEMPLATE    frame names ({base}, {row}, {frame}); default {base}_{row}_{frame}
//   start=0|1        number of the first row and frame (default 1)
//   padding=N        digits of the frame number, 1 to 9 (default 3)
//   size=PIXELS      long edge of the frames, 1000 to 4000 (default 2000); a
//                    smaller picture or crop keeps its own size
//   enlarge=yes|no   bring a smaller picture or crop up to the size (default no)
//   quality=Q        JPEG quality, 1 to 100 (default 90)
//   crop=none|axis|rect   whole picture, square about the axis, the run's rectangle
//   axis=F           the axis as a fraction of the width (default: the guide lines')
//   rect=X,Y,W,H     the crop rectangle in picture pixels (sets crop=rect)
//   webp=PIXELS      long edge of the animated WebP, 100 to 2000 (default 600)
//   frame-ms=MS      time each WebP frame shows, 20 to 5000 (default 100)
//   angle=DEGREES    what the turn covered (default 360)
//   direction=cw|ccw the table's turn seen from above (default cw)
//   profile=web|amazon  the marketplace the package is for (imaging/spin_profile.h):
//                    sets the frame names, size and crop its rules ask for (amazon:
//                    the product cut out on white, centred); words after it may
//                    change them within those rules (default web)
//   video=yes|no     an MP4 (H.264) of the turn beside the frames (default no)
//   video-fps=N      its frames a second, 1 to 60 (default: as the WebP, 1000 / frame-ms)
//   video-loops=N    times the turn plays in it, 1 to 20 (default 1)
//   background=keep|white|transparent   the product cut out on white or on
//                    transparency (PNG frames), or the background kept (default)
//   plate=PATH       a picture of the empty set, or a folder of a plate turn
//                    (matched to the frames by their order); without one, a
//                    key against a plain backdrop
//   centre=yes|no    one square crop for the turn with the table's axis in its middle
//   margin=PERCENT   with centre: the crop's side left free on each side, 0 to 40 (default 5)
//   shadow=yes|no    keep the product's shadow, soft, on white or transparency
//   base=NAME        the output folder's name (the command line gives it as --export-spin)
// Ranges are checked by CheckSpinSettings once all words are applied.

#include <string>

#include "imaging/spin_export.h"

namespace korva::imaging {

// Whether `key` is one of the words above.
bool IsSpinOption(const std::string& key);

// Applies one word; false with a reason when the key is unknown or the value
// is not of its kind.
bool ApplySpinOption(SpinSettings& s, const std::string& key, const std::string& value,
                     std::string* error);

}  // namespace korva::imaging
