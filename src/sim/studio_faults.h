#pragma once

// Faults the simulated studio plays on a run, as KORVA_SIM_FAULT names them:
// a comma-separated list of KIND@K, K counting the camera body's exposures
// from 1 over the program's life.
//
//   stuck@K  the table does not turn before exposure K: the move that follows
//            exposure K-1 is acknowledged but not made (K from 2)
//   dark@K   the studio light does not fire at exposure K: it comes out dark
//   busy@K   the release meant for exposure K is answered "busy" once
//
// "stuck@7,dark@19,busy@28" plays all three. The program wires them to the
// simulated controller and camera; this file only reads the list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::sim {

struct StudioFaults {
    std::vector<int> stuck;
    std::vector<int> dark;
    std::vector<int> busy;
    bool empty() const { return stuck.empty() && dark.empty() && busy.empty(); }
};

// The faults of such a list; nothing, with the reason in `error`, for a list
// with an unknown kind or an exposure that is not a whole number (from 1, or
// from 2 for "stuck"). An empty text plays no fault.
std::optional<StudioFaults> ParseStudioFaults(std::string_view text, std::string* error);

}  // namespace korva::sim
