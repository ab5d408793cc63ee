#pragma once

namespace korva::ui {

class Windows;

// Points the Sequence Setup window's file at the motion command file of the
// main window's model and "Fast Mode" (in the program folder) and loads the
// table from it. False, with the reason shown, when the file cannot be loaded.
bool LoadModelTable(Windows& app);

}  // namespace korva::ui
