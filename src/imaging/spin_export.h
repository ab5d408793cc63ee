#pragma once

// Export of one captured turn as a spin for the web: the frames resized (and
// cropped, when asked) and named as a shop's 360° viewer expects, a
// description `spin.json`, a viewer page `index.html` that plays them from the
// folder (with `spin-viewer.js` and `embed.html` for other pages, and the
// smaller frame sets, sheet and poster of imaging/spin_sets.h), an animated
// WebP of the turn and a zip of the frames alone.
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
// Lanczos-3 filter of imaging/resample.h. Each frame is turned upright, brought
// to sRGB and written without the camera's metadata (imaging/frame_prep.h); a
// marketplace profile (imaging/spin_profile.h) sets what the package must be,
// and its package is put in place only once it keeps the profile's rules.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/resample.h"
#include "imaging/spin_viewer.h"

namespace korva::imaging {

// Where the turntable's axis lies in the picture: the vertical centre line of
// the preview's guide lines, as a fraction of the picture's width from its
// left edge (the line at 6420 twips over a frame from 4440, 4005 wide).
inline constexpr double kGuideAxis = (6420.0 - 4440.0) / 4005.0;

enum class SpinCrop {
    None,       // the whole picture
    Axis,       // the largest square centred on the axis, as high as the picture allows
    Rectangle,  // the run's crop rectangle, in full-size pixels of the upright picture
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// What becomes of the background around the product (imaging/cutout/).
enum class SpinBackground {
    Keep,         // as photographed
    White,        // pure white, the product's edge blended into it
    Transparent,  // PNG frames with alpha, and a WebP with alpha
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
    // The marketplace profile (imaging/spin_profile.h): "web" or "amazon".
    std::string profile = "web";
    // An MP4 (H.264) of the turn beside the frames (imaging/video/turn_video.h).
    bool video = false;
    int videoFps = 0;    // frames a second, 1 to 60; 0: as the WebP plays (1000 / frameMs)
    int videoLoops = 1;  // times the turn plays, 1 to 20
    // The cut-out and the centring, made by imaging/cutout/'s stage.
    SpinBackground background = SpinBackground::Keep;
    std::string plate;    // a picture of the empty set, or a folder of a plate turn; "": none
    bool centre = false;  // one crop for the turn, square, with the table's axis in its middle
    double margin = 5;    // with `centre`: percent of the crop's side left free on each side
    bool shadow = false;  // the product's shadow kept, soft, on the white or transparent background
};

// The export asks for the cut-out stage (a background other than Keep, a
// plate, or centring).
bool SpinNeedsCutOut(const SpinSettings& s);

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
    SpinViewerInfo viewer;                // what the viewer pages were given
};

// Called after each frame with frames done and in all; from the calling thread.
using SpinProgress = std::function<void(int done, int total)>;

// The sizes a frame is made at.
struct SpinFrameSize {
    PixelRect region;  // the part of the picture, in picture pixels (may reach past its edges)
    double scale = 1;  // the decoded picture's size to the picture's
    int outWidth = 0, outHeight = 0;
    int smallWidth = 0, smallHeight = 0;  // the WebP's frame
};

// A frame as a stage makes it, in the colours of the picture it came from:
// the export brings it to sRGB and encodes it.
struct SpinStageFrame {
    RgbImage small;                        // the WebP's frame
    std::vector<std::uint8_t> smallAlpha;  // its coverage, one byte a pixel; empty when opaque
    // The frame at its output size, opaque (a transparent one on white): the
    // frame's file, or with transparency the viewer's smaller frame sets, its
    // sheet and its poster are made from it.
    RgbImage full;
    // With transparency: the product's own colour (not premultiplied) and its
    // coverage at the output size, which the frame's PNG is made of; empty
    // when opaque.
    RgbImage colour;
    std::vector<std::uint8_t> alpha;
};

// A step between a frame's decode and its file, for exports that cut the
// product out or centre it: the export itself stays free of the library that
// takes (imaging/cutout/ makes one).
class SpinFrameStage {
  public:
    virtual ~SpinFrameStage() = default;
    // Once, before the first frame, with the pictures' size seen upright; may set `region`
    // (it may reach past the picture's edges). False, with a reason, stops the
    // export before anything is written.
    virtual bool Prepare(int width, int height, PixelRect& region, std::string& error) = 0;
    // Frame `index` of the sources, decoded at `size.scale` and turned
    // upright, made into its frame and small picture. Called on two threads
    // at once, for different frames.
    virtual bool Frame(int index, const RgbView& decoded, const SpinFrameSize& size,
                       SpinStageFrame& out, std::string& error) const = 0;
};

// Exports `sources` (in turn order, frame 1 facing the camera) into
// `toFolder`/`settings.base`. `cancel`, when given, is polled between frames.
// Settings that need the cut-out need its `stage` (see imaging/cutout/turn_cutout.h).
SpinExportResult ExportSpin(const std::vector<std::filesystem::path>& sources,
                            const std::filesystem::path& toFolder, const SpinSettings& settings,
                            const SpinProgress& progress = {},
                            const std::atomic<bool>* cancel = nullptr,
                            SpinFrameStage* stage = nullptr);

// Exports the rows of a turn shot in rows (each in turn order, as many frames
// each) as one spin: frame names carry their row ("{row}"), `spin.json` says
// how many rows and lists every row's frames one row after the other, the
// viewer is given the rows (it steps between them up and down) and the WebP
// turns the first row. ExportSpin is the export of a turn of one row.
SpinExportResult ExportSpinRows(const std::vector<std::vector<std::filesystem::path>>& rows,
                                const std::filesystem::path& toFolder, const SpinSettings& settings,
                                const SpinProgress& progress = {},
                                const std::atomic<bool>* cancel = nullptr,
                                SpinFrameStage* stage = nullptr);

}  // namespace korva::imaging
