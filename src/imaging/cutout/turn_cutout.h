#pragma once

// The cut-out of a whole turn, as the spin export's stage (imaging/spin_export.h):
// one set of choices for every frame, so the spin does not flicker.
//
// Every picture, frame or plate, is taken as it is seen: turned upright as its
// Exif orientation asks (a portrait shot stored landscape, tagged "Rotate 90
// CW"), so sizes, the axis and the crop are the upright picture's.
//
// Before any frame is written (Prepare), every frame is read small and
// masked against its plate: the plate picture, the plate turn's picture of
// the same position (a plate folder's pictures in name order, matched to the
// frames by their order, so the table's own marks cancel), or without a plate
// a plain backdrop fitted to the frame (backdrop.h). From those masks come the
// one threshold the turn uses (from the frames' noise), the table's axis (the
// midline of the product's left and right extents averaged over the turn: an
// off-centre product swings about it, 0° and 180° mirror each other) and, with
// centring, one square crop about that axis that holds the product in every
// frame with the margin. Bad input stops the export there, with nothing
// written: a plate of another size or camera, a plate folder with fewer
// pictures than the turn, a frame whose product fills the whole picture, a
// frame where nothing stands out from the plate.
//
// Each frame (Frame) is then masked at the size it is decoded at, its
// exposure and white balance made even with the plate's (measured on the
// background), composited on white, transparency, or its own background,
// cropped and resized, all in the picture's own colours (frame and plate alike,
// so a profile the pictures carry does not move the difference); the export
// brings the frame to sRGB and encodes it: JPEG or PNG, with alpha for a
// transparent background.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "imaging/cutout/mask.h"
#include "imaging/spin_export.h"

namespace korva::imaging::cutout {

// What the first pass learnt of one frame, in picture pixels.
struct FrameFacts {
    double left = 0, right = 0, top = 0, bottom = 0;  // the product's extent
    double area = 0;                                  // its share of the picture, 0 .. 1
    double threshold = 0;                             // what the frame's own noise asked for
};

class TurnCutOut final : public SpinFrameStage {
  public:
    TurnCutOut(std::vector<std::filesystem::path> sources, const SpinSettings& settings,
               const std::atomic<bool>* cancel = nullptr);
    ~TurnCutOut() override;

    bool Prepare(int width, int height, PixelRect& region, std::string& error) override;
    bool Frame(int index, const RgbView& decoded, const SpinFrameSize& size, SpinStageFrame& out,
               std::string& error) const override;

    // After Prepare: the table's axis (picture pixels from the left), the
    // threshold used for every frame, and each frame's facts.
    double Axis() const { return axis_; }
    double Threshold() const { return threshold_; }
    const std::vector<FrameFacts>& Facts() const { return facts_; }
    // After Frame(index): the share of the picture its mask covers, at the
    // size the export decoded it at (0 before).
    double MaskShare(int index) const { return maskShare_[static_cast<std::size_t>(index)]; }

    // Frame `index` cut out and cropped as the export makes it, at a long edge
    // of `longEdge` pixels: `colour` (premultiplied for a transparent
    // background) and, for transparency, `coverage`. Prepare runs first when
    // it has not.
    bool Preview(int index, int longEdge, RgbImage& colour, std::vector<std::uint8_t>& coverage,
                 std::string& error);

  private:
    struct Plates;
    bool plateAt(int index, double scale, const RgbView& decoded, RgbImage& plate,
                 std::string& error) const;
    bool compose(int index, const RgbView& decoded, double scale, const PixelRect& region,
                 RgbImage& colour, std::vector<std::uint8_t>& coverage, std::string& error) const;

    std::vector<std::filesystem::path> sources_;
    SpinSettings settings_;
    const std::atomic<bool>* cancel_;
    std::unique_ptr<Plates> plates_;
    bool prepared_ = false;
    int width_ = 0, height_ = 0;
    PixelRect region_;
    double axis_ = 0, threshold_ = 0;
    std::vector<FrameFacts> facts_;
    // Written by the frame makers, each frame's element by the one thread making it.
    mutable std::vector<double> maskShare_;
};

// The spin export, with the cut-out stage when the settings ask for it.
SpinExportResult ExportCutOutSpin(const std::vector<std::filesystem::path>& sources,
                                  const std::filesystem::path& toFolder,
                                  const SpinSettings& settings, const SpinProgress& progress = {},
                                  const std::atomic<bool>* cancel = nullptr);
// The same for the rows of a turn shot in rows (ExportSpinRows): one cut-out
// stage, and so one crop, for all its frames.
SpinExportResult ExportCutOutSpinRows(const std::vector<std::vector<std::filesystem::path>>& rows,
                                      const std::filesystem::path& toFolder,
                                      const SpinSettings& settings,
                                      const SpinProgress& progress = {},
                                      const std::atomic<bool>* cancel = nullptr);

// Who took a picture, from its EXIF make, model and body serial number, or
// the note a simulated body writes in it; empty when it does not say.
std::string PictureCamera(std::span<const std::uint8_t> jpeg);

}  // namespace korva::imaging::cutout
