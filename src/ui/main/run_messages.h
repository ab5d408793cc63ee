#pragma once

// Texts of run control shared by the main window and the small window.

namespace korva::ui {

inline constexpr const char* kChooseStorage = "Choose Auto Save and/or CF Card to save your images";

}  // namespace korva::ui
