#pragma once

// Export of one captured turn as a spin for the web: the frames resized (and
// cropped, when asked) and named as a shop's 360° viewer expects, a
// description `spin.json`, a viewer page `index.html` that plays them from the
// folder, an animated WebP of the turn and a zip of the frames alone.
//
// Everything is written into a hidden folder beside the target and renamed into
// place at the end: a cancelled or failed export leaves no output folder, and
// an earlier export of the same name is replaced only once the new one is
// complete. An export killed part-way leaves its hidden folder; the next export
// into the same folder removes such folders, never one an export still running
// holds. A picture the decoder warns about (cut short, damaged) fails the
// export rather than being published with its gaps. Frames are made on every usable core, a few
// ahead of the one being written at most, so memory does not grow with the length of the turn.
//
// A JPEG is decoded at the smallest of libjpeg-turbo's scales (1/8 … 8/8)
// that still holds the output size, then brought to the exact size by the
// Lanczos-3 filter of imaging/resample.h. Pixels are kept as the camera wrote
// them (its pictures are sRGB).

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korva::imaging {

// Where the turntable's axis lies in the picture: the vertical centre line of
// the preview's guide lines, as a fraction of the picture's width from its
// left edge (the line at 6420 twips over a frame from 4440, 4005 wide).
inline constexpr double kGuideAxis = (6420.0 - 4440.0) / 4005.0;

enum class SpinCrop {
    None,       // the whole picture
    Axis,       // the largest square centred on the axis, as high as the picture allows
    Rectangle,  // the run's crop rectangle, in full-size picture pixels
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct SpinSettings {
    std::string base;  // names the output folder, its files and (by default) the frames
    // Frame names: "{base}", "{row}" (two digits) and "{frame}" (`padding`
    // digits) are replaced; ".jpg" follows.
    std::string nameTemplate = "{base}_{row}_{frame}";
    int startIndex = 1;   // number of the first row and the first frame: 0 or 1
    int padding = 3;      // digits of the frame number, 1 to 9
    int longEdge = 2000;  // pixels, 1000 to 4000: the most the frames' long edge becomes
    // A picture (or crop) whose long edge is shorter keeps its own size, for
    // enlarging adds no detail; with `enlarge` it is brought up to `longEdge`.
    bool enlarge = false;
    int quality = 90;  // JPEG quality, 1 to 100
    SpinCrop crop = SpinCrop::None;
    double axis = kGuideAxis;  // for SpinCrop::Axis
    PixelRect rect;            // for SpinCrop::Rectangle
    int webpLongEdge = 600;    // pixels, 100 to 2000
    int frameMs = 100;         // how long the WebP shows each frame, 20 to 5000
    double angle = 360;        // degrees the turn covered
    bool clockwise = true;     // the table's turn as seen from above
};

inline constexpr int kLeastLongEdge = 1000, kMostLongEdge = 4000;

// A frame's file name; empty with a reason in `error` when the template has no
// "{frame}", an unknown "{…}", or a character not allowed in a file name.
std::string SpinFrameName(const SpinSettings& s, int row, int frame, std::string* error = nullptr);

// Why the settings cannot be used, or empty when they can.
std::string CheckSpinSettings(const SpinSettings& s);

// The part of a width × height picture the crop keeps; empty (0 × 0) when it
// keeps nothing, or when the crop rectangle does not lie wholly inside the
// picture (it is refused, never cut down to the part that does).
PixelRect SpinCropRect(const SpinSettings& s, int width, int height);

// The output size of a crop of `region` size: its long edge becomes `longEdge`,
// or stays as it is when shorter, unless `enlarge`.
void SpinOutputSize(int regionWidth, int regionHeight, int longEdge, bool enlarge, int& width,
                    int& height);

// The pictures of a sequence as the download names them: `base`, a number of
// at least four digits, ".jpg" (any letter case), in `folder`, consecutive from
// the lowest number found to the highest, or `frames` of them when that is > 0.
// Empty with a reason in `error` when there are none, or a number in the run is
// missing.
std::vector<std::filesystem::path> FindSequence(const std::filesystem::path& folder,
                                                const std::string& base, int frames,
                                                std::string* error);

// The rows of a turn shot in rows, as the download names them: `base` + "_r1_",
// "_r2_", ... each a sequence as FindSequence finds it, from row 1 up to the
// first row not there. Empty with a reason when row 1 is not there, or when a
// row is there in part (a number missing).
std::vector<std::vector<std::filesystem::path>> FindRowSequences(
    const std::filesystem::path& folder, const std::string& base, int frames, std::string* error);

struct SpinExportResult {
    enum Outcome { Done, Cancelled, Failed } outcome = Failed;
    std::string message;                  // why, when not done
    bool settingsDoNotFit = false;        // failed because the settings do not fit the pictures
    int debrisCleared = 0;                // working folders of killed exports removed
    std::filesystem::path folder;         // the output folder, when done
    std::vector<std::string> frameNames;  // as written, in order
};

// Called after each frame with frames done and in all; from the calling thread.
using SpinProgress = std::function<void(int done, int total)>;

// Exports `sources` (in turn order, frame 1 facing the camera) into
// `toFolder`/`settings.base`. `cancel`, when given, is polled between frames.
SpinExportResult ExportSpin(const std::vector<std::filesystem::path>& sources,
                            const std::filesystem::path& toFolder, const SpinSettings& settings,
                            const SpinProgress& progress = {},
                            const std::atomic<bool>* cancel = nullptr);

// Exports the rows of a turn shot in rows (each in turn order, as many frames
// each) as one spin: frame names carry their row ("{row}"), `spin.json` says
// how many rows and lists every row's frames one row after the other, and
// the viewer page and the WebP turn the first row.
SpinExportResult ExportSpinRows(const std::vector<std::vector<std::filesystem::path>>& rows,
                                const std::filesystem::path& toFolder, const SpinSettings& settings,
                                const SpinProgress& progress = {},
                                const std::atomic<bool>* cancel = nullptr);

}  // namespace korva::imaging
