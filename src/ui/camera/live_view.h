#pragma once

// Live view: "Live View ON" and "Live View OFF" on the main window, and the
// viewfinder pictures the camera announces.

#include <string>

namespace korva {

class App;

struct LiveView {
    static void Command22_Click(App& app);  // "Live View ON"
    static void Command23_Click(App& app);  // "Live View OFF"
    static void OnViewImage(App& app, const std::string& path);
    // Live view ended on its own: the window goes, the status line says why.
    static void Stopped(App& app, const std::string& message);
    // The folder the camera writes viewfinder pictures into.
    static std::string Folder(App& app);
};

}  // namespace korva
