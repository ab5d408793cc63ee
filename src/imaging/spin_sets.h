#pragma once

// The smaller copies of an exported spin that its web viewer loads, and the
// modes that publish the export:
//   - frame sets of 640 and 1280 pixels on the long edge, each in a folder of
//     that name, for views that need fewer pixels than the frames have; a set
//     only where it is at most 0.8 of the frames' size (no set is nearly the
//     frames again) and no larger than the part of the source pictures the
//     frames are made of (no set is enlarged);
//   - a sheet: every frame small in one JPEG, row after row of the export and
//     left to right on the sheet, near square; its frames together hold about
//     as many pixels as 36 frames of 240 × 160, whatever the count, so the spin
//     can turn after one small download;
//   - a poster: frame 1 at twice the sheet's size, the first thing shown.
// Once complete, the export's folders are made 0755 and its files 0644, so a
// web server running as another user can read them whatever the umask.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/resample.h"
#include "imaging/spin_viewer.h"

namespace korva::imaging {

inline constexpr int kSpinSetEdges[] = {640, 1280};

struct SpinSetPlan {
    std::vector<SpinFrameSet> smaller;  // smallest first
    int cellWidth = 0, cellHeight = 0;  // a frame on the sheet
    int columns = 0, sheetRows = 0;
    int posterWidth = 0, posterHeight = 0;
};

// The sets, sheet and poster of `frames` frames of width × height, made
// from pictures whose part for a frame is `sourceLongEdge` pixels long.
SpinSetPlan PlanSpinSets(int width, int height, int sourceLongEdge, int frames);

// One frame's smaller copies.
struct SpinSetFrames {
    std::vector<std::vector<std::uint8_t>> jpegs;  // one for each of plan.smaller
    RgbImage cell;                                 // its place on the sheet
    std::vector<std::uint8_t> poster;              // when asked for
};

// Makes them from the frame at its full size; false with the reason when a
// copy cannot be encoded.
bool MakeSpinSetFrames(const RgbImage& frame, const SpinSetPlan& plan, int quality, bool poster,
                       SpinSetFrames& out, std::string& error);

// The sheet, filled frame by frame in any order.
class SpinSheet {
  public:
    SpinSheet(const SpinSetPlan& plan, int frames);
    void Put(int index, const RgbImage& cell);
    bool Encode(int quality, std::vector<std::uint8_t>& jpeg, std::string& error) const;

  private:
    SpinSetPlan plan_;
    RgbImage sheet_;
};

// Folders 0755 and files 0644 through the whole of `folder`, itself included.
bool OpenToReaders(const std::filesystem::path& folder, std::string& error);

}  // namespace korva::imaging
