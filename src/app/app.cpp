#include "app/app.h"

#include "app/wiring.h"
#include "camera/simulated_camera.h"
#include "ui/main/form2.h"

namespace korva::app {

namespace detail {

AppDevices::AppDevices(core::Dialogs& dialogs, core::Clock& clock, AppSettings settings,
                       std::unique_ptr<turntable::Port> port,
                       std::unique_ptr<camera::Camera> camera)
    : dialogs_(dialogs),
      clock_(clock),
      settings_(std::move(settings)),
      port_(std::move(port)),
      camera_(std::move(camera)) {
    if (!camera_) {
        camera::SimulatedCameraOptions none;
        none.eosCount = none.powerShotCount = 0;
        camera_ = std::make_unique<camera::SimulatedCamera>(none);
    }
    portTable_.setConfigured(settings_.ports);
    if (!port_) port_ = std::make_unique<turntable::SerialPort>(portTable_);
    link_ = std::make_unique<turntable::Link>(*port_, clock_);
    link_->setReplyTimeout(settings_.replyTimeout);
}

}  // namespace detail

App::App(core::Dialogs& dialogs, core::Clock& clock, AppSettings settings,
         std::unique_ptr<turntable::Port> port, std::unique_ptr<camera::Camera> camera)
    : detail::AppDevices(dialogs, clock, std::move(settings), std::move(port), std::move(camera)),
      ui::Windows(ui::WindowDevices{dialogs_, clock_, *link_, *camera_, portTable_},
                  detail::AppDevices::settings_) {
    // A link failure reaches the operator on the main window's controller status.
    link_->setStatusSink([this](const std::string& text) { form2().Text1.SetText(text); });
    // The program's wiring, once, when the main window exists.
    setMainWindowMade([this] { WireProgram(*this); });
}

// The windows go first (the registry's own destructor), while the devices
// their closing may still talk to exist.
App::~App() = default;

}  // namespace korva::app
