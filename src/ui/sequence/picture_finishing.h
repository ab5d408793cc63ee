#pragma once

// What is done to a stored picture once its download is complete: histogram
// and hot spots, crop, a JPEG rewrite at the chosen quality, pixel reduction.
// Each step calls the tool window that provides it; a tool that the program
// does not have registered is not offered, and its step is left out.

#include <cstdint>
#include <functional>
#include <string>

namespace korva::ui {

class Windows;

// What the crop step did: the cut-out is ready, or why there is none.
struct CropResult {
    bool cut = false;
    std::string why;  // for the status line when nothing was cut
};

struct FinishingTools {
    // Histogram window: show the histogram of the latest picture, then paint
    // its hot spots.
    std::function<void()> HistoGram;
    std::function<void()> cmdOverExposure_Click;
    // Histogram window: the hot spots' scratch file, which the painting may
    // leave being written while the finishing goes on, is complete (and the
    // status line says so when it could not be written). Run last.
    std::function<void()> FinishHotSpotsFile;
    // Crop window: open the latest picture and cut the remembered rectangle
    // out of it (the result is the crop picture).
    std::function<CropResult()> CropLatestPicture;
    // JPEG worker: take the crop picture (true) or the main picture (false)
    // as the picture to write.
    std::function<void(bool fromCrop)> SetPicTest;
    // JPEG worker: write picTest to the stored picture reduced by the divisor
    // given; read the stored picture reduced (false when it could not be
    // read); write it back reduced.
    std::function<void(std::int32_t divisor)> SaveStdPic;
    std::function<bool()> cmdOpen_Click;
    std::function<void()> cmdSave_Click;
    // Previews: the stored picture's preview made behind the finishing, once
    // nothing writes the picture any more (see imaging/picture_preview.h).
    std::function<void(const std::string& stored)> KeepPreview;
    // The kept buffers sized and their memory brought in for pictures of
    // width × height, before the first of them arrives.
    std::function<void(int width, int height)> KeepBuffersFor;
};

// Full form, after a stored run picture's download (JPEG, "Auto Save").
void FinishPicture(Windows& app);
// Short form, at every completed download.
void FinishPictureShort(Windows& app);

}  // namespace korva::ui
