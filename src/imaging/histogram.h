#pragma once

// The histogram engine: counts how often each level 0–255 occurs per channel and
// for the mean brightness, turns the counts into a 256-column chart with a
// gradient bar under it, and paints over-exposed pixels (hot spots).
//
// Everything works on PixelArray values and returns drawing instructions, so the
// histogram window only has to load pictures, render segments and save results.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "imaging/colour.h"
#include "imaging/drawing.h"
#include "imaging/pixel_array.h"

namespace korva::imaging {

// Histogram kinds (the source index), in the order the window lists them.
inline constexpr std::int32_t kKindRed = 0;
inline constexpr std::int32_t kKindGreen = 1;
inline constexpr std::int32_t kKindBlue = 2;
inline constexpr std::int32_t kKindLuminance = 3;
inline constexpr std::array<std::string_view, 4> kHistogramKindTexts = {"Red", "Green", "Blue",
                                                                        "Luminance"};
// Drawing methods (the method index).
inline constexpr std::int32_t kMethodLines = 0;
inline constexpr std::int32_t kMethodBars = 1;
inline constexpr std::array<std::string_view, 2> kHistogramMethodTexts = {"Connecting lines",
                                                                          "Solid bars"};

// Chart colour of a kind: red, green, blue, or black for luminance.
constexpr Rgb ChartColor(std::int32_t kind) {
    constexpr std::array<Rgb, 4> colors = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                           RGB(0, 0, 0)};
    return colors.at(static_cast<std::size_t>(kind));
}

// What DrawHistogram asks the window to do.
struct HistogramDrawing {
    bool clearChart = false;        // erase the chart box before drawing (no overlay)
    std::vector<Segment> chart;     // in the chart colour of the kind
    std::vector<Segment> gradient;  // fills the gradient box
};

class cHistogram {
  public:
    static constexpr std::int32_t kKinds = 4;
    static constexpr std::int32_t kLevels = 256;
    // A count is a 32-bit float grown by 1.0 per pixel, so it stops at 2^24.
    static constexpr float kCountLimit = 16777216.0f;

    // Rebuilds the count table and the highest counts from a picture.
    void GenerateHistogram(const PixelArray& data);

    // Count table entry and highest count, as stored. Throw std::out_of_range for
    // a kind outside 0–3 or a level outside 0–255.
    float CountAt(std::int32_t kind, std::int32_t level) const;
    float HighestAt(std::int32_t kind) const;

    // The chart of one kind drawn with one method, and the gradient bar beneath.
    // `overlay` false asks for the chart box to be cleared first. A method other
    // than 0 or 1 draws no chart lines. When the counted picture was empty (highest
    // count 0) the chart gets no lines either, rather than dividing by zero. A kind
    // outside 0–3 draws nothing at all.
    HistogramDrawing DrawHistogram(BoxSize chart, BoxSize gradient, std::int32_t kind,
                                   std::int32_t method, bool overlay) const;

    // Vertical lines filling a box from left to right with colours running from
    // Color1 to Color2.
    static std::vector<Segment> DrawGradient(BoxSize target, Rgb Color1, Rgb Color2);

    // Paints, in place, every pixel whose exposure luminance is at least tExpose in
    // cColor. The window writes the result into the destination box.
    static void markOverExposure(PixelArray& data, std::int32_t tExpose, Rgb cColor);

    static std::int64_t getTotalPixels(const PixelArray& data) {
        return static_cast<std::int64_t>(data.Width()) * data.Height();
    }

  private:
    std::array<std::array<float, kLevels>, kKinds> counts_{};
    std::array<float, kKinds> highest_{};
};

}  // namespace korva::imaging
