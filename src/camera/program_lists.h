#pragma once

// The program's own lists of camera values, as the camera parameters window
// shows them and every backend exchanges them: the index of an entry is the
// number the program sends and reads. Backends translate between these and
// what a body calls its values.

#include <cstdint>
#include <string>
#include <vector>

namespace korva::camera {

// The program's list of a setting id as texts, index = the value the program
// exchanges (ISO "-", "Auto", "50", ...; aperture "-", "1.0", ...; time "-",
// "Bulb", "30'", ... "1/16000"). Empty for an id without a text list.
const std::vector<std::string>& ProgramList(std::int32_t id);
// The picture styles the program names, index = style number (0 "Standard" ...
// 12 "None").
const std::vector<std::string>& ProgramStyles();

}  // namespace korva::camera
