#pragma once

// The virtual studio the simulated camera photographs: a grey backdrop, the
// turntable with its degree ticks and red zero mark, and on it a patterned vase
// (a colour wheel around it, bands, a checker, a barcode label, fine grain) and
// a glass bead near the rim. The vase and the bead turn with the table, so each
// table angle gives a different picture, and the lights leave a few hot spots
// that clip to white, as a studio picture's highlights do.
//
// Other sets stand on the same table for the cut-out's tests: the empty set (a
// plate: backdrop and table alone), a white mug with a handle on the light
// backdrop, and the vase placed off the table's centre, so that it swings
// about the axis as the table turns. The renderer can also give the true
// silhouette of what stands on the table (not the table, the backdrop or the
// shadow), pixel for pixel.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/pixel_array.h"

namespace korva::camera {

// What the body's settings do to the picture.
struct SceneLook {
    double exposureEv = 0;        // brightness in stops relative to a metered exposure
    double zoom = 1;              // magnification about the picture's centre (1 = widest)
    std::int32_t contrast = 0;    // picture style, -4..4
    std::int32_t saturation = 0;  // picture style, -4..4
    bool monochrome = false;
    std::int32_t wbAmberBlue = 0;     // white-balance shift, -9 (blue) .. 9 (amber)
    std::int32_t wbGreenMagenta = 0;  // -9 (magenta) .. 9 (green)
};

// What stands on the table.
enum class StudioSet {
    Vase,     // the patterned vase and the glass bead at the table's centre
    Empty,    // nothing: the plate of the set
    Mug,      // a white mug with a handle, on the light backdrop
    OffAxis,  // the vase (no bead) away from the table's centre
};

// "vase", "empty", "mug", "offaxis"; false for any other word.
bool ParseStudioSet(const std::string& word, StudioSet& set);

// Renders the studio at table angle `angleDeg` into `picture`, which becomes a
// width × height picture. The same arguments always give the same pixels.
// With `truth`, it becomes width × height bytes, top line first: 255 where the
// pixel shows what stands on the table, 0 elsewhere. False, with `picture`
// empty, when the size cannot be held.
bool RenderStudio(imaging::PixelArray& picture, std::int32_t width, std::int32_t height,
                  double angleDeg, const SceneLook& look, StudioSet set = StudioSet::Vase,
                  std::vector<std::uint8_t>* truth = nullptr);

}  // namespace korva::camera
