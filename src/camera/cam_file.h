#pragma once

// Camera parameter files (".cam"): the body's settings as readable text, one
// "key = value" per line, e.g.
//
//   # KORVA camera parameters
//   format = 1
//   model = EOS Studio (simulated)
//   image-quality = 0
//   iso = 5
//   ...
//
// Blank lines and lines starting with "#" are comments. `model` records which
// body wrote the file; it does not stop another body from loading it.

#include <string>
#include <string_view>

#include "camera/body_settings.h"

namespace korva::camera {

std::string FormatCamFile(const BodySettings& settings, const std::string& model);

// Reads a parameter file over `settings`: keys the file holds replace the
// body's values, the others stay. A file that is not a parameter file, has a
// line that cannot be read, an unknown key or a value out of range changes
// nothing and returns false with the reason (and line number) in `error`.
bool ParseCamFile(std::string_view text, BodySettings& settings, std::string* error);

}  // namespace korva::camera
