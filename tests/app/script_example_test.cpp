// The example scripts, run as an operator runs them: through the runner on a
// program wired to the simulator, and through the program itself.

#include <gtest/gtest.h>

#include "support/data_dir.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "camera/run_record.h"
#include "core/atomic_file.h"
#include "support/studio.h"
#include "support/temp_dir.h"
#include "ui/sequence/form1.h"

namespace korva::app::script {
namespace {

namespace fs = std::filesystem;

TEST(ScriptExampleTest, ConsoleExampleTalksToTheSimulatedController) {
    Studio studio;
    ParseError error;
    const auto steps = LoadScript(KORVA_EXAMPLES_DIR "/console.txt", &error);
    ASSERT_TRUE(steps) << error.Text();
    std::ostringstream out;
    Runner runner(studio.app, studio.dialogs, out);
    const Outcome o = runner.Run(*steps);
    EXPECT_TRUE(o.ok) << o.Text() << "\n" << out.str();
    EXPECT_EQ(studio.app.form2().Text41.Text(), "0404");
    const auto commands = studio.sim.commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "2V");
}

// The program run with --script in a folder holding the motion command files.
struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

// A fast turntable unless the run is to go at the speed an operator sees.
ProgramRun runProgram(const fs::path& folder, const std::string& scriptFile, bool realSpeed,
                      const QStringList& extra = {},
                      const std::vector<std::pair<QString, QString>>& environment = {}) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder.string()));
    // The view choices a script makes stay in the test's folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
    for (const auto& [name, value] : environment) env.insert(name, value);
    p.setProcessEnvironment(env);
    QStringList args = {"--simulate", "--offscreen"};
    args << extra;
    if (!realSpeed)
        args << "--sim-time-scale"
             << "50";
    args << "--script" << QString::fromStdString(scriptFile);
    p.start(KORVA_IMAGING_EXE, args);
    ProgramRun r;
    if (!p.waitForFinished(100000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "did not finish";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

struct ProgramCase {
    const char* what;
    const char* script;  // the script's text, or "examples/NAME" for an example
    int exitCode;
    const char* printed;         // on stdout for 0, on stderr otherwise
    int pictures = 0;            // files the run leaves in the picture folder; -1: some, not 24
    bool realSpeed = false;      // run as the README's command runs it
    const char* zoom = nullptr;  // --zoom
};
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.what;
}

class ScriptProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ScriptProgramTest, ExitsWithTheScriptsResult) {
    const ProgramCase& c = GetParam();
    TempDir folder;
    for (const char* f : {"Seq404.txt", "Fast404.txt", "Seq1200.txt", "Fast1200.txt"})
        fs::copy_file(TestDataDir() / f, folder.path() / f);
    // The picture folder the capture example stores into.
    fs::create_directory(folder.path() / "pictures");
    const std::string script = c.script;
    std::string file = (folder.path() / "script.txt").string();
    if (script.rfind("examples/", 0) == 0)
        file = KORVA_EXAMPLES_DIR + script.substr(8);
    else
        std::ofstream(file) << script;
    QStringList extra;
    if (c.zoom) extra << "--zoom" << c.zoom;
    const ProgramRun r = runProgram(folder.path(), file, c.realSpeed, extra);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    const std::string& where = c.exitCode == 0 ? r.out : r.err;
    EXPECT_NE(where.find(c.printed), std::string::npos) << r.out << r.err;
    int stored = 0;
    for (const auto& e : fs::directory_iterator(folder.path() / "pictures"))
        stored += e.path().extension() == ".jpg";
    if (c.pictures < 0) {
        EXPECT_GT(stored, 0);
        EXPECT_LT(stored, 24);
    } else {
        EXPECT_EQ(stored, c.pictures);
    }
    // A script that cannot be read runs no step at all.
    if (c.exitCode == 2) {
        EXPECT_EQ(r.out, "");
    }
}

// The resume examples, each run after the run closed mid-run in its folder:
// the resume straight away, and the resume offered only once the window's
// angle is the run's again. Both end with all twelve pictures under the
// names and angles of an uninterrupted run.
TEST(ScriptProgramTest, ResumeExamplesEndWithEveryPictureAfterTheProgramWasClosedMidRun) {
    const struct {
        const char* script;
        std::vector<std::string> printed;  // besides the resume question and the record
    } cases[] = {
        {"/resume.txt", {}},
        {"/resume-other-settings.txt",
         {"message box \"The unfinished run of Vase.run.json was shot with other settings than "
          "the window's:\\nDeg of Rotation: 360 in the run, 180 in the window\\nmove command: "
          "-533S in the run, -291S in the window\\nSet them back to resume it.\\n\\nStart a "
          "fresh run instead?\" -> No (default)\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir folder;
        for (const char* f : {"Seq404.txt", "Fast404.txt"})
            fs::copy_file(TestDataDir() / f, folder.path() / f);
        fs::create_directory(folder.path() / "pictures");
        const ProgramRun first =
            runProgram(folder.path(), KORVA_EXAMPLES_DIR "/resume-interrupted.txt", false);
        ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
        std::string bytes, error;
        ASSERT_TRUE(
            core::ReadWholeFile(folder.path() / "pictures" / "Vase.run.json", &bytes, &error))
            << error;
        EXPECT_NE(bytes.find("\"how_it_ended\": \"program closed\""), std::string::npos) << bytes;
        EXPECT_FALSE(fs::exists(folder.path() / "pictures" / "Vase0012.jpg"));
        const ProgramRun second =
            runProgram(folder.path(), std::string(KORVA_EXAMPLES_DIR) + c.script, false);
        ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
        for (const std::string& text : c.printed)
            EXPECT_NE(second.out.find(text), std::string::npos) << second.out;
        EXPECT_NE(second.out.find("message box \"Resume the run at frame "), std::string::npos)
            << second.out;
        EXPECT_NE(second.out.find("How it ended"), std::string::npos) << second.out;
        EXPECT_NE(second.out.find("complete\n"), std::string::npos) << second.out;
        for (int i = 1; i <= 12; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Vase%04d.jpg", i);
            // Twelve moves of 533 steps of a 6400-step turn, whichever run took it.
            const double want = std::fmod(360.0 - (i - 1) * 533 * 360.0 / 6400, 360.0);
            EXPECT_NEAR(StudioAngleOf(folder.path() / "pictures" / name), want, 0.2) << name;
        }
        EXPECT_FALSE(fs::exists(folder.path() / "pictures" / "Vase0013.jpg"));
    }
}

// The zoom chosen in the window at one start is the next start's; --zoom
// is for its own run only.
TEST(ScriptProgramTest, TheZoomChosenInTheWindowIsTheNextStarts) {
    TempDir folder;
    fs::create_directory(folder.path() / "pictures");
    const auto run = [&](const char* script, const QStringList& extra = {}) {
        const std::string file = (folder.path() / "script.txt").string();
        std::ofstream(file) << script;
        return runProgram(folder.path(), file, false, extra);
    };
    ProgramRun r = run("expect Form2.ZoomList \"100 %\"\nset Form2.ZoomList \"200 %\"\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    r = run("expect Form2.ZoomList \"125 %\"\n", {"--zoom", "125"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    r = run("expect Form2.ZoomList \"200 %\"\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(folder.path() / "config" / "korva-imaging" / "view.conf"));
}

// The cut-out examples in one folder: the plate turn of the empty set, then
// the product's turn, exported on white (centred) by the script and on
// transparency through the window; the simulated camera also writes the true
// silhouettes it was asked for.
TEST(ScriptProgramTest, CutOutExamplesExportThePlateAndProductTurnsOnWhiteAndTransparent) {
    TempDir folder;
    for (const char* f : {"Seq404.txt", "Fast404.txt"})
        fs::copy_file(TestDataDir() / f, folder.path() / f);
    fs::create_directory(folder.path() / "pictures");
    fs::create_directory(folder.path() / "plate");
    const ProgramRun plate = runProgram(folder.path(), KORVA_EXAMPLES_DIR "/cutout-plate.txt",
                                        false, {}, {{"KORVA_SIM_SCENE", "empty"}});
    ASSERT_EQ(plate.exitCode, 0) << plate.out << plate.err;
    const ProgramRun product = runProgram(
        folder.path(), KORVA_EXAMPLES_DIR "/cutout.txt", false, {},
        {{"KORVA_SIM_SCENE", "offaxis"},
         {"KORVA_SIM_TRUTH", QString::fromStdString((folder.path() / "truth").string())}});
    ASSERT_EQ(product.exitCode, 0) << product.out << product.err;
    EXPECT_NE(product.out.find("exported 24 frames to"), std::string::npos) << product.out;
    for (int i = 1; i <= 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase_01_%03d", i);
        const QImage white(QString::fromStdString(
            (folder.path() / "white" / "Vase" / (std::string(name) + ".jpg")).string()));
        ASSERT_FALSE(white.isNull()) << name;
        EXPECT_EQ(white.width(), white.height()) << name;
        EXPECT_EQ(white.pixel(2, 2), qRgb(255, 255, 255)) << name;
        const QImage clear(QString::fromStdString(
            (folder.path() / "pictures" / "clear" / "Vase" / (std::string(name) + ".png"))
                .string()));
        ASSERT_FALSE(clear.isNull()) << name;
        EXPECT_EQ(qAlpha(clear.pixel(2, 2)), 0) << name;
        std::snprintf(name, sizeof name, "Vase%04d.png", i);
        const QImage truth(QString::fromStdString((folder.path() / "truth" / name).string()));
        ASSERT_EQ(truth.format(), QImage::Format_Grayscale8) << name;
        EXPECT_EQ(truth.size(), QSize(1500, 1000)) << name;
        EXPECT_EQ(qGray(truth.pixel(750, 500)), 255) << name;  // the vase passes the middle
        EXPECT_EQ(qGray(truth.pixel(2, 2)), 0) << name;
    }
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "cutout-window.png"));
}

// A scene the simulated studio does not have stops the program before it starts.
TEST(ScriptProgramTest, AnUnknownSceneIsRefused) {
    TempDir folder;
    std::ofstream(folder.path() / "script.txt") << "print Form2.Text21\n";
    const ProgramRun r = runProgram(folder.path(), (folder.path() / "script.txt").string(), false,
                                    {}, {{"KORVA_SIM_SCENE", "teapot"}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("KORVA_SIM_SCENE=teapot is not a scene (vase, empty, mug, offaxis)"),
              std::string::npos)
        << r.err;
}

// The wire-release resume example: halted at its first position, then
// resumed to all twelve pictures at the angles of an uninterrupted run.
TEST(ScriptProgramTest, WireReleaseResumeExampleEndsWithEveryPictureAfterAHalt) {
    TempDir folder;
    for (const char* f : {"Seq404.txt", "Fast404.txt"})
        fs::copy_file(TestDataDir() / f, folder.path() / f);
    fs::create_directory(folder.path() / "pictures");
    const ProgramRun r =
        runProgram(folder.path(), KORVA_EXAMPLES_DIR "/resume-wire-release.txt", false);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("How it ended                              stopped by the operator\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("message box \"Resume the run at frame 2 of 12?\" -> Yes"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("How it ended                              complete\n"), std::string::npos)
        << r.out;
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Cup%04d.jpg", i);
        const double want = std::fmod(360.0 - (i - 1) * 533 * 360.0 / 6400, 360.0);
        EXPECT_NEAR(StudioAngleOf(folder.path() / "pictures" / name), want, 0.2) << name;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "pictures" / "Cup0013.jpg"));
}

// The multi-row example: three rows of twelve, each shot from the table's
// start under its row's names, the prompts answered by the script; the
// command line's export then takes the three rows into one spin.
TEST(ScriptProgramTest, MultiRowExampleShootsEveryRowFromTheStartAndExportsThemAsOneSpin) {
    TempDir folder;
    for (const char* f : {"Seq404.txt", "Fast404.txt"})
        fs::copy_file(TestDataDir() / f, folder.path() / f);
    const fs::path pictures = folder.path() / "pictures";
    fs::create_directory(pictures);
    const ProgramRun r = runProgram(folder.path(), KORVA_EXAMPLES_DIR "/multi-row.txt", false);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("How it ended                              complete\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Row 3                                     12 shots, camera at 60°; "
                         "before it: prompt Set the camera for row 3: camera at 60°, then press "
                         "Continue\n"),
              std::string::npos)
        << r.out;
    int stored = 0;
    for (const auto& e : fs::directory_iterator(pictures)) stored += e.path().extension() == ".jpg";
    EXPECT_EQ(stored, 36);
    for (int row = 1; row <= 3; ++row)
        for (int i = 1; i <= 12; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Vase_r%d_%04d.jpg", row, i);
            const double want = std::fmod(360.0 - (i - 1) * 533 * 360.0 / 6400, 360.0);
            EXPECT_NEAR(StudioAngleOf(pictures / name), want, 0.2) << name;
        }
    EXPECT_TRUE(fs::exists(folder.path() / "multi-row-prompt.png"));

    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    p.start(KORVA_IMAGING_EXE,
            {"--export-spin", "Vase", "--from", "pictures", "--to", "spins", "--size", "1000"});
    ASSERT_TRUE(p.waitForFinished(100000));
    const std::string err = p.readAllStandardError().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << err;
    EXPECT_NE(err.find("exporting 36 frames in 3 rows of pictures"), std::string::npos) << err;
    std::string bytes, error;
    ASSERT_TRUE(core::ReadWholeFile(folder.path() / "spins" / "Vase" / "spin.json", &bytes, &error))
        << error;
    const QJsonObject spin = QJsonDocument::fromJson(QByteArray::fromStdString(bytes)).object();
    EXPECT_EQ(spin.value("rows").toInt(), 3);
    EXPECT_EQ(spin.value("frames").toInt(), 12);
    EXPECT_EQ(spin.value("degreesPerFrame").toDouble(), 30.0);
    const QJsonArray files = spin.value("files").toArray();
    ASSERT_EQ(files.size(), 36);
    EXPECT_EQ(files.at(12).toString(), "Vase_02_001.jpg");
    EXPECT_TRUE(spin.value("sources").toArray().at(35).toString().endsWith("Vase_r3_0012.jpg"));
}

// The retake example: a 36-shot run whose table does not turn before
// exposure 7, whose light does not fire at exposure 19 and whose body answers
// the release of exposure 28 "busy" ends with 36 frames that pass their
// check, named and turned as an undisturbed run's, with at most three
// exposures more than frames.
TEST(ScriptProgramTest, RetakeExampleEndsWithEveryFramePassingItsCheck) {
    TempDir folder;
    for (const char* f : {"Seq404.txt", "Fast404.txt"})
        fs::copy_file(TestDataDir() / f, folder.path() / f);
    const fs::path pictures = folder.path() / "pictures";
    fs::create_directory(pictures);
    const ProgramRun r = runProgram(folder.path(), KORVA_EXAMPLES_DIR "/retake.txt", false, {},
                                    {{"KORVA_SIM_FAULT", "stuck@7,dark@19,busy@28"}});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::string error;
    const std::optional<camera::rec::RunRecord> record =
        camera::rec::ReadRecord(camera::rec::RecordPath(pictures, "Vase"), &error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->howItEnded, camera::rec::kComplete);
    ASSERT_EQ(record->frames.size(), 36u);
    int extraExposures = 0;
    std::vector<std::pair<int, std::string>> whys;
    for (const camera::rec::Frame& f : record->frames) {
        EXPECT_TRUE(f.check.measured) << f.index;
        EXPECT_TRUE(f.check.flags.empty()) << f.index << ": " << f.check.flags.front();
        for (const camera::rec::FrameTry& t : f.tries) {
            extraExposures += t.files.empty() ? 0 : 1;
            whys.emplace_back(f.index, t.why);
        }
    }
    EXPECT_LE(extraExposures, 3);
    EXPECT_EQ(whys, (std::vector<std::pair<int, std::string>>{
                        {7, "table did not turn"},
                        {18, "exposure jump"},
                        {26, "camera busy: The camera is still busy with the last release"}}));
    int stored = 0;
    for (const auto& e : fs::directory_iterator(pictures)) stored += e.path().extension() == ".jpg";
    EXPECT_EQ(stored, 36);
    for (int i = 1; i <= 36; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i);
        // Thirty-six moves of 178 steps of a 6400-step turn.
        const double want = std::fmod(360.0 - (i - 1) * 178 * 360.0 / 6400, 360.0);
        EXPECT_NEAR(StudioAngleOf(pictures / name), want, 0.2) << name;
    }
    EXPECT_NE(r.out.find("taken again: table did not turn"), std::string::npos) << r.out;
}

// The label examples on a studio whose card shows the product's label: the
// label names the run, and through the catalogue applies the product's preset.
TEST(ScriptProgramTest, LabelExamplesNameTheRunFromTheTestShotsLabel) {
    {
        TempDir folder;
        fs::copy_file(TestDataDir() / "Seq404.txt", folder.path() / "Seq404.txt");
        fs::create_directory(folder.path() / "pictures");
        const ProgramRun r = runProgram(folder.path(), KORVA_EXAMPLES_DIR "/barcode-naming.txt",
                                        false, {}, {{"KORVA_SIM_LABEL", "VASE-0042"}});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        for (int i = 1; i <= 12; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "VASE-0042%04d.jpg", i);
            EXPECT_TRUE(fs::exists(folder.path() / "pictures" / name)) << name;
        }
        EXPECT_FALSE(fs::exists(folder.path() / "pictures" / "VASE-00420013.jpg"));
        EXPECT_TRUE(fs::exists(folder.path() / "barcode-naming.png"));
    }
    {
        TempDir folder;
        fs::copy_file(TestDataDir() / "Seq404.txt", folder.path() / "Seq404.txt");
        fs::copy_file(KORVA_EXAMPLES_DIR "/Catalogue.csv", folder.path() / "Catalogue.csv");
        fs::create_directory(folder.path() / "pictures");
        const ProgramRun r = runProgram(folder.path(), KORVA_EXAMPLES_DIR "/product-presets.txt",
                                        false, {}, {{"KORVA_SIM_LABEL", "MUG-0007"}});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        std::string preset, error;
        ASSERT_TRUE(core::ReadWholeFile(folder.path() / "Preset-Mug.txt", &preset, &error))
            << error;
        EXPECT_EQ(preset,
                  "# KORVA-IMAGING preset\nslot=3\ncamera=Mug.cam\nexport=size=1000 crop=axis\n");
        // The preset's 8 shots, not the window's 24 of before.
        EXPECT_TRUE(fs::exists(folder.path() / "pictures" / "MUG-00070008.jpg"));
        EXPECT_FALSE(fs::exists(folder.path() / "pictures" / "MUG-00070009.jpg"));
        const QImage frame(
            QString::fromStdString((folder.path() / "spin" / "MUG-" / "MUG-_01_001.jpg").string()));
        EXPECT_EQ(frame.size(), QSize(1000, 1000));
    }
    // A label no card can carry is refused before the program starts.
    TempDir folder;
    const ProgramRun r = runProgram(folder.path(), KORVA_EXAMPLES_DIR "/barcode-naming.txt", false,
                                    {}, {{"KORVA_SIM_LABEL", QString::fromUtf8("caf\xc3\xa9")}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("KORVA_SIM_LABEL: a label card carries printable ASCII characters only"),
              std::string::npos)
        << r.err;
}

const ProgramCase kProgramCases[] = {
    {"ConsoleExample", "examples/console.txt", 0, "] expect Form1.Text2 *\n"},
    {"FirstCaptureExample", "examples/first-capture.txt", 0, "] Form2.Text6 = 101\n", 24, true},
    {"CameraParametersExample", "examples/camera-parameters.txt", 0,
     "] expect Form5.ComboISO 400\n"},
    {"HistogramExample", "examples/histogram.txt", 0, "] frmHistogram.lblMaxCount = ", -1},
    {"CropExample", "examples/crop.txt", 0, "] expect Form2.Text6 201\n", 8},
    {"HistogramButtonExample", "examples/histogram-button.txt", 0,
     "] screenshot frmHistogram histogram-button.png\n"},
    {"MirrorLockExample", "examples/mirror-lock.txt", 0,
     "How it ended                              complete\n", 4},
    {"ComfortExample", "examples/comfort.txt", 0, "] expect Form2.Check24 0\n", 4, false, "150"},
    // The same layout points read back at every zoom (the analysis window, on
    // the offscreen platform's small screen, stays at 100 %).
    {"PictureWindowsZoomExample", "examples/picture-windows-zoom.txt", 0,
     "] expect Form6.Text3 540\n", 4, false, "200"},
    {"PictureWindowsZoomExampleAt125", "examples/picture-windows-zoom.txt", 0,
     "] expect Form6.Text3 540\n", 4, false, "125"},
    {"BadZoomIsRefusedAtStart", "", 2, "bad option or value: --zoom", 0, false, "20"},
    {"SpinPreviewExample", "examples/spin-preview.txt", 0, "] expect Rotation.Text1 23\n", 24},
    {"SpinExportExample", "examples/spin-export.txt", 0,
     "] wait frmExportSpin.lblStatus \"Exported 24 frames to dialog-export/Vase\" 60\n", 24},
    // Its check of the web package fails the script when it breaks a rule.
    {"MarketplaceExample", "examples/marketplace.txt", 0,
     "marketplace/B0KORVA001 keeps the 13 rules of the amazon profile it could check\n", 24},
    {"CheckOfAMissingPackageFails", "check-profile amazon B0KORVA001\n", 1,
     "line 1: B0KORVA001 breaks the amazon profile's package rule"},
    {"CheckOfAnUnknownProfileRunsNothing", "check-profile ebay shop/Vase\n", 2,
     "line 1: there is no profile \"ebay\""},
    {"ExportWithoutFramesFails", "export spin\n", 1,
     "line 1: export: the spin preview holds no frames"},
    {"ExportWordsAreCheckedBeforeAnythingRuns", "click Form2.Command27\nexport spin size=big\n", 2,
     "line 2: size=big: not a whole number"},
    {"CutOutWordsAreCheckedBeforeAnythingRuns",
     "click Form2.Command27\nexport spin background=white centre=maybe\n", 2,
     "line 2: centre=maybe: choose yes or no"},
    // The pointer moved over the analysis window's current picture reaches
    // the window's readout through the picture.
    {"PointerMoveReachesTheAnalysisReadout",
     "move Form6 3000 3750\nexpect Form6.Text2 2880\nexpect Form6.Text3 2190\n", 0,
     "] expect Form6.Text3 2190\n"},
    {"PointerMoveOutsideTheWindowFails", "move Rotation 99000 15\n", 1, "lies outside Rotation"},
    {"BoxesAreAnsweredFromTheScript", "answer OK\nclick Form1.Command7\n", 0,
     "    message box \"Motion command file not loaded."},
    {"FailingExpect", "print Form2.Text21\nexpect Form2.Text21 Start\n", 1,
     "line 2: Form2.Text21 holds \"Done\", expected \"Start\"\n"},
    {"UnknownField", "set Form2.Text99 5\n", 1, "line 1: Form2 has no field \"Text99\"\n"},
    {"WaitTimesOut", "wait Form2.Text21 Start 0.3\n", 1,
     "line 1: Form2.Text21 did not become \"Start\" within 0.3 s (it holds \"Done\")\n"},
    {"ClosingTheMainWindowRunsItsClosingSteps",
     "set Form2.VScroll1 2\nwait Form2.Text1 \"Gyra Found\" 10\nclose Form2\n", 0,
     "] close Form2\n    beep\n"},
    // The script ends mid-run: the program closes as the operator would close
    // it, once, after the last step, and the run goes no further.
    {"AScriptEndingMidRunClosesTheProgram",
     "set Form2.VScroll1 2\nwait Form2.Text1 \"Gyra Found\" 10\nset Form2.Combo5 Gyra-A\n"
     "set Form2.Combo2 24\nset Form2.Combo3 360\nset Form2.Text5 Vase\nset Form2.Dir1 pictures\n"
     "click Form2.Command10\nset Form2.Check3 1\nclick Form2.Command4\n"
     "wait Form2.Text6 3 20\n",
     0, "] wait Form2.Text6 3 20\n    beep\n", -1},
    // A run's record printed by the script action, and a file that is none.
    {"ShowRunPrintsTheRecordOfARun",
     "set Form2.VScroll1 2\nwait Form2.Text1 \"Gyra Found\" 10\nset Form2.Combo5 Gyra-A\n"
     "set Form2.Combo2 03\nset Form2.Combo3 360\nset Form2.Text5 Vase\nset Form2.Dir1 pictures\n"
     "click Form2.Command10\nset Form2.Check3 1\nclick Form2.Command4\n"
     "wait Form2.Text21 Done 30\nshow-run pictures/Vase.run.json\n",
     0, "    3    3   0  -239.96  Vase0003.jpg", 3},
    // "Deg of Rotation" typed as 400 is a full turn.
    {"AnAngleAbove360IsAFullTurn",
     "set Form2.VScroll1 2\nwait Form2.Text1 \"Gyra Found\" 10\nset Form2.Combo5 Gyra-A\n"
     "set Form2.Combo2 02\nset Form2.Combo3 400\nset Form2.Text5 Vase\nset Form2.Dir1 pictures\n"
     "click Form2.Command10\nset Form2.Check3 1\nclick Form2.Command4\n"
     "expect Form2.Combo3 360\nwait Form2.Text21 Done 30\nexpect Form1.Text20 -3200S\n",
     0, "] expect Form1.Text20 -3200S\n", 2},
    {"ShowRunOfAMissingRecordFails", "show-run pictures/Vase.run.json\n", 1, "no run record: "},
    {"ParseErrorRunsNothing", "set Form2.Text5 x\nclik Form2.Command4\n", 2,
     "line 2: unknown action \"clik\""},
};
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptProgramTest, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace korva::app::script
