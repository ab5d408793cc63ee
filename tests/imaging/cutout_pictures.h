#pragma once

// Studio pictures for the cut-out's tests: the simulated studio rendered at a
// small size and passed through the camera's JPEG, as RGB top-down, with the
// true silhouette the renderer gives.

#include <turbojpeg.h>

#include <cstdint>
#include <vector>

#include "camera/studio_scene.h"
#include "imaging/resample.h"

namespace korva::imaging::test {

struct StudioShot {
    RgbImage picture;
    std::vector<std::uint8_t> truth;  // 255 product
};

// The set at `angle`, `ev` stops off, stored as the camera stores it (JPEG quality 92).
inline StudioShot ShootStudio(camera::StudioSet set, double angle, int width, int height,
                              double ev = 0, int wbAmberBlue = 0) {
    StudioShot shot;
    PixelArray p;
    camera::SceneLook look;
    look.exposureEv = ev;
    look.wbAmberBlue = wbAmberBlue;
    camera::RenderStudio(p, width, height, angle, look, set, &shot.truth);
    tjhandle c = tjInitCompress(), d = tjInitDecompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(c, p.DIBSectionBitsPtr(), width, p.BytesPerScanLine(), height, TJPF_BGR, &jpeg,
                &size, TJSAMP_422, 92, TJFLAG_BOTTOMUP);
    shot.picture.width = width;
    shot.picture.height = height;
    shot.picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    tjDecompress2(d, jpeg, size, shot.picture.pixels.data(), width, width * 3, height, TJPF_RGB, 0);
    tjFree(jpeg);
    tjDestroy(c);
    tjDestroy(d);
    return shot;
}

// Intersection over union of coverage (taken at half) against the truth.
inline double IoU(const std::vector<std::uint8_t>& alpha, const std::vector<std::uint8_t>& truth) {
    long long both = 0, either = 0;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const bool a = alpha[i] >= 128, t = truth[i] >= 128;
        both += a && t;
        either += a || t;
    }
    return either ? static_cast<double>(both) / either : 1.0;
}

}  // namespace korva::imaging::test
