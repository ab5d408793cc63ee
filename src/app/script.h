#pragma once

// Operator scripts: plain text, one action per line, read before anything runs
// so a mistake on line 40 stops the script before line 1 has touched a device.
//
//   set FIELD VALUE            click FIELD             select FIELD NAME
//   press FIELD left|right     release FIELD left|right
//   answer Yes|No|OK|Cancel    input TEXT
//   wait FIELD VALUE SECONDS   expect FIELD VALUE      print FIELD
//   screenshot WINDOW FILE.png sleep SECONDS           close WINDOW
//   drag WINDOW X1 Y1 X2 Y2
//
// A drag presses the left mouse button at (X1, Y1) of the window, moves to
// (X2, Y2) with it held and releases it there; positions are window units
// (twips, 15 to a pixel) from the top left of the window's client area.
//   move WINDOW X Y            (the pointer to X, Y twips of the window, no button held)
//   export FOLDER [KEY=VALUE...]
//   preset NAME [slot=SLOT] [camera=FILE] [KEY=VALUE...]
//   check-profile NAME FOLDER
//
// An export writes the frames the spin preview holds as a web spin into
// FOLDER, with the choices of imaging/spin_options.h (size=2000 crop=axis ...).
// A preset writes the product preset NAME into the program folder
// (camera/product_presets.h): the settings slot, the camera parameter file,
// and every other word as one of the export's choices. A check holds the
// package FOLDER to the marketplace profile NAME (web, amazon:
// imaging/profile_check.h), prints its report and fails the script when the
// package breaks a rule.
//
// Words are separated by blanks; a word holding blanks is written in double
// quotes ("Gyra Found"), where \" stands for a quote and \\ for a backslash. A
// "#" that starts a word outside quotes starts a comment running to the end of
// the line. FIELD is WINDOW.CONTROL, a control array's member with its row in
// parentheses (Form1.Text4(3)).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva::app::script {

enum class Action {
    Set,
    Click,
    Press,
    Release,
    Select,
    Answer,
    Input,
    Wait,
    Expect,
    Print,
    Screenshot,
    Sleep,
    Close,
    Drag,
    Move,
    Export,
    ShowRun,
    Preset,
    CheckProfile
};

// A control named in a script.
struct FieldRef {
    std::string window;   // "Form1"
    std::string control;  // "Text4(3)", the control's object name
    std::string Text() const { return window + "." + control; }
    bool operator==(const FieldRef&) const = default;
};

enum class MouseButton { Left = 1, Right = 2 };  // as the windows' handlers number them
enum class Reply { Yes, No, OK, Cancel };

// One action of a script. Only the members its action uses are set.
struct Step {
    int line = 0;  // 1-based line of the script
    Action action = Action::Sleep;
    FieldRef field;      // set, click, press, release, select, wait, expect, print
    std::string window;  // screenshot, close, move; show-run: the record file
    std::string
        value;  // set, select, wait, expect: the value; input: the text; screenshot: the file
    MouseButton button = MouseButton::Left;  // press, release
    Reply reply = Reply::OK;                 // answer
    double seconds = 0;                      // wait, sleep
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // drag: from and to, in twips
    int x = 0, y = 0;                        // move: twips from the window's top left
    std::vector<std::pair<std::string, std::string>> options;  // export, preset: KEY=VALUE words
    bool operator==(const Step&) const = default;
};

// The longest wait or sleep a script may ask for, in seconds.
inline constexpr double kMaxSeconds = 86400;

struct ParseError {
    int line = 0;         // 0 when the script could not be read at all
    std::string message;  // without the line number
    // "line N: message", or the message alone for an unreadable script.
    std::string Text() const;
};

// Splits one line into words; nothing for a blank or comment line. Fails on an
// unterminated quote.
std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string* error);

// "Form1.Text4(3)" into its window and control; nothing when it is not such a name.
std::optional<FieldRef> ParseFieldRef(std::string_view text);

// Parses a whole script. On the first bad line returns nothing and fills `error`.
std::optional<std::vector<Step>> ParseScript(std::string_view text, ParseError* error);

// Reads and parses a script file.
std::optional<std::vector<Step>> LoadScript(const std::string& path, ParseError* error);

// A step written back as a script line, values quoted where they need it.
std::string StepText(const Step& step);
// A word as a script writes it: quoted when empty or holding blanks, quotes,
// backslashes or a leading "#".
std::string QuoteWord(std::string_view word);

// Seconds as a script writes them ("0.5", "120").
std::string SecondsText(double seconds);

const char* ActionName(Action action);
const char* ReplyName(Reply reply);

}  // namespace korva::app::script
