/*
 * Builds the devices once and hands out the program's windows, making a window when it is first
 * asked for and keeping it until the App goes. The constructor sets up the camera, then the port
 * table, the port and the link that talks through that port. Windows other than Form8 are given
 * the App, so they can reach the devices and one another through it. Form1 and Form2 depend on
 * each other, and form1() and form2() settle which of them runs the shared load step. Lookup by
 * name goes through the same getters.
 */
#include "app/app.h"

#include "app/wiring.h"
#include "camera/simulated_camera.h"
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

namespace korva {

namespace {
// Every window reachable by name. A new window adds its row here.
struct NamedWindow {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Turning
    // a window into a QWidget* needs its full class, hence the window headers above.
    QWidget* (*get)(App&);
};
// The row order is the order windowNames() reports. The getters run with their side effects:
// "frmExportSpin" makes Rotation on the way, and "frmMain" loads its window as well as making it.
const NamedWindow kWindows[] = {
    {"Form1", [](App& a) -> QWidget* { return &a.form1(); }},
    {"Form2", [](App& a) -> QWidget* { return &a.form2(); }},
    {"Form3", [](App& a) -> QWidget* { return &a.form3(); }},
    {"Form4", [](App& a) -> QWidget* { return &a.form4(); }},
    {"Form5", [](App& a) -> QWidget* { return &a.form5(); }},
    {"Form6", [](App& a) -> QWidget* { return &a.form6(); }},
    {"Form8", [](App& a) -> QWidget* { return &a.form8(); }},
    {"Rotation", [](App& a) -> QWidget* { return &a.rotation(); }},
    {"frmExportSpin", [](App& a) -> QWidget* { return &a.rotation().exportDialog(); }},
    {"frmHistogram", [](App& a) -> QWidget* { return &a.histogramWindow(); }},
    {"frmLive", [](App& a) -> QWidget* { return &a.liveWindow(); }},
    {"frmMain", [](App& a) -> QWidget* { return &a.mainHistogramWindow(); }},
    {"frmVBJPEG", [](App& a) -> QWidget* { return &a.jpegWindow(); }},
    {"SelectFile", [](App& a) -> QWidget* { return &a.cropWorker(); }},
};
}  // namespace

// The status sink calls form2() when a text arrives, so a text sent before the main window exists
// creates that window. It holds this App's address, which stays good because an App cannot be
// copied.
App::App(Dialogs& dialogs, Clock& clock, AppSettings settings, std::unique_ptr<Port> port,
         std::unique_ptr<Camera> camera)
    : dialogs_(dialogs),
      clock_(clock),
      settings_(std::move(settings)),
      port_(std::move(port)),
      camera_(std::move(camera)) {
    // camera() dereferences the pointer unchecked, so it must never stay null.
    if (!camera_) {
        SimulatedCameraOptions none;
        none.eosCount = none.powerShotCount = 0;
        camera_ = std::make_unique<SimulatedCamera>(none);
    }
    portTable_.setConfigured(settings_.ports);
    if (!port_) port_ = std::make_unique<SerialPort>(portTable_);
    link_ = std::make_unique<Link>(*port_, clock_);
    link_->setReplyTimeout(settings_.replyTimeout);
    // A link failure reaches the operator on the main window's status line.
    link_->setStatusSink([this](const std::string& text) { form2().Text1.SetText(text); });
}

// The resets fix the order in which these windows go, while the camera, link and port still exist,
// since members are destroyed only after this body. reset() clears the pointer before deleting, so
// hasForm2() is already false while Form2 is being destroyed.
App::~App() {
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

Form1& App::form1() {
    if (!form1_) {
        form1_ = std::make_unique<Form1>(*this);
        // Its load writes into the main window; while that is still being
        // made, the main window runs the step once it exists.
        if (form2_) form1_->LoadCameraComponent();
    }
    return *form1_;
}

Form2& App::form2() {
    if (!form2_) {
        // Noted before Form_Load, which makes Form1 if it is missing. A Form1 made during that
        // load finds form2_ set and runs LoadCameraComponent itself in form1(), so only one made
        // earlier needs the call here.
        const bool form1First = form1_ != nullptr;
        form2_ = std::make_unique<Form2>(*this);
        // A Sequence Setup window made first writes into the main window now.
        if (form1First) form1_->LoadCameraComponent();
        // The main window's own start-up, which makes the Sequence Setup window.
        form2_->Form_Load();
        // Everything that is connected rather than called, once, now that
        // both windows the connections reach exist.
        WireProgram(*this);
    }
    return *form2_;
}

// The pointer is set only after the constructor returns, so a window whose constructor asked the
// App for that same window would start making a second one. The other getters work the same way.
Form3& App::form3() {
    if (!form3_) form3_ = std::make_unique<Form3>(*this);
    return *form3_;
}

Form4& App::form4() {
    if (!form4_) form4_ = std::make_unique<Form4>(*this);
    return *form4_;
}

frmMain& App::mainHistogramWindowMade() {
    if (!histogramMain_) histogramMain_ = std::make_unique<frmMain>(*this);
    return *histogramMain_;
}

// Tests Loaded() and not mere existence, so a window that was only made, or has been unloaded
// since, is loaded by the next call.
frmMain& App::mainHistogramWindow() {
    frmMain& w = mainHistogramWindowMade();
    if (!w.Loaded()) w.Form_Load();
    return w;
}

// A window made by mainHistogramWindowMade() but not loaded counts as absent. Asking creates
// nothing.
bool App::hasMainHistogramWindow() const {
    return histogramMain_ && histogramMain_->Loaded();
}

frmHistogram& App::histogramWindow() {
    if (!histogram_) histogram_ = std::make_unique<frmHistogram>(*this);
    if (!histogram_->Loaded()) histogram_->Form_Load();
    return *histogram_;
}

bool App::hasHistogramWindow() const {
    return histogram_ && histogram_->Loaded();
}

Form5& App::form5() {
    if (!form5_) {
        form5_ = std::make_unique<Form5>(*this);
    }
    // Outside the creation block on purpose: the object outlives an unload, and the next reference
    // loads the same one again.
    if (!form5_->Loaded()) form5_->Form_Load();
    return *form5_;
}

bool App::hasForm5() const {
    return form5_ && form5_->Loaded();
}

frmLive& App::liveWindow() {
    if (!live_) {
        live_ = std::make_unique<frmLive>(*this);
    }
    return *live_;
}

Form6& App::form6() {
    if (!form6_) {
        form6_ = std::make_unique<Form6>(*this);
        // Runs once, right after creation. form6_ is already set, so code reached from the load
        // can call form6() and get this window.
        form6_->Form_Load();
    }
    return *form6_;
}

Rotation& App::rotation() {
    if (!rotation_) rotation_ = std::make_unique<Rotation>(*this);
    return *rotation_;
}

frmVBJPEG& App::jpegWindow() {
    if (!jpegWindow_) jpegWindow_ = std::make_unique<frmVBJPEG>(*this);
    return *jpegWindow_;
}

SelectFile& App::cropWorker() {
    if (!cropWorker_) cropWorker_ = std::make_unique<SelectFile>(*this);
    return *cropWorker_;
}

Form8& App::form8() {
    if (!form8_) form8_ = std::make_unique<Form8>();
    return *form8_;
}

// The match is exact, so "form2" finds nothing while "Form2" does. A match may create and load the
// window, so this is no mere test for existence.
QWidget* App::window(const std::string& name) {
    for (const NamedWindow& w : kWindows)
        if (name == w.name) return w.get(*this);
    return nullptr;
}

std::vector<std::string> App::windowNames() {
    std::vector<std::string> names;
    for (const NamedWindow& w : kWindows) names.emplace_back(w.name);
    return names;
}

}  // namespace korva
