#pragma once

// The command line's spin export (--export-spin): no window, no device. The
// sequence BASE0001.jpg… is found in the --from folder, exported into
// --to/BASE, and each frame reported on `err` as it is done. And the check of
// a package against a marketplace profile (--check-profile).

#include <ostream>

#include "app/options.h"

namespace korva::app {

// Exit codes: 0 exported; 1 the export failed (missing frames, an unreadable
// picture, a folder that cannot be written); 2 an option's value is wrong.
int RunSpinExport(const Options& options, std::ostream& err);

// --check-profile NAME FOLDER: the report on `out`. Exit codes: 0 the package
// keeps the profile's rules; 1 it breaks one; 2 there is no such profile or folder.
int RunProfileCheck(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace korva::app
