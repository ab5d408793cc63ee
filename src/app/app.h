#pragma once

// The App owns what exists once and is not a window: the serial link with its
// port and port table, the camera component, and the installation's
// settings; the dialogs seam and the clock are handed in. It is the window
// registry too (its base), handed those devices, and it wires the program
// once, when the registry has made the main window. Nothing is global, so
// tests build their own App with fakes.

#include <memory>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "turntable/link.h"
#include "turntable/serial_port.h"
#include "ui/windows.h"

namespace korva::app {

using AppSettings = ui::InstallationSettings;

namespace detail {
// The devices, made before the registry that is handed them and let go after it.
struct AppDevices {
    AppDevices(core::Dialogs& dialogs, core::Clock& clock, AppSettings settings,
               std::unique_ptr<turntable::Port> port, std::unique_ptr<camera::Camera> camera);
    core::Dialogs& dialogs_;
    core::Clock& clock_;
    AppSettings settings_;
    turntable::PortTable portTable_;
    std::unique_ptr<turntable::Port> port_;
    std::unique_ptr<turntable::Link> link_;
    std::unique_ptr<camera::Camera> camera_;
};
}  // namespace detail

class App : private detail::AppDevices, public ui::Windows {
  public:
    // `port` replaces the real serial port (tests); null means the system's.
    // `camera` is the camera component; null means one with no body attached.
    App(core::Dialogs& dialogs, core::Clock& clock, AppSettings settings = {},
        std::unique_ptr<turntable::Port> port = nullptr,
        std::unique_ptr<camera::Camera> camera = nullptr);
    ~App();
};

}  // namespace korva::app
