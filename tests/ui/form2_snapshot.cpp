// Renders the main window offscreen into a PNG, to look at its layout:
//   form2_snapshot [--raw-plus] OUTPUT.png
// --raw-plus also shows the options the "Raw+" status command reveals.

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "ui/main/form2.h"

int main(int argc, char** argv) {
    using namespace korva;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    bool rawPlus = false;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--raw-plus") == 0)
            rawPlus = true;
        else
            output = argv[i];
    }
    if (output.empty()) {
        std::fprintf(stderr, "usage: form2_snapshot [--raw-plus] OUTPUT.png\n");
        return 2;
    }
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app(dialogs, clock);
    ui::Form2& f = app.form2();
    if (rawPlus)
        for (QWidget* w : std::initializer_list<QWidget*>{&f.Check9, &f.Check29, &f.Check28,
                                                          &f.Label1, &f.Combo9, &f.Check22})
            w->show();
    f.show();
    QApplication::processEvents();
    if (!f.grab().save(QString::fromStdString(output))) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
