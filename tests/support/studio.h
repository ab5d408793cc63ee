#pragma once

// A program wired to the controller simulator on a real pseudo-terminal: the
// real serial link, recorded dialogs, a program folder holding the supplied
// motion command files.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "camera/simulated_camera.h"
#include "camera/studio_stamp.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "imaging/jpeg_file.h"
#include "sim/controller_sim.h"
#include "support/data_dir.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"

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
    explicit Studio(sim::SimOptions options = FastBoard(),
                    std::unique_ptr<camera::Camera> camera = nullptr)
        : sim(options), app(dialogs, clock, settingsFor(sim), nullptr, std::move(camera)) {
        for (const char* f : {"Seq404.txt", "Fast404.txt", "Seq1200.txt", "Fast1200.txt"})
            std::filesystem::copy_file(TestDataDir() / f, folder.path() / f);
        app.form2().Text7.SetText(folder.path().string());
    }

    // The folder list makes the folder it shows the current one; the test's
    // folders go when it ends.
    ~Studio() {
        sim.onShutter(nullptr);
        std::error_code ec;
        std::filesystem::current_path(startFolder_, ec);
    }

    // The controller's wire-release outputs fire this camera, as a release cable would.
    void cableTo(camera::SimulatedCamera& camera) {
        sim.onShutter([&camera](double angle) { camera.ReleaseFromWire(angle); });
    }

    // How often the controller has been sent `command` since the last clearReceived().
    long sent(const std::string& command) const {
        const std::vector<std::string> c = sim.commands();
        return std::count(c.begin(), c.end(), command);
    }

    // Moves the port selector to the simulator's port (port 1), which runs discovery.
    void connect() { app.form2().VScroll1.SetValue(2); }

    // Connects and makes the operator's settings for a run of `shots` over
    // `angle` degrees stored as Vase0001.jpg ... in `pictures`. False when
    // the turntable was not found.
    bool prepareRun(const char* shots, const char* angle, const std::filesystem::path& pictures) {
        connect();
        ui::Form2& f2 = app.form2();
        if (f2.Text1.Text() != "Gyra Found") return false;
        f2.Combo2.SetText(shots);
        f2.Combo3.SetText(angle);
        f2.Combo5.SetText("Gyra-A");
        f2.Check3.SetValue(1);
        f2.Text5.SetText("Vase");
        f2.Dir1.SetPath(pictures.string());
        return true;
    }

    // As "START" does: the run state, then "Start Sequence".
    void start() {
        app.form2().Text21.SetText("Start");
        app.form1().Command5_Click();
    }

    // Runs the event loop until the run state is "Done", at most `seconds`.
    bool waitDone(double seconds = 20) {
        return test::RunEventsUntil([this] { return app.form2().Text21.Text() == "Done"; },
                                    seconds);
    }

    sim::ControllerSim sim;
    TempDir folder;
    core::ScriptedDialogs dialogs;
    core::SystemClock clock;
    app::App app;

  private:
    const std::filesystem::path startFolder_ = std::filesystem::current_path();

    static app::AppSettings settingsFor(const sim::ControllerSim& s) {
        app::AppSettings a;
        a.ports = {s.path()};
        a.replyTimeout = 2.0;
        return a;
    }
};

// The turntable angle a simulated-camera picture was taken at, from the stamp
// the camera writes into its JPEG comment; -1 when it has none.
inline double StudioAngleOf(const std::filesystem::path& file) {
    std::optional<std::string> comment;
    if (!imaging::ReadJpegComment(file.string(), comment) || !comment) return -1;
    const auto stamp = camera::ParseStudioStamp(*comment);
    return stamp ? stamp->angleDeg : -1;
}

}  // namespace korva
