#pragma once

// The program folder: where the motion command files, the settings slots,
// the scratch pictures and the live-view folder live, and the working
// directory the windows take it from. A program run from its build tree (or
// any folder without an installation beside its bin folder) keeps the folder
// it was started in. An installed program — share/korva-imaging beside its
// bin folder — uses a folder of the user's own under the XDG data home,
// made on first start and seeded with the supplied motion command files; an
// edited copy there is never overwritten. --program-folder (or
// KORVA_PROGRAM_FOLDER) names another folder.

#include <string>

namespace korva::app {

struct ProgramFolder {
    std::string folder;    // "" keeps the folder the program was started in
    std::string seedFrom;  // the supplied files to copy in when missing; "" none
};

// `option` and `env` are --program-folder and KORVA_PROGRAM_FOLDER; `supplied`
// is share/korva-imaging beside the bin folder, `installed` whether it holds
// the supplied files; `xdgDataHome` and `home` are the environment's.
ProgramFolder ChooseProgramFolder(const std::string& option, const std::string& env,
                                  const std::string& supplied, bool installed,
                                  const std::string& xdgDataHome, const std::string& home);

// Makes the folder (and its parents) and copies in each supplied motion
// command file it does not hold yet. True when the folder is there to use;
// false with the reason. A file that cannot be copied is named in `notes`
// and does not stop the program.
bool PrepareProgramFolder(const ProgramFolder& chosen, std::string* notes, std::string* error);

}  // namespace korva::app
