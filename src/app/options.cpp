/*
 * Turns the command line into one Options value or a refusal with a message, and holds the help
 * text and the rule that picks the camera. ParseOptions works in two passes: its own loop takes
 * out --check-profile and the spin export's choices, then a QCommandLineParser reads the rest
 * against the tables of names, and the values are checked and copied into fields. Checks that span
 * several options come last, once the fields are filled. ChooseCamera runs afterwards on the
 * parsed Options and the environment's values. main calls ParseOptions before it makes the
 * QApplication, so the parsing has to work without one.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "imaging/spin_options.h"
#include "ui/widgets/zoom.h"

namespace korva::app {

// Written by hand, apart from the tables the parser uses: a new option, another accepted value or
// a changed default has to be entered here as well. main prints it for --help and after a refused
// command line.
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
           "                        one of name start padding size enlarge quality crop\n"
           "                        axis rect webp frame-ms angle direction profile video\n"
           "                        video-fps video-loops background plate margin (see the\n"
           "                        README); --centre and --shadow take no value\n"
           "  --check-profile NAME FOLDER\n"
           "                        check the package FOLDER against the marketplace\n"
           "                        profile NAME (web, amazon); print each rule it breaks;\n"
           "                        exit status 1 when it breaks one\n"
           "  --show-run FILE       print the run record FILE (NAME.run.json) as a table\n"
           "                        and quit; exit status 1 when it cannot be read\n"
           "  --zoom PERCENT        the windows' zoom for this run: 100, 125, 150, 200 (any\n"
           "                        of 50 to 400), or fit (the screen); default: as chosen\n"
           "                        in the main window the last time\n"
           "  --help, -h            this text\n"
           "  --version, -v         the program's version\n"
           "Every option also takes its value as --OPTION=VALUE. Qt's own options\n"
           "(-platform NAME, -style NAME, ...) are passed to Qt.\n"
           "Environment:\n"
           "  KORVA_SETUP_ACCESS_CODE  the code that opens Sequence Setup (status word\n"
           "                        \"Form1\"); unset or empty: the built-in code\n"
           "  KORVA_CAMERA          gphoto2, simulated or none, when --camera is not given\n"
           "  KORVA_CAMERA_PORT     its libgphoto2 port, when --camera-port is not given\n"
           "  KORVA_PROGRAM_FOLDER  the program folder, when --program-folder is not given\n"
           "  KORVA_SIM_LABEL       the simulated studio shows a label card with this text\n"
           "                        (Code 128 and QR) in its test shots and first frame\n"
           "  KORVA_SIM_SCENE       what the simulated camera photographs: vase (default),\n"
           "                        empty (the set alone, for a plate), mug, offaxis\n"
           "  KORVA_SIM_TRUTH       a folder where the simulated camera writes each picture's\n"
           "                        true silhouette as NAME.png (for tests)\n"
           "  KORVA_SIM_FAULT       with --simulate: faults the studio plays, at the camera's\n"
           "                        exposure K: stuck@K (the table does not turn before it),\n"
           "                        dark@K (the light does not fire), busy@K (its release\n"
           "                        is answered busy once); \"stuck@7,dark@19,busy@28\"\n";
}

namespace {

// The options that take a value, with the name the operator typed for each.
struct Valued {
    // The long name without its dashes. It is also the key that isSet() and values() are asked
    // for, so the spelling has to match there.
    const char* name;
    // Handed to Qt as the option's value name; a non-empty one is what makes the parser expect a
    // value after the option.
    const char* valueName;
};
// The spin choices and --check-profile are not listed because the loop in ParseOptions removes
// them before the parser runs.
const Valued kValued[] = {
    {"sim-board", "404|1200"}, {"sim-time-scale", "X"},   {"port", "DEVICE"},
    {"reply-timeout", "S"},    {"script", "FILE"},        {"camera", "KIND"},
    {"camera-port", "PORT"},   {"program-folder", "DIR"}, {"export-spin", "BASE"},
    {"from", "FOLDER"},        {"to", "FOLDER"},          {"frames", "N"},
    {"show-run", "FILE"},      {"zoom", "PERCENT"},
};
// Qt's own options, which QApplication takes from the command line when it
// starts: accepted here so that they pass, and left to it.
const char* const kQtValued[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "geometry", "qwindowtitle",       "title",         "display", "session",
    "style",    "stylesheet",         "qwindowicon"};
// Declared without a value name, so the argument that follows one of these is not swallowed as its
// value.
const char* const kQtFlags[] = {"reverse", "widgetcount", "qmljsdebugger"};

// A positive, finite number (an endless value would make a wait unbounded).
bool PositiveNumber(const QString& text, double* out) {
    // The whole text has to be a number: "5" passes, while "5s" stops strtod before the end and ""
    // gives it nothing to read. The test is written !(v > 0) so that NaN fails it too; infinity
    // passes that test and is caught by isfinite. On refusal *out is untouched, so the field keeps
    // its default.
    const std::string t = text.toStdString();
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || !(v > 0) || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

}  // namespace

// `args` comes without the program's name. The first fault found ends the parsing with nullopt and
// its message; `error` may be null when the caller wants no message.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    auto bad = [&](const std::string& what) -> std::optional<Options> {
        if (error) *error = "korva-imaging: bad option or value: " + what;
        return std::nullopt;
    };
    // The export's choices (--size 1000, --crop=axis) keep the order they
    // were given in; the rest goes to the parser.
    QStringList line{"korva-imaging"};
    // Arguments this loop does not take are copied to `line` in their order. `line` begins with a
    // program name because the parser skips its first entry.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Two values: the profile's name and the folder.
        if (a == "--check-profile" || a.starts_with("--check-profile=")) {
            // With "--check-profile=web DIR" one more argument must follow, with "--check-profile
            // web DIR" two: for the latter at i = 0, three arguments are just enough, since 0 + 2
            // < 3. The 16 below is the length of "--check-profile=" with its equals sign.
            const bool joined = a != "--check-profile";
            if (i + (joined ? 1 : 2) >= args.size()) return bad(a);
            o.checkProfile = joined ? a.substr(16) : args[++i];
            o.checkFolder = args[++i];
            if (o.checkProfile.empty() || o.checkFolder.empty()) return bad(a);
            continue;
        }
        if (a.starts_with("--")) {
            // For "--size=1000" the sign is at 6, so the key is the 4 characters from position 2,
            // "size". Without a sign the key is all that follows the dashes.
            const size_t eq = a.find('=');
            const std::string key =
                a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            // "base" is kept from the export's choices, so --base reaches the parser, which does
            // not know it and refuses it. The base name comes from --export-spin.
            if (key != "base" && imaging::IsSpinOption(key)) {
                if (eq == std::string::npos && (key == "centre" || key == "shadow")) {
                    // Switches: given alone, they ask for it.
                    o.spinOptions.emplace_back(key, "yes");
                } else if (eq != std::string::npos) {
                    // Only the first equals sign splits, so a value may contain more of them. A
                    // repeated choice is kept each time, and no value is checked here.
                    o.spinOptions.emplace_back(key, a.substr(eq + 1));
                } else {
                    // The next argument is the value whatever it looks like, so a negative number
                    // such as -5 is not mistaken for an option.
                    if (i + 1 >= args.size()) return bad(a);
                    o.spinOptions.emplace_back(key, args[++i]);
                }
                continue;
            }
        }
        line << QString::fromStdString(a);
    }

    QCommandLineParser parser;
    // "-platform xcb" is one option, as Qt's own start-up reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({{"h", "help"}, "this text"});
    parser.addOption({{"v", "version"}, "the program's version"});
    parser.addOption({"simulate", "simulated turntable"});
    parser.addOption({"offscreen", "no window system"});
    // The name doubles as the description, which goes unseen: the help shown is UsageText.
    for (const Valued& v : kValued) parser.addOption({v.name, v.name, v.valueName});
    for (const char* q : kQtValued) parser.addOption({q, q, "VALUE"});
    for (const char* q : kQtFlags) parser.addOption({q, q});
    // parse() reports a fault to this function, where process() would print its own message and
    // end the program.
    if (!parser.parse(line)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            // Named as it was typed.
            const QString name = parser.unknownOptionNames().first();
            for (const std::string& a : args)
                if (a.starts_with("-") && QString::fromStdString(a).contains(name)) return bad(a);
            return bad("--" + name.toStdString());
        }
        // A value missing after the last option.
        return bad(args.empty() ? std::string() : args.back());
    }
    // The program takes no bare arguments, so a stray word is refused instead of ignored.
    if (!parser.positionalArguments().isEmpty())
        return bad(parser.positionalArguments().first().toStdString());

    // A repeated option counts as last given. The list is empty for an option that was not given,
    // and last() must not be called on an empty list, so each use comes after an isSet() check.
    auto last = [&parser](const char* name) { return parser.values(name).last(); };
    // --help and --version do not cut the checks short: with a bad value beside them the command
    // line is still refused.
    o.simulate = parser.isSet("simulate");
    o.offscreen = parser.isSet("offscreen");
    o.help = parser.isSet("help");
    o.version = parser.isSet("version");
    if (parser.isSet("sim-board")) {
        const QString b = last("sim-board");
        if (b != "404" && b != "1200") return bad("--sim-board");
        o.simBoard = b.toStdString();
    }
    if (parser.isSet("sim-time-scale") && !PositiveNumber(last("sim-time-scale"), &o.simTimeScale))
        return bad("--sim-time-scale");
    // Every --port is kept, in order, since its place gives the port number. With --simulate main
    // puts the simulated controller first, so the first --port becomes port 2.
    for (const QString& p : parser.values("port")) o.ports.push_back(p.toStdString());
    if (parser.isSet("reply-timeout") && !PositiveNumber(last("reply-timeout"), &o.replyTimeout))
        return bad("--reply-timeout");
    if (parser.isSet("script")) o.script = last("script").toStdString();
    // An unknown kind is an error here, whereas ChooseCamera passes over an unknown one from the
    // environment.
    if (parser.isSet("camera")) {
        const QString c = last("camera");
        if (c != "simulated" && c != "gphoto2" && c != "none") return bad("--camera");
        o.camera = c.toStdString();
    }
    // The options that name a thing refuse an empty name.
    const std::pair<const char*, std::string*> named[] = {
        {"camera-port", &o.cameraPort},
        {"program-folder", &o.programFolder},
        {"export-spin", &o.exportSpin},
        {"from", &o.exportFrom},
        {"to", &o.exportTo},
        {"show-run", &o.showRun},
    };
    // An empty field is later read as "not given", so an empty name let through would silently
    // drop the option.
    for (const auto& [name, field] : named) {
        if (!parser.isSet(name)) continue;
        if (last(name).isEmpty()) return bad(std::string("--") + name);
        *field = last(name).toStdString();
    }
    if (parser.isSet("zoom")) {
        // Only checked here; the field keeps the text, and main parses it again for the settings.
        if (!ui::ParseZoom(last("zoom").toStdString())) return bad("--zoom");
        o.zoom = last("zoom").toStdString();
    }
    if (parser.isSet("frames")) {
        // Read as a double and then held to whole numbers: "36" and "1e3" pass, "36.5" and "0" do
        // not. The upper limit also keeps the cast to int in range.
        double frames = 0;
        if (!PositiveNumber(last("frames"), &frames) || frames != std::floor(frames) ||
            frames > 100000)
            return bad("--frames");
        o.spinFrames = static_cast<int>(frames);
    }

    const bool exportParts =
        !o.exportFrom.empty() || !o.exportTo.empty() || o.spinFrames > 0 || !o.spinOptions.empty();
    // Without --export-spin any export part is refused, so "--size 1000" alone is an error; with
    // it both folders are required, while frames and choices stay optional.
    if (o.exportSpin.empty() ? exportParts : (o.exportFrom.empty() || o.exportTo.empty())) {
        if (error)
            *error = "korva-imaging: an export takes --export-spin BASE --from FOLDER --to FOLDER";
        return std::nullopt;
    }
    // A port contradicts an explicit simulated or none. Otherwise it settles the kind here, so
    // KORVA_CAMERA=none cannot override a port given on the command line.
    if (!o.cameraPort.empty()) {
        if (o.camera == "simulated" || o.camera == "none") {
            if (error) *error = "korva-imaging: --camera-port is for --camera gphoto2";
            return std::nullopt;
        }
        o.camera = "gphoto2";
    }
    return o;
}

std::string VersionText() {
    return std::string("korva-imaging ") + KORVA_VERSION + "\n";
}

// The kind comes from the command line, then the environment, then the default. With --simulate,
// no --camera and KORVA_CAMERA=webcam, the result is "simulated".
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
    // Only gphoto2 keeps a port, so KORVA_CAMERA_PORT may stay set while the simulated camera is
    // used. The command line's port wins over the environment's; if both are empty the port stays
    // empty.
    if (c.kind != "gphoto2")
        c.port.clear();
    else if (c.port.empty())
        c.port = envPort;
    return c;
}

}  // namespace korva::app
