#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korva::app {

// The program's command line, read with Qt's parser: --OPTION VALUE and
// --OPTION=VALUE alike, --help and --version, and Qt's own options passed on.
struct Options {
    bool simulate = false;           // built-in simulated turntable (and camera)
    std::string simBoard = "404";    // "404" or "1200" (a Gyra-D board)
    double simTimeScale = 1.0;       // simulated moves run this many times faster
    std::vector<std::string> ports;  // devices for port numbers 1, 2, ...
    double replyTimeout = 5.0;       // seconds a controller reply may take
    bool offscreen = false;          // no window system (Qt's offscreen platform)
    std::string script;              // operator script to run, then quit
    // "simulated", "gphoto2" or "none"; "" as the installation says.
    std::string camera;
    std::string cameraPort;     // libgphoto2 port of the camera ("" the first one found)
    std::string programFolder;  // "" as the installation says (see app/program_folder.h)
    std::string showRun;        // a run record to print as a table, then quit
    std::string zoom;           // the windows' zoom ("150", "fit"); "" as kept from the last run
    bool help = false;
    bool version = false;  // --version: print it and quit
    // --export-spin BASE --from FOLDER --to FOLDER: export that sequence and
    // quit, with no window. `spinOptions` are the export's key=value words,
    // given as --KEY VALUE (see imaging/spin_options.h); `spinFrames` > 0
    // asks for that many frames.
    std::string exportSpin;
    std::string exportFrom, exportTo;
    int spinFrames = 0;
    std::vector<std::pair<std::string, std::string>> spinOptions;
    // --check-profile NAME FOLDER: check that package against the marketplace
    // profile NAME (imaging/profile_check.h), print what breaks and quit.
    std::string checkProfile, checkFolder;
};

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string UsageText();
// "korva-imaging VERSION" and a line break.
std::string VersionText();

// Which camera the program drives: "gphoto2" (with its libgphoto2 port, ""
// for the first camera found), "simulated" or "none". The option wins, then
// the installation's KORVA_CAMERA and KORVA_CAMERA_PORT; without either, a
// real camera, or the studio camera with the simulated turntable.
struct CameraChoice {
    std::string kind;
    std::string port;
};
CameraChoice ChooseCamera(const Options& options, const std::string& envCamera,
                          const std::string& envPort);

}  // namespace korva::app
