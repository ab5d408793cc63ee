#pragma once

// The window registry: every window of the program, each made hidden on its
// first reference and then kept until the registry goes, as the program's
// windows are; a window found by its name for operator scripts; the
// histogram choice and the finishing tools that outlive their windows. It
// does not own the devices: it is handed the dialogs seam, the clock, the
// serial link, the camera component and the port table by whoever owns them
// (the App, or a test), and every window reaches them through it. The
// registry knows nothing of the wiring: its owner may ask to be told once,
// right after the main window has been made and has loaded, which is when
// the connections between windows can first be made.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/camera.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "imaging/frame_check.h"
#include "imaging/picture_preview.h"
#include "turntable/controller.h"
#include "turntable/link.h"
#include "turntable/serial_port.h"
#include "ui/imaging/histogram_choice.h"
#include "ui/sequence/picture_finishing.h"
#include "ui/shot_pictures.h"
#include "ui/widgets/view_settings.h"

class QWidget;

namespace korva::ui {

class Form1;
class Form2;
class Form3;
class frmVBJPEG;
class Form4;
class Form6;
class Form5;
class frmLive;
class frmMain;
class frmHistogram;
class SelectFile;
class Form8;
class Rotation;
class frmRows;

// Settings of the installation (not of a capture: those are the main window's fields).
struct InstallationSettings {
    // Seconds a controller reply may take before the operation is abandoned.
    double replyTimeout = 5.0;
    // Devices for port numbers 1, 2, ...; empty means the system's ports in name order.
    std::vector<std::string> ports;
    // The text that opens the Sequence Setup window from the status line.
    // Never logged or shown.
    std::string setupAccessCode = "kiv47";
    // Where the program's supplied files (the motion command files) are
    // installed; the "Path" status word makes it the program folder.
    std::string suppliedFilesFolder = "/usr/share/korva-imaging";
    // Thresholds of the check made on every frame of a run.
    imaging::FrameLimits frameLimits;
    // Where the operator's view choices are kept between starts (see
    // ui/widgets/view_settings.h); empty: they are not kept.
    std::string viewSettingsFile;
    // The windows' zoom for this run (the command line's); without one, the
    // zoom kept from the last run, or 100 %.
    std::optional<ZoomChoice> zoom;
};

// The devices the windows talk to, owned elsewhere.
struct WindowDevices {
    core::Dialogs& dialogs;
    core::Clock& clock;
    turntable::Link& link;
    camera::Camera& camera;
    turntable::PortTable& portTable;
};

class Windows {
  public:
    Windows(WindowDevices devices, const InstallationSettings& settings);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    core::Dialogs& dialogs() { return devices_.dialogs; }
    core::Clock& clock() { return devices_.clock; }
    turntable::Link& link() { return devices_.link; }
    // The controller's procedures on the link.
    turntable::Controller controller() { return turntable::Controller(devices_.link); }
    camera::Camera& camera() { return devices_.camera; }
    turntable::PortTable& portTable() { return devices_.portTable; }
    const InstallationSettings& settings() const { return settings_; }
    // The operator's view choices kept between starts.
    ViewSettings& viewSettings() { return viewSettings_; }

    // Runs once, right after the main window has been made and has run its
    // load (which makes the Sequence Setup window): the owner's wiring.
    void setMainWindowMade(std::function<void()> made) { mainWindowMade_ = std::move(made); }

    Form1& form1();
    Form2& form2();
    bool hasForm1() const { return form1_ != nullptr; }
    bool hasForm2() const { return form2_ != nullptr; }
    Form3& form3();  // "Mini Control"
    bool hasForm3() const { return form3_ != nullptr; }
    // The hidden JPEG worker "Save Picture To JPEG".
    frmVBJPEG& jpegWindow();
    bool hasJpegWindow() const { return jpegWindow_ != nullptr; }
    Form4& form4();  // the image viewer
    Form6& form6();  // the image analysis window
    bool hasForm4() const { return form4_ != nullptr; }
    bool hasForm6() const { return form6_ != nullptr; }
    Rotation& rotation();  // the spin preview, made hidden; its load is "Preview"'s
    bool hasRotation() const { return rotation_ != nullptr; }
    // "Gyra Save Camera Parameters", loaded (reading the camera) when it is
    // referenced while not loaded; closing it unloads it.
    Form5& form5();
    bool hasForm5() const;
    frmLive& liveWindow();  // "Live View"
    bool hasLiveWindow() const { return live_ != nullptr; }
    // "Image Histogram", loaded (which shows the histogram window) on first
    // reference; mainHistogramWindowMade() makes it without loading it.
    frmMain& mainHistogramWindow();
    frmMain& mainHistogramWindowMade();
    bool hasMainHistogramWindow() const;
    // " Histogram", loaded (counting frmMain's picture) on first reference.
    frmHistogram& histogramWindow();
    bool hasHistogramWindow() const;
    // The hidden crop worker, and "Cropped Image", which shows its cut-out.
    SelectFile& cropWorker();
    bool hasCropWorker() const { return cropWorker_ != nullptr; }
    Form8& form8();
    bool hasForm8() const { return form8_ != nullptr; }
    // "Rows": the rows of a turn shot at several camera heights.
    frmRows& rowsWindow();
    bool hasRowsWindow() const { return rows_ != nullptr; }
    // The histogram kind and method chosen last.
    HistogramChoice& histogramChoice() { return histogramChoice_; }
    // The tools that finish each downloaded picture, as their windows register them.
    FinishingTools& finishing() { return finishing_; }
    // The current shot's pictures, which the histogram, the hot spots, the
    // rewrite and the download ask for (ui/shot_pictures.h).
    ShotPictures& shotPictures() { return shotPictures_; }
    // Makes the stored pictures' previews in the background (imaging/picture_preview.h).
    imaging::PreviewMaker& previews() { return previews_; }
    // The view previews are made for: the spin preview's largest, on this screen.
    QSize PreviewView();
    // The spin export's choices of the product preset applied last
    // (camera/product_presets.h), which every export starts from; the
    // generation counts the presets applied, so the export window takes a
    // new preset's choices into its fields once.
    struct PresetExport {
        std::vector<std::pair<std::string, std::string>> words;
        int generation = 0;
    };
    PresetExport& presetExport() { return presetExport_; }
    // A window by its name ("Form2"), created hidden on first reference as the
    // program does; null for a name no window has. Operator scripts use it.
    QWidget* window(const std::string& name);
    // The names window() knows, in the order of its table.
    static std::vector<std::string> windowNames();

  private:
    WindowDevices devices_;
    const InstallationSettings& settings_;
    ViewSettings viewSettings_;
    // Before the windows, so it is gone only after them: they hand it work.
    imaging::PreviewMaker previews_;
    // Before the windows too: the histogram window's engine counts its pixels.
    ShotPictures shotPictures_;
    std::function<void()> mainWindowMade_;
    // Form1 is declared after Form2 so it is destroyed first: it holds the
    // devices the main window's closing still talks to.
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<frmVBJPEG> jpegWindow_;
    std::unique_ptr<Form4> form4_;
    std::unique_ptr<Form6> form6_;
    std::unique_ptr<Rotation> rotation_;
    std::unique_ptr<Form5> form5_;
    std::unique_ptr<frmLive> live_;
    std::unique_ptr<frmHistogram> histogram_;
    std::unique_ptr<frmMain> histogramMain_;
    std::unique_ptr<Form8> form8_;
    std::unique_ptr<SelectFile> cropWorker_;
    std::unique_ptr<frmRows> rows_;
    HistogramChoice histogramChoice_;
    FinishingTools finishing_;
    PresetExport presetExport_;
};

}  // namespace korva::ui
