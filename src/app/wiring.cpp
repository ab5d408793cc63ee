#include "app/wiring.h"

#include <filesystem>
#include <vector>

#include "app/app.h"
#include "camera/camera.h"
#include "core/vb.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_file.h"
#include "imaging/shown_picture.h"
#include "ui/camera/form5.h"
#include "ui/camera/frm_live.h"
#include "ui/camera/live_view.h"
#include "ui/crop/form8.h"
#include "ui/crop/select_file.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/imaging/frm_vbjpeg.h"
#include "ui/main/form2.h"
#include "ui/main/session_controls.h"
#include "ui/rotation/rotation.h"
#include "ui/sequence/form1.h"

namespace korva::app {

namespace {

// 1. The crop worker's cut and the JPEG worker's rewrite and pixel reduction,
// offered to the finishing.
void wireFinishing(App& app) {
    ui::FinishingTools& t = app.finishing();
    // The crop picture is the one "Cropped Image" shows; otherwise the main
    // picture is written.
    t.SetPicTest = [&app](bool fromCrop) {
        app.jpegWindow().picTest.SetPicture(fromCrop ? app.form8().Image1.Picture()
                                                     : app.form2().Image1.Picture());
    };
    // The crop worker cuts the remembered rectangle out of the new picture;
    // the positions it is handed are not used.
    t.CropLatestPicture = [&app] {
        ui::SelectFile& worker = app.cropWorker();
        worker.mnuFileOpen_Click();
        bool pressed = true;
        const ui::CropOutcome outcome =
            worker.MouseUp2(static_cast<float>(core::Val(app.form2().Text39.Text())),
                            static_cast<float>(core::Val(app.form2().Text40.Text())), pressed);
        return ui::CropResult{outcome == ui::CropOutcome::Cut, outcome == ui::CropOutcome::Cut
                                                                   ? std::string()
                                                                   : ui::CropOutcomeText(outcome)};
    };
    t.SaveStdPic = [&app](std::int32_t divisor) { app.jpegWindow().SaveStdPic(divisor); };
    t.cmdOpen_Click = [&app] {
        ui::frmVBJPEG& w = app.jpegWindow();
        w.cmdOpen_Click();
        return w.cmdSave.isEnabled();  // a failed read greys "Save"
    };
    t.cmdSave_Click = [&app] { app.jpegWindow().cmdSave_Click(); };
    // The histogram windows: the histogram of the new picture, shown for the
    // Sequence Setup window, and its hot spots.
    t.HistoGram = [&app] { ui::HistoGram(app, app.form1()); };
    // The hot spots' file is written while the rewrite encodes the same pixels.
    t.cmdOverExposure_Click = [&app] { app.histogramWindow().PaintHotSpotsWritingBehind(); };
    t.FinishHotSpotsFile = [&app] { app.histogramWindow().FinishHotSpotsFile(); };
    // The camera session knows the pictures' size before the first shot: the
    // first run then pays no first touch of fresh memory.
    t.KeepBuffersFor = [&app](int width, int height) {
        const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        imaging::KeepCodecBuffersFor(width, height);
        imaging::KeepFileBuffersFor(pixels);  // a quality-100 file is about a byte a pixel
        imaging::KeepShownBuffersFor(width, height, pixels / 2, 2);
        // Once for each size: the shot's pixels; the scratch bitmaps the
        // finishing is set to write (the analysis window's previous picture
        // for every shot, the histogram's and the hot spots' with "Auto
        // Histogram"); with "Pixel Reduction" the rewrite's read-back buffers.
        ui::Form2& f2 = app.form2();
        const std::filesystem::path folder = f2.Text7.Text();
        std::vector<std::filesystem::path> scratch = {folder / "Dump2.bmp"};
        if (f2.Check12.Value() == 1) {
            scratch.push_back(folder / "Dump3.bmp");
            scratch.push_back(folder / "Dump4.bmp");
        }
        const imaging::PixelArray* blank = app.shotPictures().KeepFor(width, height, scratch);
        if (blank && f2.Check22.Value() == 1) app.jpegWindow().KeepFor(*blank);
    };
    // The stored picture's preview, made on whatever core is left over.
    t.KeepPreview = [&app](const std::string& stored) {
        app.previews().Queue(stored, app.PreviewView());
    };
}

// 2. The camera component's notifications reach the Sequence Setup window's
// handlers through the event loop. They are connected with that window as
// context, so its closing step can cut them all at once.
void wireCameraToSequenceSetup(ui::Form1& f1) {
    camera::Camera* cam = &f1.CamRemoteActiveXX2;
    QObject::connect(cam, &camera::Camera::OnFlagNotice, &f1,
                     [&f1](bool flag) { f1.CamRemoteActiveXX2_OnFlagNotice(flag); });
    QObject::connect(cam, &camera::Camera::OnValueNotice, &f1,
                     [&f1](std::int32_t first, std::int32_t second) {
                         f1.CamRemoteActiveXX2_OnValueNotice(first, second);
                     });
    QObject::connect(
        cam, &camera::Camera::OnRemoteEvent, &f1,
        [&f1](std::int32_t num, std::int32_t valid, std::int32_t count, std::int32_t type) {
            f1.CamRemoteActiveXX2_OnRemoteEvent(num, valid, count, type);
        });
    QObject::connect(cam, &camera::Camera::OnProgressA, &f1,
                     [&f1](std::int32_t p) { f1.CamRemoteActiveXX2_OnProgressA(p); });
    QObject::connect(cam, &camera::Camera::OnProgressB, &f1,
                     [&f1](std::int32_t p) { f1.CamRemoteActiveXX2_OnProgressB(p); });
}

// 3. A body the camera reports lost ends the session as "Camera Off" does.
void wireCameraLost(App& app, ui::Form1& f1) {
    QObject::connect(&f1.CamRemoteActiveXX2, &camera::Camera::OnCameraLost, &f1,
                     [&app](const std::string& message, bool reported) {
                         ui::CameraControls::CameraLost(app, message, reported);
                     });
}

// 4. Live view: the viewfinder pictures, its end, and its pause and resume
// around run pictures.
void wireLiveView(App& app, ui::Form1& f1) {
    QObject::connect(&f1.CamRemoteActiveXX2, &camera::Camera::OnViewImage, &f1,
                     [&app](const std::string& path) { ui::LiveView::OnViewImage(app, path); });
    QObject::connect(&f1.CamRemoteActiveXX2, &camera::Camera::OnLiveViewStopped, &f1,
                     [&app](const std::string& message) { ui::LiveView::Stopped(app, message); });
    f1.onLiveViewPaused = [&app] {
        if (app.hasLiveWindow()) app.liveWindow().hide();
    };
    f1.onLiveViewResumed = [&app] { app.liveWindow().show(); };
}

// 5. The camera's value notice loads the camera parameters window hidden, or
// has it read the camera again while shown.
void wireCameraParameters(App& app, ui::Form1& f1) {
    f1.onValueNotice = [&app] { ui::CameraParametersNotice(app); };
}

// 6. The main window's "Histogram" button opens the histogram windows.
void wireHistogramButton(App& app) {
    app.form2().Command25.onClick = [&app] { ui::Command25_Click(app); };
}

// 7. The main window's "Preview" opens the spin preview, and the viewer's
// file list follows the main window's folder.
void wirePictureWindows(App& app) {
    ui::Form2& f2 = app.form2();
    f2.Command27.onClick = [&app] { ui::OpenRotation(app); };
    f2.Dir1.onChange = [&app, own = std::move(f2.Dir1.onChange)] {
        if (own) own();
        if (app.hasForm4()) app.form4().File1.SetPath(app.form2().Dir1.Path());
    };
}

}  // namespace

void WireProgram(App& app) {
    ui::Form1& f1 = app.form1();
    wireFinishing(app);
    wireCameraToSequenceSetup(f1);
    wireCameraLost(app, f1);
    wireLiveView(app, f1);
    wireCameraParameters(app, f1);
    wireHistogramButton(app);
    wirePictureWindows(app);
}

}  // namespace korva::app
