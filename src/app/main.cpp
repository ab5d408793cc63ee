#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "app/options.h"
#include "core/clock.h"
#include "sim/controller_sim.h"
#include "ui/form2.h"
#include "ui/qt_dialogs.h"

int main(int argc, char** argv) {
    using namespace korva;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<Options> options = ParseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), UsageText().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", UsageText().c_str());
        return 0;
    }
    if (options->offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("KORVA-IMAGING");

    AppSettings settings;
    settings.replyTimeout = options->replyTimeout;
    settings.ports = options->ports;

    // The simulated studio: its controller's pseudo-terminal is port 1.
    std::unique_ptr<sim::ControllerSim> controller;
    if (options->simulate) {
        sim::SimOptions so;
        so.board = options->simBoard == "1200" ? sim::BoardKind::Gyra1200 : sim::BoardKind::Gyra404;
        so.timeScale = options->simTimeScale;
        controller = std::make_unique<sim::ControllerSim>(so);
        settings.ports.insert(settings.ports.begin(), controller->path());
    }

    SystemClock clock;
    QtDialogs dialogs;
    App app(dialogs, clock, settings);
    app.form2().show();
    return QApplication::exec();
}
