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

namespace korva {

namespace {

// 1. The crop worker's cut and the JPEG worker's rewrite and pixel reduction,
// offered to the finishing.
void wireFinishing(App& app) {
    FinishingTools& t = app.finishing();
    // The crop picture is the one "Cropped Image" shows; otherwise the main
    // picture is written.
    t.SetPicTest = [&app](bool fromCrop) {
        app.jpegWindow().picTest.SetPicture(fromCrop ? app.form8().Image1.Picture()
                                                     : app.form2().Image1.Picture());
    };
    // The crop worker cuts the remembered rectangle out of the new picture;
    // the positions it is handed are not used.
    t.CropLatestPicture = [&app] {
        SelectFile& worker = app.cropWorker();
        worker.mnuFileOpen_Click();
        bool pressed = true;
        const CropOutcome outcome =
            worker.MouseUp2(static_cast<float>(Val(app.form2().Text39.Text())),
                            static_cast<float>(Val(app.form2().Text40.Text())), pressed);
        return CropResult{outcome == CropOutcome::Cut,
                          outcome == CropOutcome::Cut ? std::string() : CropOutcomeText(outcome)};
    };
    t.SaveStdPic = [&app](std::int32_t divisor) { app.jpegWindow().SaveStdPic(divisor); };
    t.cmdOpen_Click = [&app] {
        frmVBJPEG& w = app.jpegWindow();
        w.cmdOpen_Click();
        return w.cmdSave.isEnabled();  // a failed read greys "Save"
    };
    t.cmdSave_Click = [&app] { app.jpegWindow().cmdSave_Click(); };
    // The histogram windows: the histogram of the new picture, shown for the
    // Sequence Setup window, and its hot spots.
    t.HistoGram = [&app] { HistoGram(app, app.form1()); };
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
        Form2& f2 = app.form2();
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
void wireCameraToSequenceSetup(Form1& f1) {
    Camera* cam = &f1.CamRemoteActiveXX2;
    QObject::connect(cam, &Camera::OnFlagNotice, &f1,
                     [&f1](bool flag) { f1.CamRemoteActiveXX2_OnFlagNotice(flag); });
    QObject::connect(cam, &Camera::OnValueNotice, &f1,
                     [&f1](std::int32_t first, std::int32_t second) {
                         f1.CamRemoteActiveXX2_OnValueNotice(first, second);
                     });
    QObject::connect(
        cam, &Camera::OnRemoteEvent, &f1,
        [&f1](std::int32_t num, std::int32_t valid, std::int32_t count, std::int32_t type) {
            f1.CamRemoteActiveXX2_OnRemoteEvent(num, valid, count, type);
        });
    QObject::connect(cam, &Camera::OnProgressA, &f1,
                     [&f1](std::int32_t p) { f1.CamRemoteActiveXX2_OnProgressA(p); });
    QObject::connect(cam, &Camera::OnProgressB, &f1,
                     [&f1](std::int32_t p) { f1.CamRemoteActiveXX2_OnProgressB(p); });
}

// 3. A body the camera reports lost ends the session as "Camera Off" does.
void wireCameraLost(App& app, Form1& f1) {
    QObject::connect(&f1.CamRemoteActiveXX2, &Camera::OnCameraLost, &f1,
                     [&app](const std::string& message, bool reported) {
                         CameraControls::CameraLost(app, message, reported);
                     });
}

// 4. Live view: the viewfinder pictures, its end, and its pause and resume
// around run pictures.
void wireLiveView(App& app, Form1& f1) {
    QObject::connect(&f1.CamRemoteActiveXX2, &Camera::OnViewImage, &f1,
                     [&app](const std::string& path) { LiveView::OnViewImage(app, path); });
    QObject::connect(&f1.CamRemoteActiveXX2, &Camera::OnLiveViewStopped, &f1,
                     [&app](const std::string& message) { LiveView::Stopped(app, message); });
    f1.onLiveViewPaused = [&app] {
        if (app.hasLiveWindow()) app.liveWindow().hide();
    };
    f1.onLiveViewResumed = [&app] { app.liveWindow().show(); };
}

// 5. The camera's value notice loads the camera parameters window hidden, or
// has it read the camera again while shown.
void wireCameraParameters(App& app, Form1& f1) {
    f1.onValueNotice = [&app] { CameraParametersNotice(app); };
}

// 6. The main window's "Histogram" button opens the histogram windows.
void wireHistogramButton(App& app) {
    app.form2().Command25.onClick = [&app] { Command25_Click(app); };
}

// 7. The main window's "Preview" opens the spin preview, and the viewer's
// file list follows the main window's folder.
void wirePictureWindows(App& app) {
    Form2& f2 = app.form2();
    f2.Command27.onClick = [&app] { OpenRotation(app); };
    f2.Dir1.onChange = [&app, own = std::move(f2.Dir1.onChange)] {
        if (own) own();
        if (app.hasForm4()) app.form4().File1.SetPath(app.form2().Dir1.Path());
    };
}

}  // namespace

void WireProgram(App& app) {
    Form1& f1 = app.form1();
    wireFinishing(app);
    wireCameraToSequenceSetup(f1);
    wireCameraLost(app, f1);
    wireLiveView(app, f1);
    wireCameraParameters(app, f1);
    wireHistogramButton(app);
    wirePictureWindows(app);
}

}  // namespace korva
