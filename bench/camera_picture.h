#pragma once

// The pictures every benchmark works on: a 6000 × 4000 picture, the size of the
// studio camera's JPEGs, with smooth shading and fine texture so that it
// compresses like a photograph, and that picture as the camera stores it
// (quality 95, colour sampled 4:2:2).

#include <turbojpeg.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "imaging/pixel_array.h"

namespace korva::imaging::bench {

inline constexpr std::int32_t kCameraWidth = 6000;
inline constexpr std::int32_t kCameraHeight = 4000;

inline const PixelArray& CameraPicture() {
    static const PixelArray picture = [] {
        PixelArray p;
        p.Create(kCameraWidth, kCameraHeight);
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

// Encoded by TurboJPEG directly, as a camera would, not by the program's encoder.
inline const std::vector<std::uint8_t>& CameraJpeg() {
    static const std::vector<std::uint8_t> jpeg = [] {
        const PixelArray& p = CameraPicture();
        tjhandle tj = tjInitCompress();
        unsigned char* raw = nullptr;
        unsigned long size = 0;
        const int rc =
            tjCompress2(tj, p.DIBSectionBitsPtr(), p.Width(), p.BytesPerScanLine(), p.Height(),
                        TJPF_BGR, &raw, &size, TJSAMP_422, 95, TJFLAG_BOTTOMUP);
        std::vector<std::uint8_t> bytes(raw, raw + size);
        tjFree(raw);
        tjDestroy(tj);
        if (rc != 0) throw std::runtime_error("cannot encode the camera picture");
        return bytes;
    }();
    return jpeg;
}

// A folder for the benchmarks' files, removed when the program ends.
const std::filesystem::path& BenchFolder();

// BenchFolder() for 0; for 1, a folder in /dev/shm (memory only), or BenchFolder()
// again where there is none.
const std::filesystem::path& FileFolder(std::int64_t where);

// The camera JPEG stored as a file in BenchFolder().
const std::filesystem::path& CameraJpegFile();

}  // namespace korva::imaging::bench
