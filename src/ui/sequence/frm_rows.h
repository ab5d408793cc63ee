#pragma once

// "Rows": the rows of a turn shot at several camera heights. Each line holds
// a row's shot count, a note ("camera at 30°") and what comes before the row
// is shot: nothing, a prompt the operator answers here with "Continue" (or
// "Stop", which ends the run), or the controller commands that tilt the
// camera. With "Shoot in Rows" checked, START shoots row 1, turns the table
// back to its start, and goes on with row 2 once its prompt is answered or
// its tilt is done, and so on (ui/sequence/row_run.cpp). The lines are the
// table's rows up to the first empty one; they are checked, each on its own,
// before anything moves. The rows are saved with the main window's settings
// slot, after its thirty lines.

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "turntable/turn_rows.h"
#include "ui/widgets/fields.h"

namespace korva::ui {

class Windows;

class frmRows : public QWidget {
    Q_OBJECT
  public:
    explicit frmRows(Windows& app);
    ~frmRows() override;

    static constexpr int kLines = turntable::kMostTurnRows;
    // The entries of a line's "Before it" list, in list order.
    static const std::array<const char*, 3> kLeads;

    CheckField Check1;                         // "Shoot in Rows"
    std::array<LabelField*, kLines> Label1{};  // "Row 1" ...
    std::array<TextField*, kLines> Text1{};    // shots
    std::array<TextField*, kLines> Text2{};    // note
    std::array<ListField*, kLines> Combo1{};   // "Nothing", "Prompt", "Tilt"
    std::array<TextField*, kLines> Text3{};    // the prompt, or the tilt commands ("a;b")
    ButtonField Command1;                      // "Check Rows"
    TextBox Text4;         // what the rows come to, or why they cannot be shot, a line a bad row
    LabelField Label2;     // the prompt a row waits on ("" when none waits)
    ButtonField Command2;  // "Continue"
    ButtonField Command3;  // "Stop"

    // The table's rows: its lines up to the first empty one. A filled line
    // after an empty one is refused too, with the rows' own refusals
    // (TurnRowsRefusals against the main window's largest shot count).
    std::vector<turntable::TurnRow> Rows(std::vector<std::string>* refusals = nullptr) const;
    // Fills the table with `rows` (the lines after them emptied).
    void SetRows(const std::vector<turntable::TurnRow>& rows);
    bool UseRows() const { return Check1.Value() == 1; }

    // "Check Rows": says what the rows come to, or lists why they cannot be shot.
    void Command1_Click();
    // "Continue" and "Stop" at a row's prompt: the row is shot, or the run ends.
    void Command2_Click();
    void Command3_Click();

    // A row's prompt waits for the operator: shown here, with "Continue" and
    // "Stop" enabled, and the window brought up.
    void ShowPrompt(const std::string& text);
    // No prompt waits any more.
    void ClearPrompt();

    // The values the settings file keeps after its thirty lines: whether rows
    // are used, how many lines follow, one line per row (TurnRowLine).
    std::vector<std::string> SettingsValues() const;
    // The number of the values above that are written as numbers (the first two).
    static constexpr int kNumberValues = 2;
    // Why the table cannot be saved (a part a settings line cannot hold), or empty.
    std::string SaveRefusal() const;
    // Takes the rows back from the values after a settings file's thirty
    // lines. None at all (a file of an older version): no rows, not used.
    // Rows that do not read back whole change nothing: false, with why in
    // `error` ("line 34: ...", counted in the file from `firstLine`).
    bool TakeSettingsValues(const std::vector<std::string>& values, int firstLine,
                            std::string* error);

  private:
    bool lineEmpty(int line) const;
    turntable::TurnRow lineRow(int line) const;
    void leadChosen(int line);
    Windows& windows_;
    bool filling_ = false;
};

}  // namespace korva::ui
