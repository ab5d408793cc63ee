// The camera session on the Sequence Setup window: connect to the attached
// body, read its identity and apply the main window's storage, quality, focus
// and zoom settings (CameraSetup); the fixed setup of the PowerShot A620/A640
// (CameraSetup2); letting the camera go (CameraRelease); one fixed image
// quality (SetImageQuality).

#include <cmath>

#include "camera/camera.h"
#include "camera/wait.h"
#include "core/vb.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

constexpr const char* kNoCamera = "Camera is disconnected, power off, low battery or timed out";
constexpr const char* kNoPowerShotCard = "Memery Card Option Not Available with PowerShot";

// A component call failed during setup. The setup then ends as when no body
// answers at all, with the reason added to the message.
struct SetupFailed {
    std::string operation;
    camera::CamError error;
};

// The value of a call the setup cannot go on without. An operation the body
// does not have at all counts as done with an empty result: the setup goes on.
template <class T>
T need(const camera::CamResult<T>& r, const char* operation) {
    if (r) return r.value();
    if (r.unsupported()) return T{};
    throw SetupFailed{operation, r.error()};
}

void showNoCamera(Form2& f2, const std::string& status) {
    f2.Text2.SetText(status);
    f2.Option1.SetValue(false);
    f2.Option2.SetValue(true);
}

void showActive(Form2& f2) {
    f2.Option2.SetValue(false);
    f2.Option1.SetValue(true);
}

void failed(Windows& app, const SetupFailed& f) {
    showNoCamera(app.form2(), "No Camera");
    app.dialogs().MsgBox(std::string(kNoCamera) + "\n" + f.operation + ": " + f.error.message);
}

// "CF Card" cannot be used with a PowerShot body.
void noCardForPowerShot(Windows& app) {
    Form2& f2 = app.form2();
    if (f2.Check4.Value() == 1) app.dialogs().MsgBox(kNoPowerShotCard);
    f2.Check4.SetValue(0);
    f2.Check4.setEnabled(false);
}

}  // namespace

void Form1::CameraSetup() {
    Form2& f2 = windows_.form2();
    core::Dialogs& dialogs = windows_.dialogs();
    camera::Camera& cam = CamRemoteActiveXX2;
    if (f2.Combo2.Text() == "Number of Shots") {
        dialogs.Beep();
        dialogs.MsgBox("Select Number of Shots");
        return;
    }
    try {
        need(cam.InitCamera(), "InitCamera");
        if (f2.Check25.Value() == 1) {
            CameraSetup2();
            return;
        }
        const std::int32_t eos = need(cam.EosCount(), "EosCount");
        const std::int32_t powerShots = need(cam.PowerShotCount(), "PowerShotCount");
        if (eos == 0 && powerShots == 0) {
            showNoCamera(f2, "No Camera");
            dialogs.MsgBox(kNoCamera);
            return;
        }
        // PowerShot first, then EOS: with both attached the EOS body is the
        // one selected last, and "CF Card" ends enabled.
        if (need(cam.PowerShotCount(), "PowerShotCount") > 0) {
            need(cam.SelectCamera(camera::Family::PowerShot, 0), "SelectCamera");
            noCardForPowerShot(windows_);
        }
        if (need(cam.EosCount(), "EosCount") > 0) {
            need(cam.SelectCamera(camera::Family::Eos, 0), "SelectCamera");
            f2.Check4.setEnabled(true);
        }
        const std::string owner = f2.Text15.Text();
        if (!owner.empty() && owner != "New Owner Name") (void)cam.SetOwnerName(owner);

        f2.Text16.SetText(need(cam.GetModelName(), "GetModelName"));
        f2.Text13.SetText(need(cam.GetOwnerName(), "GetOwnerName"));
        f2.Text14.SetText(need(cam.GetSerialNumber(), "GetSerialNumber"));

        if (f2.Check4.Value() == 0)
            need(cam.SetStorage(0, 1, false, ""), "SetStorage");
        else
            need(cam.SetStorage(1, 2, false, ""), "SetStorage");
        if (need(cam.PowerShotCount(), "PowerShotCount") > 0)
            need(cam.SetStorage(0, 1, true, ""), "SetStorage");

        if (f2.Check29.Value() == 1) need(cam.SetQuality(1, 5, 3, 3), "SetQuality");

        need(cam.ReadSettings(), "ReadSettings");
        // A body that tells its pictures' size has the program ready for them now.
        if (const camera::CamResult<camera::PictureSize> size = cam.GetPictureSize();
            size && windows_.finishing().KeepBuffersFor)
            windows_.finishing().KeepBuffersFor(size.value().width, size.value().height);
        std::string code;
        for (const std::int32_t id : {camera::kImageQuality, camera::kDriveMode,
                                      camera::kWhiteBalance, camera::kBracketing})
            code += std::to_string(need(cam.GetSettingIndex(id), "GetSettingIndex"));
        f2.Text44.SetText(code);

        const std::int32_t shotsLeft = need(cam.GetShotsLeft(), "GetShotsLeft");
        f2.Text27.SetText(std::to_string(shotsLeft));

        if (f2.Check4.Value() == 1 &&
            static_cast<double>(shotsLeft) < std::trunc(core::Val(f2.Combo2.Text()))) {
            showNoCamera(f2, "No Memory Card");
            dialogs.MsgBox("Memory card in camera is not installed or has insufficient memory");
            return;
        }

        if (need(cam.HasAfLock(), "HasAfLock")) need(cam.SetAfLock(false), "SetAfLock");
        f2.Text17.SetText("False");
        showActive(f2);
        if (need(cam.PowerShotCount(), "PowerShotCount") == 1) {
            need(cam.SetZoom(f2.Slider1.Value()), "SetZoom");
            camera::WaitOnClock(windows_.clock(), 0.5);
        }
    } catch (const SetupFailed& f) {
        failed(windows_, f);
    }
}

void Form1::CameraSetup2() {
    Form2& f2 = windows_.form2();
    camera::Camera& cam = CamRemoteActiveXX2;
    try {
        f2.Text16.SetText("A620/A640");
        need(cam.SelectCamera(camera::Family::PowerShot, 0), "SelectCamera");
        noCardForPowerShot(windows_);
        need(cam.SetStorage(0, 1, false, ""), "SetStorage");
        showActive(f2);
        need(cam.SetZoom(f2.Slider1.Value()), "SetZoom");
        camera::WaitOnClock(windows_.clock(), 0.5);
    } catch (const SetupFailed& f) {
        failed(windows_, f);
    }
}

void Form1::CameraRelease() {
    camera::Camera& cam = CamRemoteActiveXX2;
    // Each step is tried even when an earlier one failed: the camera is let
    // go either way.
    (void)cam.EndSession1();
    (void)cam.EndSession2();
    (void)cam.EndSession3();
    windows_.form2().Option1.SetValue(false);
}

void Form1::SetImageQuality() {
    const camera::CamResult<> r = CamRemoteActiveXX2.SetQuality(1, 5, 0, 0);
    if (!r) windows_.dialogs().MsgBox(Filled(tr("Image quality not set.\n%1"), r.error().message));
}

}  // namespace korva::ui
