#pragma once

namespace korva {

class App;

// Offers the JPEG worker's rewrite and pixel reduction to the picture finishing.
void RegisterJpegFinishing(App& app);

}  // namespace korva
