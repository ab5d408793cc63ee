#pragma once

// What the processor running the program can do beyond the x86-64 baseline
// the build targets. The pixel loops that have an AVX2 form ask this once and
// keep the answer; their portable form serves every other processor and gives
// the same bytes.

namespace korva::imaging {

// True when the processor runs AVX2 instructions (always false off x86-64).
bool ProcessorHasAvx2();

}  // namespace korva::imaging
