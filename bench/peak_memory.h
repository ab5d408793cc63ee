#pragma once

// Peak memory of one JPEG read and one write, measured in a fresh copy of this
// program so that nothing the other benchmarks left in memory hides an
// allocation. The copy is started as `korva_bench --peak-memory read FILE` or
// `korva_bench --peak-memory write FILE`.

namespace korva::imaging::bench {

// Runs the measurement in this process and prints it; the program's exit code.
int PeakMemoryChild(const char* what, const char* file);

}  // namespace korva::imaging::bench
