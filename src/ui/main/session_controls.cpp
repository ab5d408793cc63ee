#include "ui/main/session_controls.h"

#include "camera/camera.h"
#include "camera/wait.h"
#include "ui/camera/frm_live.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

void CameraControls::Command10_Click(Windows& app) {
    Form2& f2 = app.form2();
    if (f2.Option1.Value()) return;
    Form1& f1 = app.form1();
    f1.Text21.SetText(f2.Combo2.Text());
    f1.CameraSetup();
}

void CameraControls::Command8_Click(Windows& app) {
    Form2& f2 = app.form2();
    Form1& f1 = app.form1();
    if (f2.Check24.Value() == 1) {
        (void)f1.CamRemoteActiveXX2.StopLiveView();
        f2.Check24.SetValue(0);
    }
    if (f2.Option1.Value()) f1.CameraRelease();
    f1.Option1.SetValue(false);
}

void CameraControls::CameraLost(Windows& app, const std::string& message, bool reported) {
    Form2& f2 = app.form2();
    // A setup that failed on the way has already said "No Camera".
    if (!f2.Option1.Value()) return;
    Form1& f1 = app.form1();
    if (f2.Check24.Value() == 1) {
        if (app.hasLiveWindow()) app.liveWindow().hide();
        f2.Check24.SetValue(0);
    }
    // Ended as "Camera Off" ends it, so that the next START or "Camera On"
    // connects again instead of releasing a shutter no one is holding.
    f1.CameraRelease();
    f1.Option1.SetValue(false);
    f2.Option2.SetValue(true);
    if (!reported) f2.Text2.SetText(message);
}

void CameraControls::Command28_Click(Windows& app) {
    app.form1().SetImageQuality();
}

void CameraControls::Slider1_Change(Windows& app) {
    Form2& f2 = app.form2();
    if (!f2.Option1.Value()) return;
    camera::Camera& cam = app.form1().CamRemoteActiveXX2;
    const camera::CamResult<std::int32_t> count = cam.PowerShotCount();
    if (!count || count.value() != 1) return;
    camera::CamResult<> r = cam.SetZoom(f2.Slider1.Value());
    if (r) r = cam.ConfirmZoom(true);
    // The slider moves in many small steps: a refusal goes to the status line
    // rather than into a message box for each of them.
    if (!r && !r.unsupported())
        f2.Text2.SetText(Filled(Form2::tr("Zoom not set: %1"), r.error().message));
    camera::WaitOnClock(app.clock(), 0.5);
}

}  // namespace korva::ui
