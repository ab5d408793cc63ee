// The program's command line: each option with good and bad values, the
// repeatable port, the camera port that picks the real camera, and the help
// text that names the installation's settings without giving away the code.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/program_folder.h"

namespace korva {
namespace {

// The options a command line should give, from the defaults; `bad` is the
// argument a refusal names, empty when the line is good.
struct OptionsCase {
    // Becomes the last part of the test's name through the lambda at the end of the suite, so it
    // must be unique and hold only characters GoogleTest accepts there, which rules out spaces and
    // dashes.
    const char* name;
    // The arguments without the program's name: a lone "1200" is already refused as a stray value.
    std::vector<std::string> args;
    // Applies the expected changes to a default Options. It may be null when the line changes none
    // of the compared fields or is refused.
    std::function<void(app::Options&)> expect;
    // Holds the option's name alone, even when the value is at fault: "--camera=canon" is reported
    // as "--camera".
    std::string bad;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << c.name;
}

// The refusal is compared as a whole, this text plus the argument, for example "korva-imaging: bad
// option or value: --port". Extra words in the message would fail every bad case.
const std::string kBad = "korva-imaging: bad option or value: ";

// Needs no set-up of its own; it only ties the parameter type to the test.
class ParseOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptionsTest, ReadsTheLineOrNamesWhatIsWrong) {
    const OptionsCase& c = GetParam();
    std::string error;
    const std::optional<app::Options> o = app::ParseOptions(c.args, &error);
    // A refused line must give both no options and the exact message. The return keeps the refused
    // cases away from the field checks, which need a value.
    if (!c.bad.empty()) {
        EXPECT_FALSE(o.has_value());
        EXPECT_EQ(error, kBad + c.bad);
        return;
    }
    // Has to be an ASSERT, because the checks below dereference the optional.
    ASSERT_TRUE(o.has_value()) << error;
    // Starts from the same defaults as the parser's result, so a case names only what its line
    // changes, and an option that also altered another compared field would fail.
    app::Options want;
    if (c.expect) c.expect(want);
    // The fields are compared one by one, so a new field of Options is checked only once it has a
    // line here.
    EXPECT_EQ(o->simulate, want.simulate);
    EXPECT_EQ(o->simBoard, want.simBoard);
    // Exact comparison of fractions works because the values used, 2.5 here and 0.5 for the reply
    // timeout, have exact binary forms.
    EXPECT_EQ(o->simTimeScale, want.simTimeScale);
    EXPECT_EQ(o->ports, want.ports);
    EXPECT_EQ(o->replyTimeout, want.replyTimeout);
    EXPECT_EQ(o->offscreen, want.offscreen);
    EXPECT_EQ(o->script, want.script);
    EXPECT_EQ(o->camera, want.camera);
    EXPECT_EQ(o->cameraPort, want.cameraPort);
    EXPECT_EQ(o->help, want.help);
    EXPECT_EQ(o->version, want.version);
    // The order counts as well as the content: size before crop is not equal to crop before size.
    EXPECT_EQ(o->spinOptions, want.spinOptions);
    EXPECT_EQ(o->showRun, want.showRun);
}

// Each row becomes a test of its own, such as
// Lines/ParseOptionsTest.ReadsTheLineOrNamesWhatIsWrong/SimBoard1200, so one bad row does not hide
// the others. The number options are tried at their edges: zero, a negative, a word, trailing
// letters as in "5x", infinity, and "1e999", which is too large for a double.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseOptionsTest,
    ::testing::Values(
        OptionsCase{"Nothing", {}, nullptr, ""},
        OptionsCase{"Simulate", {"--simulate"}, [](app::Options& o) { o.simulate = true; }, ""},
        OptionsCase{"SimBoard1200",
                    {"--simulate", "--sim-board", "1200"},
                    [](app::Options& o) {
                        o.simulate = true;
                        o.simBoard = "1200";
                    },
                    ""},
        OptionsCase{"SimBoardUnknown", {"--sim-board", "500"}, nullptr, "--sim-board"},
        OptionsCase{"SimBoardMissing", {"--sim-board"}, nullptr, "--sim-board"},
        OptionsCase{"TimeScale",
                    {"--sim-time-scale", "2.5"},
                    [](app::Options& o) { o.simTimeScale = 2.5; },
                    ""},
        OptionsCase{"TimeScaleZero", {"--sim-time-scale", "0"}, nullptr, "--sim-time-scale"},
        OptionsCase{"TimeScaleNegative", {"--sim-time-scale", "-4"}, nullptr, "--sim-time-scale"},
        OptionsCase{"TimeScaleWord", {"--sim-time-scale", "fast"}, nullptr, "--sim-time-scale"},
        OptionsCase{"TimeScaleTrailing", {"--sim-time-scale", "5x"}, nullptr, "--sim-time-scale"},
        OptionsCase{"TimeScaleEmpty", {"--sim-time-scale", ""}, nullptr, "--sim-time-scale"},
        OptionsCase{"TimeScaleMissing", {"--sim-time-scale"}, nullptr, "--sim-time-scale"},
        OptionsCase{"TimeScaleInfinite", {"--sim-time-scale", "inf"}, nullptr, "--sim-time-scale"},
        OptionsCase{"PortRepeated",
                    {"--port", "/dev/ttyUSB0", "--port", "/dev/ttyS1"},
                    [](app::Options& o) {
                        // Both devices are kept, in the order given; a second --port adds to the
                        // list and does not replace the first.
                        o.ports = {"/dev/ttyUSB0", "/dev/ttyS1"};
                    },
                    ""},
        OptionsCase{"PortMissing", {"--port"}, nullptr, "--port"},
        OptionsCase{"ShowRun",
                    {"--show-run", "pictures/Vase.run.json"},
                    [](app::Options& o) { o.showRun = "pictures/Vase.run.json"; },
                    ""},
        OptionsCase{"ShowRunMissing", {"--show-run"}, nullptr, "--show-run"},
        OptionsCase{"ReplyTimeout",
                    {"--reply-timeout", "0.5"},
                    [](app::Options& o) { o.replyTimeout = 0.5; },
                    ""},
        OptionsCase{"ReplyTimeoutZero", {"--reply-timeout", "0"}, nullptr, "--reply-timeout"},
        // A reply wait without end: the program would hang on a silent controller.
        OptionsCase{"ReplyTimeoutInfinite", {"--reply-timeout", "inf"}, nullptr, "--reply-timeout"},
        OptionsCase{
            "ReplyTimeoutOverflow", {"--reply-timeout", "1e999"}, nullptr, "--reply-timeout"},
        OptionsCase{"CameraSimulated",
                    {"--camera", "simulated"},
                    [](app::Options& o) { o.camera = "simulated"; },
                    ""},
        OptionsCase{"CameraGphoto2",
                    {"--camera", "gphoto2"},
                    [](app::Options& o) { o.camera = "gphoto2"; },
                    ""},
        OptionsCase{
            "CameraNone", {"--camera", "none"}, [](app::Options& o) { o.camera = "none"; }, ""},
        OptionsCase{"CameraUnknown", {"--camera", "canon"}, nullptr, "--camera"},
        OptionsCase{"CameraPortPicksGphoto2",
                    {"--camera-port", "usb:001,004"},
                    [](app::Options& o) {
                        // The line has no --camera at all: naming a port is enough to select
                        // gphoto2.
                        o.camera = "gphoto2";
                        o.cameraPort = "usb:001,004";
                    },
                    ""},
        OptionsCase{"CameraPortEmpty", {"--camera-port", ""}, nullptr, "--camera-port"},
        OptionsCase{"ScriptOffscreenHelp",
                    {"--offscreen", "--script", "run.txt", "-h"},
                    [](app::Options& o) {
                        // The short -h sets the help flag without discarding the options read
                        // before it.
                        o.offscreen = true;
                        o.script = "run.txt";
                        o.help = true;
                    },
                    ""},
        OptionsCase{"Version", {"--version"}, [](app::Options& o) { o.version = true; }, ""},
        OptionsCase{"ValuesAfterAnEqualsSign",
                    {"--sim-board=1200", "--reply-timeout=0.5", "--script=run.txt"},
                    [](app::Options& o) {
                        o.simBoard = "1200";
                        o.replyTimeout = 0.5;
                        o.script = "run.txt";
                    },
                    ""},
        OptionsCase{"BadValueAfterAnEqualsSign", {"--camera=canon"}, nullptr, "--camera"},
        // QApplication takes its own options from the same command line.
        OptionsCase{"QtsOwnOptionsPass",
                    {"-platform", "offscreen", "-style", "Fusion", "--simulate"},
                    [](app::Options& o) { o.simulate = true; },
                    ""},
        // The export's choices keep their order, in either form.
        OptionsCase{"ExportChoicesInOrder",
                    {"--export-spin", "Vase", "--from", "in", "--to", "out", "--size=800", "--crop",
                     "axis"},
                    [](app::Options& o) {
                        // The names are stored without their dashes, and "--size=800" and "--crop
                        // axis" give the same kind of pair. The base name and the two folders are
                        // not part of this list.
                        o.spinOptions = {{"size", "800"}, {"crop", "axis"}};
                    },
                    ""},
        OptionsCase{"ExportChoiceWithoutValue",
                    {"--export-spin", "Vase", "--from", "in", "--to", "out", "--size"},
                    nullptr,
                    "--size"},
        OptionsCase{"Unknown", {"--simulate", "--verbose"}, nullptr, "--verbose"},
        OptionsCase{"StrayValue", {"1200"}, nullptr, "1200"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseOptions, ACameraPortWithTheSimulatedCameraIsRefused) {
    // Both orders are tried because --camera-port by itself selects gphoto2. A parser that let the
    // later option win would accept the second line and lose the conflict.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--camera", "simulated", "--camera-port", "usb:001,004"},
          std::vector<std::string>{"--camera-port", "usb:001,004", "--camera", "simulated"}}) {
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, &error).has_value());
        // This message has its own wording and not the kBad prefix, since each option is valid
        // alone and only the pair is wrong.
        EXPECT_EQ(error, "korva-imaging: --camera-port is for --camera gphoto2");
    }
}

// Which camera the program drives, from its options and the installation's
// KORVA_CAMERA / KORVA_CAMERA_PORT.
TEST(ChooseCamera, OptionThenInstallationThenRealDevicesByDefault) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // The installation's two settings are passed to ChooseCamera() as arguments, so the test
        // sets no environment variables and one case cannot leak into the next.
        const char* envCamera;
        const char* envPort;
        const char* kind;
        const char* port;
    };
    // The kind is settled first and decides whether a port matters. With "--camera none" against
    // an installation's gphoto2 at usb:001,004, the option wins and the port is dropped too. With
    // "--simulate --camera gphoto2" the camera is real again, so the installation's port is used.
    const Case cases[] = {
        {"a studio without options gets its real camera", {}, "", "", "gphoto2", ""},
        {"the simulated studio brings its own camera", {"--simulate"}, "", "", "simulated", ""},
        {"the installation's camera and port",
         {},
         "gphoto2",
         "usb:001,004",
         "gphoto2",
         "usb:001,004"},
        {"the installation may say none", {}, "none", "", "none", ""},
        {"an unknown installation setting is the default", {}, "canon", "", "gphoto2", ""},
        {"the option wins over the installation",
         {"--camera", "none"},
         "gphoto2",
         "usb:001,004",
         "none",
         ""},
        {"a simulated camera without the simulated turntable",
         {"--camera", "simulated"},
         "",
         "",
         "simulated",
         ""},
        {"a real camera beside the simulated turntable",
         {"--simulate", "--camera", "gphoto2"},
         "",
         "ptpip:1.2.3.4:15740:15740",
         "gphoto2",
         "ptpip:1.2.3.4:15740:15740"},
        {"the option's port wins over the installation's",
         {"--camera-port", "usb:002,003"},
         "",
         "usb:001,004",
         "gphoto2",
         "usb:002,003"},
        {"a port is only for a real camera", {"--simulate"}, "", "usb:001,004", "simulated", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<app::Options> o = app::ParseOptions(c.args, &error);
        // Stops the whole test, not just this case, because ChooseCamera() needs parsed options.
        ASSERT_TRUE(o.has_value()) << error;
        const app::CameraChoice choice = app::ChooseCamera(*o, c.envCamera, c.envPort);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.port, c.port);
    }
}

// The program folder: the option, then the installation's setting; an
// installed program's own folder under the XDG data home; otherwise the
// folder it was started in.
TEST(ChooseProgramFolder, OptionThenSettingThenTheUsersOwnWhenInstalled) {
    struct Case {
        const char* what;
        const char* option;
        const char* env;
        // Decides two things: whether the user's own folder is the fallback, and whether the
        // folder is seeded from the shared files at all.
        bool installed;
        const char* xdgDataHome;
        const char* folder;
        const char* seedFrom;
    };
    // Passed in for every case, even for a build tree, so the cases show that the function itself
    // decides whether to return it as the seed.
    const char* share = "/opt/korva/share/korva-imaging";
    // Only the data home gets the program's name appended: "/data" becomes "/data/korva-imaging",
    // while the option "/studio" is used as it stands. A relative data home such as "data" falls
    // back to .local/share under the home folder. Choosing the folder by option does not switch
    // off seeding for an installed program.
    const Case cases[] = {
        {"a build tree keeps its start folder", "", "", false, "", "", ""},
        {"installed: the user's own folder", "", "", true, "",
         "/home/ann/.local/share/korva-imaging", share},
        {"installed, with XDG_DATA_HOME", "", "", true, "/data", "/data/korva-imaging", share},
        {"a relative XDG_DATA_HOME is ignored", "", "", true, "data",
         "/home/ann/.local/share/korva-imaging", share},
        {"the option wins", "/studio", "/elsewhere", true, "/data", "/studio", share},
        {"the setting, when no option", "", "/elsewhere", true, "", "/elsewhere", share},
        {"a build tree with the option seeds nothing", ".", "", false, "", ".", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The home folder is a fixed argument too, so the result does not depend on the account
        // that runs the test. The test itself creates none of these folders.
        const app::ProgramFolder f = app::ChooseProgramFolder(c.option, c.env, share, c.installed,
                                                              c.xdgDataHome, "/home/ann");
        EXPECT_EQ(f.folder, c.folder);
        EXPECT_EQ(f.seedFrom, c.seedFrom);
    }
}

TEST(UsageText, NamesTheAccessCodeSettingButNotTheCode) {
    const std::string usage = app::UsageText();
    EXPECT_NE(usage.find("KORVA_SETUP_ACCESS_CODE"), std::string::npos);
    // Taken from the default settings and not written out here, so the test keeps up when the
    // default changes.
    const std::string code = app::AppSettings{}.setupAccessCode;
    // Searching for an empty string succeeds at position 0, so the check below would fail with a
    // misleading reason if the default were empty.
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(usage.find(code), std::string::npos);
}

}  // namespace
}  // namespace korva
