#include "ui/camera/live_view.h"

#include <filesystem>

#include "ui/camera/frm_live.h"
#include "ui/imaging/form4.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

std::string LiveView::Folder(Windows& app) {
    return (std::filesystem::path(app.form2().Text7.Text()) / "Live View").string();
}

void LiveView::Command22_Click(Windows& app) {
    Form2& f2 = app.form2();
    Form1& f1 = app.form1();
    if (!f2.Option1.Value()) f1.CameraSetup();
    if (!f2.Option1.Value()) return;
    camera::Camera& cam = f1.CamRemoteActiveXX2;
    const camera::CamResult<bool> has = cam.HasLiveView();
    if (!has && !has.unsupported()) {
        // Not a missing feature: the body could not be asked.
        f2.Text2.SetText(Filled(frmLive::tr("Live view not started: %1"), has.error().message));
        return;
    }
    if (!has.value_or(false)) {
        app.dialogs().MsgBox("This camera does not support Live View");
        return;
    }
    // The camera writes its pictures into the folder; it must be there.
    std::error_code ec;
    std::filesystem::create_directories(Folder(app), ec);
    const camera::CamResult<> started = cam.StartLiveView(0, false, Folder(app));
    if (!started) {
        f2.Text2.SetText(Filled(frmLive::tr("Live view not started: %1"), started.error().message));
        return;
    }
    app.liveWindow().UpdateFocusButtons();
    app.liveWindow().show();
    f2.Check24.SetValue(1);
}

void LiveView::Command23_Click(Windows& app) {
    Form2& f2 = app.form2();
    if (!f2.Option1.Value()) return;
    if (app.hasLiveWindow()) app.liveWindow().hide();
    // The window is gone and the check cleared whatever the body answers; a
    // body that keeps its viewfinder on stops it at "Camera Off".
    (void)app.form1().CamRemoteActiveXX2.StopLiveView();
    f2.Check24.SetValue(0);
}

void LiveView::OnViewImage(Windows& app, const std::string& path) {
    app.form4().Image1.LoadPicture(path);
    app.liveWindow().ShowFrame(path);
}

void LiveView::Stopped(Windows& app, const std::string& message) {
    Form2& f2 = app.form2();
    if (app.hasLiveWindow()) app.liveWindow().hide();
    f2.Check24.SetValue(0);
    f2.Text2.SetText(message);
}

}  // namespace korva::ui
