#include "app/options.h"

#include <cmath>
#include <cstdlib>

#include "imaging/spin_options.h"

namespace korva {

std::string UsageText() {
    return "Usage: korva-imaging [options]\n"
           "  --simulate            run on the built-in simulated turntable\n"
           "  --sim-board 404|1200  board the simulated turntable plays (1200: Gyra-D)\n"
           "  --sim-time-scale X    simulated moves run X times faster\n"
           "  --port DEVICE         serial device of the next port number (repeatable)\n"
           "  --reply-timeout S     seconds a controller reply may take (default 5)\n"
           "  --offscreen           run without a window system\n"
           "  --script FILE         run an operator script, then quit with its result\n"
           "  --camera KIND         gphoto2: the first camera libgphoto2 finds (the default\n"
           "                        without --simulate); simulated: the built-in studio\n"
           "                        camera (the default with --simulate); none: no camera\n"
           "  --camera-port PORT    libgphoto2 port of the camera (ptpip:HOST:PORT:PORT,\n"
           "                        usb:BUS,DEVICE); implies --camera gphoto2\n"
           "  --program-folder DIR  the program folder (motion command files, settings\n"
           "                        slots, scratch pictures); default: the folder it is\n"
           "                        started in, or ~/.local/share/korva-imaging (under\n"
           "                        XDG_DATA_HOME) for an installed program\n"
           "  --export-spin BASE --from FOLDER --to FOLDER [--frames N] [--KEY VALUE...]\n"
           "                        export the pictures BASE0001.jpg... of FOLDER as a web\n"
           "                        spin into the --to folder's BASE, with no window; KEY is\n"
           "                        one of name start padding size quality crop axis rect\n"
           "                        webp frame-ms angle direction background plate margin\n"
           "                        (see the README); --centre and --shadow take no value\n"
           "  --show-run FILE       print the run record FILE (NAME.run.json) as a table\n"
           "                        and quit; exit status 1 when it cannot be read\n"
           "  --help                this text\n"
           "Environment:\n"
           "  KORVA_SETUP_ACCESS_CODE  the code that opens Sequence Setup (status word\n"
           "                        \"Form1\"); unset or empty: the built-in code\n"
           "  KORVA_CAMERA          gphoto2, simulated or none, when --camera is not given\n"
           "  KORVA_CAMERA_PORT     its libgphoto2 port, when --camera-port is not given\n"
           "  KORVA_PROGRAM_FOLDER  the program folder, when --program-folder is not given\n"
           "  KORVA_SIM_SCENE       what the simulated camera photographs: vase (default),\n"
           "                        empty (the set alone, for a plate), mug, offaxis\n"
           "  KORVA_SIM_TRUTH       a folder where the simulated camera writes each picture's\n"
           "                        true silhouette as NAME.png (for tests)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    auto number = [&](size_t& i, double* out) {
        if (i + 1 >= args.size()) return false;
        char* end = nullptr;
        const double v = std::strtod(args[i + 1].c_str(), &end);
        // An endless value would make a reply wait unbounded.
        if (end == args[i + 1].c_str() || *end != '\0' || !(v > 0) || !std::isfinite(v))
            return false;
        *out = v;
        ++i;
        return true;
    };
    double frames = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--simulate") {
            o.simulate = true;
        } else if (a == "--sim-board" && i + 1 < args.size() &&
                   (args[i + 1] == "404" || args[i + 1] == "1200")) {
            o.simBoard = args[++i];
        } else if (a == "--sim-time-scale" && number(i, &o.simTimeScale)) {
        } else if (a == "--port" && i + 1 < args.size()) {
            o.ports.push_back(args[++i]);
        } else if (a == "--reply-timeout" && number(i, &o.replyTimeout)) {
        } else if (a == "--script" && i + 1 < args.size()) {
            o.script = args[++i];
        } else if (a == "--camera" && i + 1 < args.size() &&
                   (args[i + 1] == "simulated" || args[i + 1] == "gphoto2" ||
                    args[i + 1] == "none")) {
            o.camera = args[++i];
        } else if (a == "--camera-port" && i + 1 < args.size() && !args[i + 1].empty()) {
            o.cameraPort = args[++i];
        } else if (a == "--program-folder" && i + 1 < args.size() && !args[i + 1].empty()) {
            o.programFolder = args[++i];
        } else if (a == "--export-spin" && i + 1 < args.size() && !args[i + 1].empty()) {
            o.exportSpin = args[++i];
        } else if (a == "--from" && i + 1 < args.size() && !args[i + 1].empty()) {
            o.exportFrom = args[++i];
        } else if (a == "--to" && i + 1 < args.size() && !args[i + 1].empty()) {
            o.exportTo = args[++i];
        } else if (a == "--frames" && i + 1 < args.size() && number(i, &frames) &&
                   frames == std::floor(frames) && frames <= 100000) {
            o.spinFrames = static_cast<int>(frames);
        } else if (a == "--centre" || a == "--shadow") {
            // Switches: given alone, they ask for it.
            o.spinOptions.emplace_back(a.substr(2), "yes");
        } else if (a.starts_with("--") && a != "--base" && imaging::IsSpinOption(a.substr(2)) &&
                   i + 1 < args.size()) {
            o.spinOptions.emplace_back(a.substr(2), args[++i]);
        } else if (a == "--show-run" && i + 1 < args.size() && !args[i + 1].empty()) {
            o.showRun = args[++i];
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            if (error) *error = "korva-imaging: bad option or value: " + a;
            return std::nullopt;
        }
    }
    const bool exportParts =
        !o.exportFrom.empty() || !o.exportTo.empty() || o.spinFrames > 0 || !o.spinOptions.empty();
    if (o.exportSpin.empty() ? exportParts : (o.exportFrom.empty() || o.exportTo.empty())) {
        if (error)
            *error = "korva-imaging: an export takes --export-spin BASE --from FOLDER --to FOLDER";
        return std::nullopt;
    }
    if (!o.cameraPort.empty()) {
        if (o.camera == "simulated" || o.camera == "none") {
            if (error) *error = "korva-imaging: --camera-port is for --camera gphoto2";
            return std::nullopt;
        }
        o.camera = "gphoto2";
    }
    return o;
}

CameraChoice ChooseCamera(const Options& options, const std::string& envCamera,
                          const std::string& envPort) {
    CameraChoice c{options.camera, options.cameraPort};
    // The installation's setting counts only when it names a kind this
    // program has; anything else falls back to the default, as if unset.
    if (c.kind.empty() &&
        (envCamera == "gphoto2" || envCamera == "simulated" || envCamera == "none"))
        c.kind = envCamera;
    // A studio starts the program to use its real devices; the simulated
    // studio brings its own camera.
    if (c.kind.empty()) c.kind = options.simulate ? "simulated" : "gphoto2";
    if (c.kind != "gphoto2")
        c.port.clear();
    else if (c.port.empty())
        c.port = envPort;
    return c;
}

}  // namespace korva
