#pragma once

// The command line's spin export (--export-spin): no window, no device. The
// sequence BASE0001.jpg… is found in the --from folder, exported into
// --to/BASE, and each frame reported on `err` as it is done.

#include <ostream>

#include "app/options.h"

namespace korva {

// Exit codes: 0 exported; 1 the export failed (missing frames, an unreadable
// picture, a folder that cannot be written); 2 an option's value is wrong.
int RunSpinExport(const Options& options, std::ostream& err);

}  // namespace korva
