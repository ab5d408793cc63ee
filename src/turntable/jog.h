#pragma once

namespace korva {

class App;
class frmLive;

// The live-view window's "Left" and "Right": a press runs Slew and starts the
// table turning without waiting for the controller; a release with any button
// but the right one stops it with "Z", again without waiting.
void WireLiveViewJog(App& app, frmLive& live);

}  // namespace korva
