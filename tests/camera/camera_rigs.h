#pragma once

// The two implementations of the camera component the same scenarios run
// over: the simulated studio camera, and a GphotoCamera driving the PTP/IP
// camera emulator through the real libgphoto2. Both photograph the studio
// stage at the table angle of the moment, so pictures can be checked alike.

#include <functional>
#include <memory>
#include <string>

#include "camera/gphoto_camera.h"
#include "camera/simulated_camera.h"
#include "support/ptpip_emulator.h"

namespace korva::test {

// What "Camera On" should read from the body.
struct BodyIdentity {
    std::string model, owner, serial;
    std::int32_t shotsLeft;
};

// Bounds short enough for tests, long enough for a loaded machine.
inline camera::GphotoOptions QuickGphoto(const std::string& port) {
    camera::GphotoOptions o;
    o.port = port;
    o.callSeconds = 8;
    o.openSeconds = 10;
    o.captureSeconds = 5;
    o.transferSeconds = 10;
    o.pollMs = 50;
    return o;
}

// Focus steps are counted alike on both: a small step 1, a medium 3, a large
// 9, towards the near end below 0.
inline std::int32_t FocusTravel(std::int32_t step) {
    static constexpr std::int32_t kTravel[] = {0, 1, 3, 9};
    return step < 0 ? -kTravel[-step] : kTravel[step];
}

class SimulatedRig {
  public:
    static constexpr const char* kName = "Simulated";
    // `focusDrive` false: a body whose focus cannot be stepped from the computer.
    explicit SimulatedRig(bool focusDrive = true) : focusDrive_(focusDrive) {}
    // Whether the body lets a picture style's contrast, sharpness, saturation
    // and colour tone be read and set.
    static constexpr bool kStyleValues = true;
    std::unique_ptr<camera::Camera> MakeCamera(std::function<double()> stage) {
        camera::SimulatedCameraOptions o;
        o.pictureSize = {600, 400};
        o.exposureMs = 20;
        o.progressSteps = 2;
        o.eos.focusDrive = focusDrive_;
        auto c = std::make_unique<camera::SimulatedCamera>(o);
        c->SetStageSource(std::move(stage));
        camera_ = c.get();
        return c;
    }
    // Where the body's focus stands, from where it started.
    std::int32_t FocusPosition() const { return camera_ ? camera_->FocusPosition() : 0; }
    BodyIdentity Identity() const {
        const camera::SimulatedCameraOptions o;
        return {o.eos.model, o.eos.owner, o.eos.serial, o.eos.shotsLeft};
    }

  private:
    bool focusDrive_;
    camera::SimulatedCamera* camera_ = nullptr;
};

class GphotoRig {
  public:
    static constexpr const char* kName = "Gphoto";
    explicit GphotoRig(bool focusDrive = true) : focusDrive_(focusDrive) {}
    static constexpr bool kStyleValues = false;  // libgphoto2 has no widget for them
    // The emulator outlives the camera: declare the rig before what holds the camera.
    std::unique_ptr<camera::Camera> MakeCamera(std::function<double()> stage) {
        ptpip::EmulatorOptions o;
        o.stage = std::move(stage);
        o.driveLens = focusDrive_;
        emulator = std::make_unique<ptpip::Emulator>(o);
        std::string error;
        if (!emulator->Start(&error)) return nullptr;
        return std::make_unique<camera::GphotoCamera>(QuickGphoto(emulator->PortPath()));
    }
    BodyIdentity Identity() const {
        const ptpip::EmulatorOptions o;
        return {o.model, o.owner, o.serial, static_cast<std::int32_t>(o.shotsLeft)};
    }
    // The lens's travel from the steps the body received.
    std::int32_t FocusPosition() const {
        std::int32_t at = 0;
        if (emulator)
            for (const std::int32_t step : emulator->FocusSteps()) at += FocusTravel(step);
        return at;
    }
    std::unique_ptr<ptpip::Emulator> emulator;

  private:
    bool focusDrive_;
};

}  // namespace korva::test
