#pragma once

// The check of every frame of a run, made on the picture already in memory:
// the mean absolute difference from the previous frame, the mean luminance
// and the share of clipped pixels, and the flags those figures raise against
// the run so far. The picture is read on a grid of at most kFrameSamples
// points (every n-th pixel of every n-th line), so a 24 MP picture costs as
// little as a small one; the figures are those of the grid.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace korva::imaging {

// The flags' texts.
inline constexpr const char* kTableDidNotTurn = "table did not turn";
inline constexpr const char* kExposureJump = "exposure jump";
inline constexpr const char* kClipped = "clipped";

// Grid points read per picture, at most.
inline constexpr int kFrameSamples = 65536;

// The frame check's thresholds. The defaults suit a turntable spin: the
// object turns, so two frames differ clearly, while light and exposure stay.
struct FrameLimits {
    // "table did not turn": the difference is below this share of the
    // run's median difference (or below stillFloor when the run has no
    // difference yet) after a move was commanded.
    double stillShare = 0.25;
    double stillFloor = 0.5;  // levels of 0..255
    // "exposure jump": the mean luminance is off the run's median by more
    // than this share of the median (and at least 4 levels).
    double exposureJump = 0.15;
    // "clipped": more than this share of pixels has a channel at 253 or above.
    double clippedShare = 0.02;
};

// One frame read on the grid: its luminance values and figures.
struct FrameSample {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> luma;  // columns × rows grid values
    double luminance = 0;            // mean, 0..255
    double clipped = 0;              // share of grid points clipped, 0..1
};

// Reads `picture` on the grid. An empty picture gives an empty sample.
FrameSample SampleFrame(const QImage& picture);

// Mean absolute difference of two samples' grids, 0..255; -1 when they are
// of different grids (pictures of different sizes) or empty.
double FrameDifference(const FrameSample& a, const FrameSample& b);

// The run's figures so far, which a frame's are judged against.
struct RunFigures {
    std::vector<double> differences;  // of frames after a commanded move
    std::vector<double> luminances;
};

// The flags of a frame with these figures (difference -1: no previous
// frame). `moved`: a table move was commanded since the previous frame.
std::vector<std::string> FrameFlags(double difference, double luminance, double clipped, bool moved,
                                    const RunFigures& run, const FrameLimits& limits);

}  // namespace korva::imaging
