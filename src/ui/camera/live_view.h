#pragma once

// Live view: "Live View ON" and "Live View OFF" on the main window, and the
// viewfinder pictures the camera announces.

#include <string>

namespace korva::ui {

class Windows;

struct LiveView {
    static void Command22_Click(Windows& app);  // "Live View ON"
    static void Command23_Click(Windows& app);  // "Live View OFF"
    static void OnViewImage(Windows& app, const std::string& path);
    // Live view ended on its own: the window goes, the status line says why.
    static void Stopped(Windows& app, const std::string& message);
    // The folder the camera writes viewfinder pictures into.
    static std::string Folder(Windows& app);
};

}  // namespace korva::ui
