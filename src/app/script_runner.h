#pragma once

// Runs a parsed operator script against the program's real windows: controls
// are found by name, handlers run as a mouse action would run them, message
// and input boxes are answered from the script, and waits run the event loop
// so the devices' events reach the windows.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/script.h"

class QWidget;

namespace korva::core {
class ScriptedDialogs;
}
namespace korva::ui {
class Field;
}

namespace korva::app {

class App;

namespace script {

struct Outcome {
    bool ok = true;
    int line = 0;         // the failing step's line
    std::string message;  // why it failed
    // "line N: message", as the program prints a failure.
    std::string Text() const { return "line " + std::to_string(line) + ": " + message; }
};

class Runner {
  public:
    // Prints one line per action and every box to `out`. `dialogs` must be the
    // App's dialogs. Relative screenshot files are taken from the current
    // folder at construction (a folder list may change the current folder later).
    // Relative paths of the script's actions are taken from `baseFolder`, the
    // folder the program was started in; "" is the current folder.
    Runner(App& app, core::ScriptedDialogs& dialogs, std::ostream& out,
           const std::string& baseFolder = "");
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs the steps in order and stops at the first that fails.
    Outcome Run(const std::vector<Step>& steps);

  private:
    void run(const Step& step);
    QWidget& widget(const FieldRef& ref);
    QWidget& window(const std::string& name);
    ui::Field& field(const FieldRef& ref);
    std::string valueOf(const FieldRef& ref);
    void set(const Step& step);
    void click(const Step& step);
    void pressOrRelease(const Step& step);
    void select(const Step& step);
    void wait(const Step& step);
    void screenshot(const Step& step);
    void drag(const Step& step);
    void movePointer(const Step& step);
    void say(const std::string& line);

    App& app_;
    core::ScriptedDialogs& dialogs_;
    std::ostream& out_;
    std::filesystem::path baseFolder_;
    size_t pending_ = 0;  // answers queued before the next box
};

// Runs the event loop until `done` holds or `seconds` have passed; returns
// whether `done` held. `done` is checked at once and then every 20 ms.
bool RunEventLoop(double seconds, const std::function<bool()>& done);

}  // namespace script
}  // namespace korva::app
