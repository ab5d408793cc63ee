#pragma once

// A 6000 × 4000 picture, the size of the studio camera's JPEGs, with smooth
// shading and fine texture so that it compresses like a photograph.

#include <cstdint>
#include <vector>

#include "imaging/jpeg_codec.h"
#include "imaging/pixel_array.h"

namespace korva::imaging::bench {

inline const PixelArray& CameraPicture() {
    static const PixelArray picture = [] {
        PixelArray p;
        p.Create(6000, 4000);
        std::uint32_t noise = 12345;
        for (std::int32_t y = 0; y < p.Height(); ++y) {
            std::uint8_t* px = p.ScanLine(y).data();
            for (std::int32_t x = 0; x < p.Width(); ++x, px += 3) {
                noise = noise * 1664525u + 1013904223u;
                const auto grain = static_cast<std::int32_t>(noise >> 28);
                px[0] = static_cast<std::uint8_t>((x / 24 + grain) & 0xFF);
                px[1] = static_cast<std::uint8_t>((y / 16 + grain) & 0xFF);
                px[2] = static_cast<std::uint8_t>(((x + y) / 40 + grain) & 0xFF);
            }
        }
        return p;
    }();
    return picture;
}

inline const std::vector<std::uint8_t>& CameraJpeg() {
    static const std::vector<std::uint8_t> jpeg = [] {
        std::vector<std::uint8_t> bytes;
        EncodeJpeg(CameraPicture(), 95, 1, bytes);
        return bytes;
    }();
    return jpeg;
}

}  // namespace korva::imaging::bench
