#pragma once

// A program wired to the controller simulator on a real pseudo-terminal: the
// real serial link, recorded dialogs, a program folder holding the supplied
// motion command files.

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/app.h"
#include "camera/simulated_camera.h"
#include "core/clock.h"
#include "sim/controller_sim.h"
#include "support/data_dir.h"
#include "support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/form2.h"

namespace korva {

inline sim::SimOptions FastBoard(sim::BoardKind board = sim::BoardKind::Gyra404) {
    sim::SimOptions o;
    o.board = board;
    o.timeScale = 50.0;  // moves take a fiftieth of their real time
    return o;
}

class Studio {
  public:
    // `camera` null: no camera attached.
    explicit Studio(sim::SimOptions options = FastBoard(), std::unique_ptr<Camera> camera = nullptr)
        : sim(options), app(dialogs, clock, settingsFor(sim), nullptr, std::move(camera)) {
        for (const char* f : {"Seq404.txt", "Fast404.txt", "Seq1200.txt", "Fast1200.txt"})
            std::filesystem::copy_file(TestDataDir() / f, folder.path() / f);
        app.form2().Text7.SetText(folder.path().string());
    }

    ~Studio() { sim.onShutter(nullptr); }

    // The controller's wire-release outputs fire this camera, as a release cable would.
    void cableTo(SimulatedCamera& camera) {
        sim.onShutter([&camera](double angle) { camera.ReleaseFromWire(angle); });
    }

    // Moves the port selector to the simulator's port (port 1), which runs discovery.
    void connect() { app.form2().VScroll1.SetValue(2); }

    sim::ControllerSim sim;
    TempDir folder;
    ScriptedDialogs dialogs;
    SystemClock clock;
    App app;

  private:
    static AppSettings settingsFor(const sim::ControllerSim& s) {
        AppSettings a;
        a.ports = {s.path()};
        a.replyTimeout = 2.0;
        return a;
    }
};

}  // namespace korva
