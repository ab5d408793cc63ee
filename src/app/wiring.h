#pragma once

// The one place where the program's parts are connected rather than called:
// the picture finishing's tools, the camera's notifications to the windows'
// handlers, and the live view's pause and resume around run pictures. A
// window connects only its own controls; everything that crosses from a
// device to a window, or from one window to another's tool, is connected
// here, once, in a fixed order.

namespace korva::app {

class App;

// Runs once, when the main window has been made and has made the Sequence
// Setup window (its load does).
void WireProgram(App& app);

}  // namespace korva::app
