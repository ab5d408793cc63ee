#pragma once

// Decodes one large baseline JPEG on two cores. The entropy-coded data of such
// a file cannot be cut, but most of a decode is the inverse transform, the
// chroma upsampling and the colour conversion after it. The caller's thread
// decodes the top band of lines; a helper skips through the top band's data
// (entropy decoding only) and decodes the rest. Both use the codec's defaults
// (the accurate transform, smooth upsampling), and the codec's skip keeps the
// rows that the smoothing of the first line after it reads, so every line is
// byte for byte what one whole decode makes.
//
// Progressive and multi-scan files (whose whole data must be read for any
// line), small pictures and a process allowed one core are not split.

#include <cstddef>
#include <cstdint>
#include <span>

namespace korva::imaging {

enum class SplitDecode {
    Done,      // every line decoded
    NotSplit,  // not a file or a machine this pays for; nothing was written
    Failed,    // a damaged or cut-short file (a warning too): the lines are not to be used
};

// Decodes `jpeg` as RGBX (fourth byte 0xFF) into `pixels`, `stride` bytes a
// line, top line first. `width` × `height` must be the file's size.
SplitDecode DecodeRgbxOnTwoCores(std::span<const std::uint8_t> jpeg, std::uint8_t* pixels,
                                 int width, int height, std::size_t stride);

}  // namespace korva::imaging
