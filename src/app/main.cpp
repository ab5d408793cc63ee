#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/app.h"
#include "app/options.h"
#include "app/program_folder.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/spin_command.h"
#include "app/translation.h"
#include "camera/gphoto_camera.h"
#include "camera/run_record.h"
#include "camera/simulated_camera.h"
#include "core/clock.h"
#include "imaging/labels/label_card.h"
#include "sim/controller_sim.h"
#include "sim/studio_faults.h"
#include "ui/main/form2.h"
#include "ui/widgets/qt_dialogs.h"
#include "ui/widgets/translated.h"

int main(int argc, char** argv) {
    using namespace korva;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<app::Options> options = app::ParseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), app::UsageText().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", app::UsageText().c_str());
        return 0;
    }
    if (options->version) {
        std::printf("%s", app::VersionText().c_str());
        return 0;
    }
    // An export needs no window and no device.
    if (!options->exportSpin.empty()) return app::RunSpinExport(*options, std::cerr);
    if (!options->checkProfile.empty()) return app::RunProfileCheck(*options, std::cout, std::cerr);
    if (!options->showRun.empty()) {
        // Headless: a studio audits its records on any machine.
        std::string why;
        const std::optional<camera::rec::RunRecord> record =
            camera::rec::ReadRecord(options->showRun, &why);
        if (!record) {
            std::fprintf(stderr, "korva-imaging: not a readable run record: %s\n", why.c_str());
            return 1;
        }
        std::printf("%s", camera::rec::RecordTable(*record).c_str());
        return 0;
    }
    // A script is read whole before anything starts: a bad line stops it here.
    std::vector<app::script::Step> steps;
    if (!options->script.empty()) {
        app::script::ParseError parseError;
        std::optional<std::vector<app::script::Step>> loaded =
            app::script::LoadScript(options->script, &parseError);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", parseError.Text().c_str());
            return 2;
        }
        steps = std::move(*loaded);
    }
    // The simulated studio's faults, read before anything starts.
    sim::StudioFaults studioFaults;
    if (const QByteArray text = qgetenv("KORVA_SIM_FAULT"); options->simulate && !text.isEmpty()) {
        std::optional<sim::StudioFaults> faults =
            sim::ParseStudioFaults(text.toStdString(), &error);
        if (!faults) {
            std::fprintf(stderr, "korva-imaging: KORVA_SIM_FAULT %s\n", error.c_str());
            return 2;
        }
        studioFaults = std::move(*faults);
    }
    if (options->offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("KORVA-IMAGING");
    // A translation of the program's own texts for the desktop's language,
    // when one is installed (share/korva-imaging/translations) or built
    // beside the program (translations/); the program's established captions
    // and messages stay as they are written.
    QTranslator translator;
    app::InstallTranslation(translator, QLocale(), app::TranslationFolders());
    // Qt gives the C library the desktop's locale; its numbers stay in the C
    // form so that libgphoto2's values ("5.6") read alike on every desktop.
    // The operator's fields follow the desktop through QLocale.
    std::setlocale(LC_NUMERIC, "C");

    app::AppSettings settings;
    settings.replyTimeout = options->replyTimeout;
    settings.ports = options->ports;
    // The operator's view choices are the user's own, whichever program folder is used.
    settings.viewSettingsFile = ui::ViewSettings::DefaultFile();
    if (!options->zoom.empty()) settings.zoom = ui::ParseZoom(options->zoom);
    // The supplied files sit in share/korva-imaging beside the program's bin folder.
    settings.suppliedFilesFolder =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/korva-imaging")
            .toStdString();
    // The program folder is the working directory the windows take it from;
    // an installed program gets one of the user's own, seeded with the
    // supplied files, where "Path" points too.
    std::error_code cwdError;
    const std::string startFolder = std::filesystem::current_path(cwdError).string();
    const bool installed =
        std::filesystem::is_regular_file(settings.suppliedFilesFolder + "/Seq404.txt", cwdError);
    const app::ProgramFolder programFolder = app::ChooseProgramFolder(
        options->programFolder, qgetenv("KORVA_PROGRAM_FOLDER").toStdString(),
        settings.suppliedFilesFolder, installed, qgetenv("XDG_DATA_HOME").toStdString(),
        qgetenv("HOME").toStdString());
    const bool firstStart =
        !programFolder.folder.empty() && !std::filesystem::exists(programFolder.folder, cwdError);
    std::string seedNotes;
    if (!app::PrepareProgramFolder(programFolder, &seedNotes, &error)) {
        std::fprintf(stderr, "korva-imaging: %s\n", error.c_str());
        return 2;
    }
    if (!programFolder.folder.empty()) {
        std::filesystem::current_path(programFolder.folder, cwdError);
        if (cwdError) {
            std::fprintf(stderr, "korva-imaging: cannot work in the program folder %s: %s\n",
                         programFolder.folder.c_str(), cwdError.message().c_str());
            return 2;
        }
        if (installed) settings.suppliedFilesFolder = programFolder.folder;
    }
    // The installation may set its own Sequence Setup access code.
    if (const QByteArray code = qgetenv("KORVA_SETUP_ACCESS_CODE"); !code.isEmpty())
        settings.setupAccessCode = code.toStdString();

    // The simulated studio: its controller's pseudo-terminal is port 1.
    std::unique_ptr<sim::ControllerSim> controller;
    if (options->simulate) {
        sim::SimOptions so;
        so.board = options->simBoard == "1200" ? sim::BoardKind::Gyra1200 : sim::BoardKind::Gyra404;
        so.timeScale = options->simTimeScale;
        so.keepReceived = false;  // nothing in the program reads it back
        controller = std::make_unique<sim::ControllerSim>(so);
        settings.ports.insert(settings.ports.begin(), controller->path());
    }

    // A real camera through libgphoto2, the simulated studio camera (which
    // photographs the simulated turntable's stage), or none: then the App's
    // own camera component has no body attached.
    const app::CameraChoice choice =
        app::ChooseCamera(*options, qgetenv("KORVA_CAMERA").toStdString(),
                          qgetenv("KORVA_CAMERA_PORT").toStdString());
    std::unique_ptr<camera::Camera> camera;
    camera::SimulatedCamera* studioCamera = nullptr;
    if (choice.kind == "gphoto2") {
        camera::GphotoOptions real;
        real.port = choice.port;
        camera = std::make_unique<camera::GphotoCamera>(real);
    } else if (choice.kind == "simulated") {
        // The simulated studio's set and, for the cut-out's tests, where its
        // true silhouettes go.
        camera::SimulatedCameraOptions studioOptions;
        if (const QByteArray set = qgetenv("KORVA_SIM_SCENE");
            !set.isEmpty() && !camera::ParseStudioSet(set.toStdString(), studioOptions.set)) {
            std::fprintf(stderr,
                         "korva-imaging: KORVA_SIM_SCENE=%s is not a scene (vase, empty, mug, "
                         "offaxis)\n",
                         set.constData());
            return 2;
        }
        studioOptions.truthFolder = qgetenv("KORVA_SIM_TRUTH").toStdString();
        // A label card in front of the product, for names read from labels.
        studioOptions.labelText = qgetenv("KORVA_SIM_LABEL").toStdString();
        if (const std::string why = imaging::labels::LabelCardRefusal(studioOptions.labelText);
            !studioOptions.labelText.empty() && !why.empty()) {
            std::fprintf(stderr, "korva-imaging: KORVA_SIM_LABEL: %s\n", why.c_str());
            return 2;
        }
        auto studio = std::make_unique<camera::SimulatedCamera>(studioOptions);
        if (controller)
            studio->SetStageSource([c = controller.get()] { return c->stage().angleDeg; });
        for (const int shot : studioFaults.dark) studio->DarkenExposure(shot);
        for (const int shot : studioFaults.busy) studio->BusyAtRelease(shot);
        if (controller && !studioFaults.stuck.empty())
            // The command after exposure K-1 is announced is the move toward exposure K.
            studio->OnExposureAnnounced(
                [c = controller.get(), stuck = studioFaults.stuck](int shot) {
                    if (std::find(stuck.begin(), stuck.end(), shot + 1) != stuck.end())
                        c->acknowledgeWithoutRunning(1);
                });
        studioCamera = studio.get();
        camera = std::move(studio);
    }

    core::SystemClock clock;
    ui::QtDialogs screenDialogs;
    // A script answers the program's boxes from its own answer and input lines.
    core::ScriptedDialogs scriptDialogs;
    const bool scripted = !options->script.empty();
    core::Dialogs& dialogs = scripted ? static_cast<core::Dialogs&>(scriptDialogs) : screenDialogs;
    app::App app(dialogs, clock, settings, nullptr, std::move(camera));
    // In the simulated studio the controller's wire-release outputs fire the
    // camera, as a release cable would; the cable is unplugged before the
    // camera goes.
    struct Cable {
        sim::ControllerSim* controller;
        ~Cable() {
            if (controller) controller->onShutter(nullptr);
        }
    } cable{studioCamera ? controller.get() : nullptr};
    if (studioCamera && controller)
        controller->onShutter(
            [studioCamera](double angle) { studioCamera->ReleaseFromWire(angle); });
    app.form2().show();
    // The Sequence Setup window comes into being, hidden, with the main window.
    app.form1();
    if (firstStart || !seedNotes.empty())
        app.form2().Text2.SetText(
            ui::Filled(QCoreApplication::translate("korva::app::App", "Program folder %1"),
                       programFolder.folder) +
            (seedNotes.empty() ? "" : " (" + seedNotes + ")"));
    if (scripted) {
        // Runs once the main window is up, then quits with the script's result.
        QTimer::singleShot(0, [&] {
            app::script::Runner runner(app, scriptDialogs, std::cout, startFolder);
            const app::script::Outcome outcome = runner.Run(steps);
            if (!outcome.ok) std::fprintf(stderr, "%s\n", outcome.Text().c_str());
            // The program ends as when the operator closes it, even with a run
            // still going: the table stopped and parked, the camera let go,
            // the scratch pictures deleted (nothing is done twice after a
            // script's own "close Form2").
            app.form2().Form_Unload();
            QApplication::exit(outcome.ok ? 0 : 1);
        });
    }
    return QApplication::exec();
}
