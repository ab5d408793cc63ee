/*
 * Joins the main window's folder with the name MotionFileName gives, and sets Text10 before
 * Command7_Click runs, whose result is returned.
 */
#include "ui/sequence/model_table.h"

#include <filesystem>

#include "turntable/motion_file.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/windows.h"

namespace korva::ui {

bool LoadModelTable(Windows& app) {
    Form2& f2 = app.form2();
    Form1& f1 = app.form1();
    const std::filesystem::path file =
        std::filesystem::path(f2.Text7.Text()) /
        turntable::MotionFileName(f2.Combo5.Text(), f2.Check2.Value() == 1);
    f1.Text10.SetText(file.string());
    return f1.Command7_Click();
}

}  // namespace korva::ui
