#pragma once

// A studio whose camera photographs the simulated stage, for capture runs from
// end to end: the real serial link on the controller simulator, the simulated
// studio camera, pictures stored in a folder of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "camera/simulated_camera.h"
#include "support/studio.h"

namespace korva {

// A table angle brought into [0, 360), as the studio stamps it on a picture.
inline double WrappedDegrees(double degrees) {
    const double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360.0 : a;
}

inline camera::SimulatedCameraOptions QuickCamera() {
    camera::SimulatedCameraOptions o;
    o.pictureSize = {300, 200};
    o.exposureMs = 20;
    o.progressSteps = 2;
    return o;
}

class CaptureRun : public ::testing::Test {
  protected:
    explicit CaptureRun(const camera::SimulatedCameraOptions& options = QuickCamera())
        : s(FastBoard(), makeCamera(options)) {
        camera->SetStageSource([this] { return s.sim.stage().angleDeg; });
        pictures = s.folder.path() / "pictures";
        std::filesystem::create_directory(pictures);
    }

    std::unique_ptr<camera::Camera> makeCamera(const camera::SimulatedCameraOptions& options) {
        auto c = std::make_unique<camera::SimulatedCamera>(options);
        camera = c.get();
        return c;
    }

    void setUp(const char* shots, const char* angle) {
        ASSERT_TRUE(s.prepareRun(shots, angle, pictures));
    }

    void start() { s.start(); }

    // Runs the event loop until the run state is "Done"; says what it was
    // waiting on when it never comes.
    bool waitDone(double seconds = 20) {
        if (s.waitDone(seconds)) return true;
        ADD_FAILURE() << "run still going: " << s.app.form2().Text1.Text() << " | "
                      << s.app.form2().Text2.Text() << " | shots left "
                      << s.app.form1().Text21.Text() << " | boxes " << s.dialogs.shown().size();
        for (const auto& b : s.dialogs.shown()) ADD_FAILURE() << b.text;
        return false;
    }

    // How often the program called the camera operation `name`.
    long calls(const std::string& name) const {
        const auto& c = camera->calls();
        return std::count(c.begin(), c.end(), name);
    }

    camera::SimulatedCamera* camera = nullptr;
    Studio s;
    std::filesystem::path pictures;
};

}  // namespace korva
