#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "ui/main/form2.h"

namespace korva {

// A fresh program with recorded dialogs and a test clock, and its main window.
class MainWindowTest : public ::testing::Test {
  protected:
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app{dialogs, clock};
    ui::Form2& f = app.form2();

    // A control of the main window by its name, failing the test when absent.
    QWidget& field(const std::string& name) {
        auto* w = f.findChild<QWidget*>(QString::fromStdString(name));
        if (!w) ADD_FAILURE() << "no field named " << name;
        return w ? *w : static_cast<QWidget&>(f);
    }
};

}  // namespace korva
