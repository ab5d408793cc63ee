#pragma once

// The product's mask in one frame, from a plate: a picture of the empty set
// taken with the same light and settings (or, without one, a model of a plain
// backdrop, backdrop.h). Two steps, so that the costly work is done small:
//
//   1. CoarseCutOut, on the frame and the plate reduced to about 750 pixels
//      across: the frame's exposure and white balance measured against the
//      plate on what is background in both, the difference to the plate, the
//      table's and backdrop's shadows (darker, with the plate's own hue) told
//      apart from the product, specks and small gaps cleaned, holes that show
//      the plate (a mug's handle) kept open, then the edge settled by GrabCut
//      in a narrow band about it.
//   2. RefineEdge, at the picture's own size: only the reduced mask's edge cells
//      are worked again, pixel by pixel, by difference matting against the
//      plate (how far the pixel lies from the plate towards the product's own
//      colour there), so that the edge is neither stair-stepped by the
//      reduction nor haloed by the backdrop.
//
// Composite then puts the product on white (pure 255 outside it, the edge
// blended), on transparency (premultiplied colour and coverage), or keeps
// the background, all with the frame's exposure made even with the plate's.
//
// Pictures are 8-bit RGB, scan lines top-down (imaging/resample.h's RgbView);
// nothing here reads a file or keeps state between calls.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/resample.h"

namespace korva::imaging::cutout {

// A frame against its plate: frame ≈ gain × plate on the background, per channel.
struct Gain {
    double c[3] = {1, 1, 1};
};

// A reduced mask and what the later steps take from it.
struct CoarseMask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> product;  // 255 product, 0 background
    std::vector<std::uint8_t> shadow;   // how dark the product's shadow makes the set, 0..255
    // The product's own colour near each cell (RGB, from the cells it covers),
    // for the difference matting of the edge.
    std::vector<std::uint8_t> colour;
    Gain gain;
    int shadowFromRow = 0;  // shadows are looked for from this row down (see mask.cpp)
    double noise = 0;       // the frame's difference to the plate on the background (its spread)
    // The product's extent in reduced pixels, and its area; all 0 when none was found.
    int left = 0, right = 0, top = 0, bottom = 0;
    long long area = 0;
    bool touchesAllEdges = false;
};

struct CutOutChoices {
    // The difference to the plate (0..255, the largest of the three channels)
    // above which a pixel is the product; 0: from the frame's own noise.
    double threshold = 0;
    bool refineWithGrabCut = true;
    // The shadow and the product's colours that RefineEdge and Composite take;
    // without them only the product, its extent, area and the noise are made.
    bool forEdge = true;
};

// The reduced size CoarseCutOut works at for a picture of this size: the
// factor (1, 1/2, ... as TurboJPEG can decode) that brings the long edge to
// 600 pixels or more.
double CoarseScale(int width, int height);

// The threshold a frame's noise calls for (what the turn as a whole uses).
double ThresholdForNoise(double noise);

// Step 1 on reduced pictures of equal size.
CoarseMask CoarseCutOut(const RgbView& frame, const RgbView& plate, const CutOutChoices& choices);

// Step 2: the coverage of every pixel of `frame` (0..255, width × height,
// no padding) from the coarse mask made of its reduced picture. `plate` is at
// the frame's size or smaller (it is then sampled between its pixels; only
// the edge reads it).
void RefineEdge(const CoarseMask& coarse, const RgbView& frame, const RgbView& plate,
                double threshold, std::vector<std::uint8_t>& alpha);

// Both steps on full-size pictures: what the benchmark times.
void MakeMask(const RgbView& frame, const RgbView& plate, const CutOutChoices& choices,
              CoarseMask& coarse, std::vector<std::uint8_t>& alpha);

enum class Backdrop { Keep, White, Transparent };

// The part (x, y, width, height) of `frame`, which may reach past its edges,
// made into `colour` (width × height RGB) over the background chosen; for
// Transparent, `colour` is premultiplied by `coverage` (one byte a pixel).
// Past the frame's edges: white, transparent, or (Keep) the nearest edge
// pixel. With `keepShadow`, the product's shadow stays as a soft grey on white
// (or a translucent black).
void Composite(const RgbView& frame, const RgbView& plate, const std::vector<std::uint8_t>& alpha,
               const CoarseMask& coarse, Backdrop backdrop, bool keepShadow, int x, int y,
               int width, int height, RgbImage& colour, std::vector<std::uint8_t>& coverage);

}  // namespace korva::imaging::cutout
