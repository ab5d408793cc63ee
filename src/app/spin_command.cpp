/*
 * Carries out two command line jobs and returns the program's exit code for each. The export
 * builds its settings, checks them, finds the pictures and only then writes, so a wrong option
 * ends it before any folder is searched. The profile check looks up the profile and the folder
 * before it reads the package. Messages and progress go to `err`; only the profile report goes to
 * `out`.
 */
#include "app/spin_command.h"

#include "imaging/cutout/turn_cutout.h"
#include "imaging/profile_check.h"
#include "imaging/spin_export.h"
#include "imaging/spin_options.h"
#include "imaging/spin_profile.h"

namespace korva::app {

int RunSpinExport(const Options& options, std::ostream& err) {
    using namespace imaging;
    SpinSettings settings;
    settings.base = options.exportSpin;
    std::string error;
    // Options apply in the order given, and the first one refused ends the export.
    for (const auto& [key, value] : options.spinOptions)
        if (!ApplySpinOption(settings, key, value, &error)) {
            err << "korva-imaging: " << error << "\n";
            return 2;
        }
    // Checked once all options are in, on the settings as a whole; an empty text means they hold
    // together.
    if (const std::string why = CheckSpinSettings(settings); !why.empty()) {
        err << "korva-imaging: " << why << "\n";
        return 2;
    }
    // Starts with one row, possibly empty, so rows.front() is valid below.
    std::vector<std::vector<std::filesystem::path>> rows{
        FindSequence(options.exportFrom, options.exportSpin, options.spinFrames, &error)};
    // No BASE0001.jpg...: a turn shot in rows (BASE_r1_0001.jpg...) is taken whole.
    if (rows.front().empty()) {
        // Kept apart from `error`, which still holds why the plain sequence was not found.
        std::string rowsError;
        rows = FindRowSequences(options.exportFrom, options.exportSpin, options.spinFrames,
                                &rowsError);
        if (rows.empty()) {
            // A row there in part says what is missing of it.
            const bool noRows = rowsError.starts_with("no pictures named");
            // With no row pictures at all, the plain sequence's message is shown. The choice hangs
            // on the opening words of FindRowSequences' message, so the two must change together.
            err << "korva-imaging: " << (noRows ? error : rowsError) << "\n";
            return 1;
        }
    }
    // Three rows of 24 pictures print "72 frames in 3 rows"; a single row leaves out the row
    // count.
    std::size_t frames = 0;
    for (const auto& row : rows) frames += row.size();
    err << "korva-imaging: exporting " << frames << " frames"
        << (rows.size() > 1 ? " in " + std::to_string(rows.size()) + " rows" : std::string())
        << " of " << options.exportFrom << " to "
        << (std::filesystem::path(options.exportTo) / settings.base).string() << "\n";
    const SpinExportResult r =
        cutout::ExportCutOutSpinRows(rows, options.exportTo, settings, [&](int done, int total) {
            err << "korva-imaging: frame " << done << " of " << total << "\n" << std::flush;
        });
    // Comes before the outcome is looked at, so a failed export reports the cleared folders too.
    if (r.debrisCleared > 0)
        err << "korva-imaging: removed " << r.debrisCleared
            << (r.debrisCleared == 1 ? " working folder" : " working folders")
            << " of exports killed before their end from " << options.exportTo << "\n";
    if (r.outcome != SpinExportResult::Done) {
        err << "korva-imaging: export failed: " << r.message << "\n";
        // A crop rectangle outside the pictures is a wrong option value.
        return r.settingsDoNotFit ? 2 : 1;
    }
    err << "korva-imaging: exported " << r.folder.string() << "\n";
    return 0;
}

int RunProfileCheck(const Options& options, std::ostream& out, std::ostream& err) {
    using namespace imaging;
    const SpinProfile* profile = FindSpinProfile(options.checkProfile);
    if (!profile) {
        std::string known;
        for (const std::string& n : SpinProfileNames()) known += (known.empty() ? "" : ", ") + n;
        err << "korva-imaging: there is no profile " << options.checkProfile << " (there are "
            << known << ")\n";
        return 2;
    }
    std::error_code ec;
    // Tested first so that a missing folder gives 2, not the 1 of a broken rule.
    if (!std::filesystem::is_directory(options.checkFolder, ec)) {
        err << "korva-imaging: there is no folder " << options.checkFolder << "\n";
        return 2;
    }
    const ProfileReport report = CheckProfileFolder(*profile, options.checkFolder);
    // The report is printed whether or not the rules are kept; only the exit code differs.
    out << ProfileReportText(*profile, options.checkFolder, report) << std::flush;
    return report.Kept() ? 0 : 1;
}

}  // namespace korva::app
