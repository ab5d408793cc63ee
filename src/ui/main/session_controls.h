#pragma once

// The main window's camera controls: "Camera On", "Camera Off", "Set Quality"
// and the PowerShot zoom slider. Their handlers live here, beside the session
// they drive, and are attached to the window once it exists. A body the
// camera reports lost ends the session as "Camera Off" does.

#include <string>

namespace korva::ui {

class Windows;

struct CameraControls {
    static void Command10_Click(Windows& app);  // "Camera On"
    static void Command8_Click(Windows& app);   // "Camera Off"
    static void Command28_Click(Windows& app);  // "Set Quality"
    static void Slider1_Change(Windows& app);   // zoom
    // The camera's OnCameraLost.
    static void CameraLost(Windows& app, const std::string& message, bool reported);
};

}  // namespace korva::ui
