/*
 * Starts and stops live view from the buttons of Form2 and shows the pictures the camera delivers.
 * WireLiveView joins the two sides: clicks go down to the camera, and its signals come back as
 * picture paths or as a stop with a message. Check24 is set after a successful start and cleared
 * on both ways of stopping.
 */
#include "camera/live_view.h"

#include <filesystem>

#include "app/app.h"
#include "camera/frm_live.h"
#include "imaging/form4.h"
#include "sequence/form1.h"
#include "ui/form2.h"

namespace korva {

std::string LiveView::Folder(App& app) {
    return (std::filesystem::path(app.form2().Text7.Text()) / "Live View").string();
}

void LiveView::Command22_Click(App& app) {
    Form2& f2 = app.form2();
    Form1& f1 = app.form1();
    if (!f2.Option1.Value()) f1.CameraSetup();
    // CameraSetup may leave Option1 off, so it is read again before the camera is used.
    if (!f2.Option1.Value()) return;
    Camera& cam = f1.CamRemoteActiveXX2;
    const CamResult<bool> has = cam.HasLiveView();
    if (!has && !has.unsupported()) {
        // Not a missing feature: the body could not be asked.
        f2.Text2.SetText("Live view not started: " + has.error().message);
        return;
    }
    // A body without the feature gives an error marked unsupported, which holds no value and so
    // ends here like a plain no.
    if (!has.value_or(false)) {
        app.dialogs().MsgBox("This camera does not support Live View");
        return;
    }
    // The camera writes its pictures into the folder; it must be there.
    std::error_code ec;
    std::filesystem::create_directories(Folder(app), ec);
    const CamResult<> started = cam.StartLiveView(0, false, Folder(app));
    if (!started) {
        f2.Text2.SetText("Live view not started: " + started.error().message);
        return;
    }
    app.liveWindow().show();
    f2.Check24.SetValue(1);
}

void LiveView::Command23_Click(App& app) {
    Form2& f2 = app.form2();
    if (!f2.Option1.Value()) return;
    if (app.hasLiveWindow()) app.liveWindow().hide();
    app.form1().CamRemoteActiveXX2.StopLiveView();
    f2.Check24.SetValue(0);
}

void LiveView::OnViewImage(App& app, const std::string& path) {
    app.form4().Image1.LoadPicture(path);
    app.liveWindow().Image1.LoadPicture(path);
}

// The stop came from the camera's side, so unlike Command23_Click this sends it no command.
void LiveView::Stopped(App& app, const std::string& message) {
    Form2& f2 = app.form2();
    if (app.hasLiveWindow()) app.liveWindow().hide();
    f2.Check24.SetValue(0);
    f2.Text2.SetText(message);
}

void WireLiveView(App& app) {
    Form2& f2 = app.form2();
    f2.Command22.onClick = [&app] { LiveView::Command22_Click(app); };
    f2.Command23.onClick = [&app] { LiveView::Command23_Click(app); };
    Form1& f1 = app.form1();
    // With Form1 as context, Qt runs the lambda in Form1's thread and drops the connection when
    // Form1 goes.
    QObject::connect(&f1.CamRemoteActiveXX2, &Camera::OnViewImage, &f1,
                     [&app](const std::string& path) { LiveView::OnViewImage(app, path); });
    QObject::connect(&f1.CamRemoteActiveXX2, &Camera::OnLiveViewStopped, &f1,
                     [&app](const std::string& message) { LiveView::Stopped(app, message); });
    // A pause hides the window and leaves Check24 as it was.
    f1.onLiveViewPaused = [&app] {
        if (app.hasLiveWindow()) app.liveWindow().hide();
    };
    f1.onLiveViewResumed = [&app] { app.liveWindow().show(); };
}

}  // namespace korva
