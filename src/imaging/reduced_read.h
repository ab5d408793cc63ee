#pragma once

// The picture a quality-100 JPEG of some pixels gives when it is read at 1/2,
// 1/4 or 1/8, made from those pixels without the file. At quality 100 every
// coefficient is quantized by 1, so the file keeps the pixels' luma and their
// 2 × 2 averaged chroma to within about a level; the codec's reduced reads
// average the full transform's outputs (luma over divisor × divisor pixels,
// chroma over the samples those pixels share). So the same averages, taken
// from the pixels with the codec's own colour conversions and rounding, give
// the reduced read to within a few levels (tests hold it to 4), without
// entropy-decoding a file several times the size of the picture read.
//
// The pixels are taken as EncodeJpeg encodes them: YCbCr with colour sampled
// 4:2:0, the last column and row repeated out to whole blocks.

#include <cstdint>

#include "imaging/pixel_array.h"

namespace korva::imaging {

// Whether a width × height picture read at 1/divisor can be made so: the
// divisor is 2, 4 or 8, and the picture at least 16 pixels either way (the
// codec pads smaller ones in ways these averages do not follow; read those
// from the file).
bool CanReduceAsRead(std::int32_t width, std::int32_t height, std::int32_t divisor);

// Makes `out` what DecodeJpeg at 1/divisor leaves of a quality-100 EncodeJpeg
// of the top-left width × height pixels of `dib`: a zeroed picture of width ×
// height holding the reduced picture in its top-left part, in the memory
// `out` holds when that is large enough. False, leaving `out` as it was, when
// CanReduceAsRead says no or the size is outside `dib`; false with `out`
// empty when memory runs out.
bool ReduceAsRead(const PixelArray& dib, std::int32_t width, std::int32_t height,
                  std::int32_t divisor, PixelArray& out);

namespace reduced_read {
// The encoder's colour conversion of `n` blue-green-red pixels into their
// luma, blue and red differences, each sample rounded as the encoder rounds
// it: by the fastest way the processor has, and portably. Both give the same
// samples; neither reads past the n pixels.
void ConvertRow(const std::uint8_t* bgr, std::int32_t n, std::int32_t* y, std::int32_t* cb,
                std::int32_t* cr);
void ConvertRowPortable(const std::uint8_t* bgr, std::int32_t n, std::int32_t* y, std::int32_t* cb,
                        std::int32_t* cr);
}  // namespace reduced_read

}  // namespace korva::imaging
