#pragma once

// The histogram kind and drawing method chosen last, shared by the histogram
// windows and kept while they are closed. Loading the "Image Histogram"
// window and the Sequence Setup window's histogram step put them back to
// Luminance and Connecting lines.

#include <cstdint>

namespace korva::ui {

struct HistogramChoice {
    std::int32_t HistogramSource = 3;  // "Luminance"
    std::int32_t HistogramMethod = 0;  // "Connecting lines"
    void Reset() { *this = HistogramChoice{}; }
};

}  // namespace korva::ui
