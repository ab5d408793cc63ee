#pragma once

#include <memory>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "imaging/frame_check.h"
#include "turntable/link.h"
#include "turntable/serial_port.h"
#include "ui/imaging/histogram_choice.h"
#include "ui/sequence/picture_finishing.h"

class QWidget;

namespace korva {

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

// Settings of the installation (not of a capture: those are the main window's fields).
struct AppSettings {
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
};

// Everything that exists once: the windows (each created hidden on first
// reference, then kept), the serial link, the dialogs seam and the clock.
// Nothing is global, so tests build their own App with fakes.
class App {
  public:
    // `port` replaces the real serial port (tests); null means the system's.
    // `camera` is the camera component; null means one with no body attached.
    App(Dialogs& dialogs, Clock& clock, AppSettings settings = {},
        std::unique_ptr<Port> port = nullptr, std::unique_ptr<Camera> camera = nullptr);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Dialogs& dialogs() { return dialogs_; }
    Clock& clock() { return clock_; }
    Link& link() { return *link_; }
    Camera& camera() { return *camera_; }
    PortTable& portTable() { return portTable_; }
    const AppSettings& settings() const { return settings_; }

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
    // The histogram kind and method chosen last.
    HistogramChoice& histogramChoice() { return histogramChoice_; }
    // The tools that finish each downloaded picture, as their windows register them.
    FinishingTools& finishing() { return finishing_; }
    // A window by its name ("Form2"), created hidden on first reference as the
    // program does; null for a name no window has. Operator scripts use it.
    QWidget* window(const std::string& name);
    // The names window() knows, in the order of its table.
    static std::vector<std::string> windowNames();

  private:
    Dialogs& dialogs_;
    Clock& clock_;
    AppSettings settings_;
    PortTable portTable_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<Camera> camera_;
    // Form1 is declared after Form2 so it is destroyed first: it holds the
    // devices the main window's closing still talks to through the App.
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
    HistogramChoice histogramChoice_;
    FinishingTools finishing_;
};

}  // namespace korva
