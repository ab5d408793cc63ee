/*
 * Decides which folder the program works in and gets it ready, in two steps. ChooseProgramFolder
 * turns the given settings into a ProgramFolder without touching the disk; PrepareProgramFolder
 * then makes that folder and copies in missing motion command files from seedFrom. An empty folder
 * or an empty seedFrom passed between them means there is nothing to make or nothing to copy.
 */
#include "app/program_folder.h"
#include "ui/widgets/translated.h"

#include <filesystem>
#include <system_error>

namespace korva::app {

namespace fs = std::filesystem;

ProgramFolder ChooseProgramFolder(const std::string& option, const std::string& env,
                                  const std::string& supplied, bool installed,
                                  const std::string& xdgDataHome, const std::string& home) {
    // Without an installation nothing is seeded, not even into a folder named by option or env.
    const std::string seed = installed ? supplied : std::string();
    if (!option.empty()) return {option, seed};
    if (!env.empty()) return {env, seed};
    if (!installed) return {};
    // XDG: a relative XDG_DATA_HOME is invalid and is ignored.
    if (!xdgDataHome.empty() && fs::path(xdgDataHome).is_absolute())
        return {(fs::path(xdgDataHome) / "korva-imaging").string(), seed};
    if (!home.empty()) return {(fs::path(home) / ".local/share/korva-imaging").string(), seed};
    return {};
}

bool PrepareProgramFolder(const ProgramFolder& chosen, std::string* notes, std::string* error) {
    if (chosen.folder.empty()) return true;
    std::error_code ec;
    fs::create_directories(chosen.folder, ec);
    // create_directories also returns false for a folder that already exists, so the folder itself
    // is looked at instead.
    if (!fs::is_directory(chosen.folder, ec)) {
        if (error) *error = "Program folder " + chosen.folder + " cannot be made: " + ec.message();
        return false;
    }
    if (chosen.seedFrom.empty()) return true;
    for (const char* name : {"Seq404.txt", "Fast404.txt", "Seq1200.txt", "Fast1200.txt"}) {
        const fs::path from = fs::path(chosen.seedFrom) / name;
        const fs::path to = fs::path(chosen.folder) / name;
        if (fs::exists(to, ec) || !fs::exists(from, ec)) continue;
        // Copied beside its name first, so a copy cut short is never taken
        // for the file.
        const fs::path part = to.string() + ".part";
        // Overwriting lets a .part file left by an interrupted start be replaced instead of
        // blocking the copy.
        fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(part, to, ec);
        if (ec) {
            fs::remove(part, ec);
            if (notes)
                *notes +=
                    std::string(notes->empty() ? "" : "; ") +
                    ui::Filled(QCoreApplication::translate("korva::app::App", "%1 not copied"),
                               name);
        }
    }
    return true;
}

}  // namespace korva::app
