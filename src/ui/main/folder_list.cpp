// The main window's folder list: the folder shown is the folder captured into.

#include <filesystem>

#include "ui/main/form2.h"

namespace korva::ui {

void Form2::Dir1_Change() {
    std::error_code ec;
    std::filesystem::current_path(Dir1.Path(), ec);
    if (Check7.Value() == 1 && Check18.Value() == 1)
        Text30.SetText(Dir1.Path());
    else
        Text4.SetText(Dir1.Path());
    File1.SetPath(Dir1.Path());
}

}  // namespace korva::ui
