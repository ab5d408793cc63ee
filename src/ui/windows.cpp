/*
 * Hands out one shared instance of each window, built inside its accessor the first time it is
 * asked for. Every window made here except Form8 is given the registry itself, so it reaches the
 * devices and the other windows through these same calls. Some accessors also run the window's
 * load step, and form1() and form2() cooperate so that the camera component's load waits for the
 * main window. A table maps names to accessors, so a lookup by name makes a window just as a
 * direct call would.
 */
#include "ui/windows.h"

#include "ui/camera/form5.h"
#include "ui/camera/frm_live.h"
#include "ui/crop/form8.h"
#include "ui/crop/select_file.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/imaging/frm_vbjpeg.h"
#include "ui/main/form2.h"
#include "ui/main/form3.h"
#include "ui/rotation/rotation.h"
#include "ui/rotation/spin_export_dialog.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/frm_rows.h"

namespace korva::ui {

namespace {
// Every window reachable by name. A new window adds its row here.
struct NamedWindow {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; the registry
    // comes in as the argument.
    QWidget* (*get)(Windows&);
};
// "frmMain" leads to a histogram window, while the main window is "Form2". The export dialog is
// reached through rotation(), so asking for it makes the spin preview too.
const NamedWindow kWindows[] = {
    {"Form1", [](Windows& a) -> QWidget* { return &a.form1(); }},
    {"Form2", [](Windows& a) -> QWidget* { return &a.form2(); }},
    {"Form3", [](Windows& a) -> QWidget* { return &a.form3(); }},
    {"Form4", [](Windows& a) -> QWidget* { return &a.form4(); }},
    {"Form5", [](Windows& a) -> QWidget* { return &a.form5(); }},
    {"Form6", [](Windows& a) -> QWidget* { return &a.form6(); }},
    {"Form8", [](Windows& a) -> QWidget* { return &a.form8(); }},
    {"Rotation", [](Windows& a) -> QWidget* { return &a.rotation(); }},
    {"frmExportSpin", [](Windows& a) -> QWidget* { return &a.rotation().exportDialog(); }},
    {"frmHistogram", [](Windows& a) -> QWidget* { return &a.histogramWindow(); }},
    {"frmLive", [](Windows& a) -> QWidget* { return &a.liveWindow(); }},
    {"frmMain", [](Windows& a) -> QWidget* { return &a.mainHistogramWindow(); }},
    {"frmRows", [](Windows& a) -> QWidget* { return &a.rowsWindow(); }},
    {"frmVBJPEG", [](Windows& a) -> QWidget* { return &a.jpegWindow(); }},
    {"SelectFile", [](Windows& a) -> QWidget* { return &a.cropWorker(); }},
};
}  // namespace

// The settings are kept by reference and the devices are references as well, so both must outlive
// the registry.
Windows::Windows(WindowDevices devices, const InstallationSettings& settings)
    : devices_(devices), settings_(settings), viewSettings_(settings.viewSettingsFile) {}

Windows::~Windows() {
    // reset() clears the pointer before it deletes the window, so hasForm1() already answers false
    // while Form1 is being destroyed. form2_ is still set at that point because it goes after
    // form1_.
    rows_.reset();
    cropWorker_.reset();
    form8_.reset();
    histogram_.reset();
    histogramMain_.reset();
    form3_.reset();
    form5_.reset();
    live_.reset();
    rotation_.reset();
    form6_.reset();
    form4_.reset();
    form1_.reset();
    form2_.reset();
}

Form1& Windows::form1() {
    if (!form1_) {
        form1_ = std::make_unique<Form1>(*this);
        // Its load writes into the main window; while that is still being
        // made, the main window runs the step once it exists.
        if (form2_) form1_->LoadCameraComponent();
    }
    return *form1_;
}

Form2& Windows::form2() {
    if (!form2_) {
        // Read before Form2 is made, so it is true only for a Form1 from an earlier call. That
        // call found no form2_ and skipped the load, which is made up for below. In the other
        // order form2_ is already set when Form_Load() reaches form1(), which then loads by
        // itself.
        const bool form1First = form1_ != nullptr;
        form2_ = std::make_unique<Form2>(*this);
        // A Sequence Setup window made first writes into the main window now.
        if (form1First) form1_->LoadCameraComponent();
        // The main window's own start-up, which makes the Sequence Setup window.
        form2_->Form_Load();
        // Everything that is connected rather than called, once, now that
        // both windows the connections reach exist.
        if (mainWindowMade_) mainWindowMade_();
    }
    return *form2_;
}

Form3& Windows::form3() {
    if (!form3_) form3_ = std::make_unique<Form3>(*this);
    return *form3_;
}

Form4& Windows::form4() {
    if (!form4_) form4_ = std::make_unique<Form4>(*this);
    return *form4_;
}

frmMain& Windows::mainHistogramWindowMade() {
    if (!histogramMain_) histogramMain_ = std::make_unique<frmMain>(*this);
    return *histogramMain_;
}

frmMain& Windows::mainHistogramWindow() {
    frmMain& w = mainHistogramWindowMade();
    if (!w.Loaded()) w.Form_Load();
    return w;
}

bool Windows::hasMainHistogramWindow() const {
    // A window that was made but not loaded counts as absent.
    return histogramMain_ && histogramMain_->Loaded();
}

frmHistogram& Windows::histogramWindow() {
    if (!histogram_) histogram_ = std::make_unique<frmHistogram>(*this);
    if (!histogram_->Loaded()) histogram_->Form_Load();
    return *histogram_;
}

bool Windows::hasHistogramWindow() const {
    return histogram_ && histogram_->Loaded();
}

Form5& Windows::form5() {
    if (!form5_) {
        form5_ = std::make_unique<Form5>(*this);
    }
    // Checked apart from creation, so a window that was unloaded is loaded again as the same
    // object.
    if (!form5_->Loaded()) form5_->Form_Load();
    return *form5_;
}

bool Windows::hasForm5() const {
    return form5_ && form5_->Loaded();
}

frmLive& Windows::liveWindow() {
    if (!live_) {
        live_ = std::make_unique<frmLive>(*this);
    }
    return *live_;
}

Form6& Windows::form6() {
    if (!form6_) {
        form6_ = std::make_unique<Form6>(*this);
        // Tied to creation, unlike the load in form5(), so it runs once. form6_ is already set, so
        // a form6() call during the load returns this window.
        form6_->Form_Load();
    }
    return *form6_;
}

Rotation& Windows::rotation() {
    if (!rotation_) rotation_ = std::make_unique<Rotation>(*this);
    return *rotation_;
}

// Asking for the size does not make the spin preview.
QSize Windows::PreviewView() {
    // The spin preview's own screen when it is made (tests give it theirs).
    return rotation_ ? rotation_->LargestView()
                     : Rotation::LargestViewOn(Rotation::PrimaryScreen());
}

frmVBJPEG& Windows::jpegWindow() {
    if (!jpegWindow_) jpegWindow_ = std::make_unique<frmVBJPEG>(*this);
    return *jpegWindow_;
}

SelectFile& Windows::cropWorker() {
    if (!cropWorker_) cropWorker_ = std::make_unique<SelectFile>(*this);
    return *cropWorker_;
}

Form8& Windows::form8() {
    if (!form8_) form8_ = std::make_unique<Form8>();
    return *form8_;
}

frmRows& Windows::rowsWindow() {
    if (!rows_) rows_ = std::make_unique<frmRows>(*this);
    return *rows_;
}

QWidget* Windows::window(const std::string& name) {
    // The match is exact and case-sensitive: "form2" gives null and makes nothing.
    for (const NamedWindow& w : kWindows)
        if (name == w.name) return w.get(*this);
    return nullptr;
}

std::vector<std::string> Windows::windowNames() {
    std::vector<std::string> names;
    for (const NamedWindow& w : kWindows) names.emplace_back(w.name);
    return names;
}

}  // namespace korva::ui
