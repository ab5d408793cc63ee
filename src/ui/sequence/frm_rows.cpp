/*
 * Builds the row table's window and moves its contents between three forms: the fields on screen,
 * TurnRow values, and the text values of a settings file. Reading starts from lineEmpty and
 * lineRow, which Rows and SettingsValues share; whole rows come back through SetRows, which
 * TakeSettingsValues calls once its input has parsed. Answers to a waiting prompt are handed on to
 * Form1, and ShowPrompt and ClearPrompt switch the two answer buttons.
 */
#include "ui/sequence/frm_rows.h"

#include <QLabel>
#include <algorithm>

#include "core/dialogs.h"
#include "core/settings_format.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/run_helpers.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

// The positions matter: leadOfEntry, entryOfLead, leadChosen and lineEmpty index this list by
// number, so a new order must be carried into all four.
const std::array<const char*, 3> frmRows::kLeads = {"Nothing", "Prompt", "Tilt"};

namespace {

void place(QWidget& w, int left, int top, int width, int height = 300) {
    w.setGeometry(TwipsRect(left, top, width, height));
}

// No member keeps the label; its parent owns it and deletes it with the window.
QLabel* heading(QWidget* parent, const char* text, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(TwipsRect(left, top, width, 255));
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

// Compares the text, not the list position; an entry that matches neither "Prompt" nor "Tilt"
// counts as Nothing.
turntable::RowLead leadOfEntry(const std::string& entry) {
    if (entry == frmRows::kLeads[1]) return turntable::RowLead::Prompt;
    if (entry == frmRows::kLeads[2]) return turntable::RowLead::Tilt;
    return turntable::RowLead::Nothing;
}

const char* entryOfLead(turntable::RowLead lead) {
    return frmRows::kLeads[lead == turntable::RowLead::Prompt ? 1
                           : lead == turntable::RowLead::Tilt ? 2
                                                              : 0];
}

// The line break goes in front of each line once there is text, so the result has none at its end:
// "a" and "b" give "a\nb".
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

}  // namespace

frmRows::frmRows(Windows& app)
    : QWidget(nullptr),
      Check1(this, "Check1", "Shoot in Rows"),
      Command1(this, "Command1", "Check Rows"),
      Text4(this, "Text4"),
      Label2(this, "Label2"),
      Command2(this, "Command2", "Continue"),
      Command3(this, "Command3", "Stop"),
      windows_(app) {
    setObjectName("frmRows");
    setWindowTitle("Rows");
    constexpr int kWidth = 11160;
    // Columns left to right, in twips.
    constexpr int kLabelX = 120, kShotsX = 840, kNoteX = 1560, kLeadX = 4200, kTextX = 5520;
    // Each column starts 60 twips after the one before it ends (shots: 840 + 660 + 60 = 1560, the
    // note), so a start and the width given in the loop change together. The last column takes
    // what is left up to the 120 margin.
    constexpr int kTextW = kWidth - 120 - kTextX;
    constexpr int kTop = 780, kRowH = 360;
    place(Check1, kLabelX, 120, 2400);
    heading(this, "Shots", kShotsX, 480, 660);
    heading(this, "Note", kNoteX, 480, 2580);
    heading(this, "Before it", kLeadX, 480, 1260);
    heading(this, "Prompt, or the tilt commands (a;b)", kTextX, 480, kTextW);
    for (int i = 0; i < kLines; ++i) {
        const int y = kTop + i * kRowH;
        Label1[i] = new LabelField(this, Name("Label1", i).c_str(), "Row " + std::to_string(i + 1));
        place(*Label1[i], kLabelX, y, 660);
        Text1[i] = new TextField(this, Name("Text1", i).c_str());
        place(*Text1[i], kShotsX, y, 660);
        Text2[i] = new TextField(this, Name("Text2", i).c_str());
        place(*Text2[i], kNoteX, y, 2580);
        Combo1[i] = new ListField(this, Name("Combo1", i).c_str(), {kLeads.begin(), kLeads.end()},
                                  kLeads[0], false);
        place(*Combo1[i], kLeadX, y, 1260);
        Text3[i] = new TextField(this, Name("Text3", i).c_str());
        place(*Text3[i], kTextX, y, kTextW);
        // Connected only after the line's fields exist, because leadChosen reads them; `i` is
        // captured by value so that each list keeps its own line.
        connect(Combo1[i], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, i] { leadChosen(i); });
    }
    // The check's result, a line a bad row (scrolled when there are many),
    // then the prompt a row waits on with its two buttons.
    constexpr int kCheckY = kTop + kLines * kRowH + 60, kCheckH = 1080;
    place(Command1, kLabelX, kCheckY, 1440, 360);
    place(Text4, kNoteX + 120, kCheckY, kWidth - 120 - (kNoteX + 120), kCheckH);
    Text4.SetLocked(true);
    Text4.setFocusPolicy(Qt::NoFocus);
    // Two buttons of 1260 with 60 between them end at the right margin: Command2 runs from 8460 to
    // 9720, Command3 from 9780 to 11040.
    constexpr int kPromptY = kCheckY + kCheckH + 120, kButtonsX = kWidth - 120 - 2 * 1260 - 60;
    Label2.setWordWrap(true);
    Label2.setFrameShape(QFrame::StyledPanel);
    place(Label2, kLabelX, kPromptY, kButtonsX - 120 - kLabelX, 720);
    place(Command2, kButtonsX, kPromptY, 1260, 360);
    place(Command3, kWidth - 120 - 1260, kPromptY, 1260, 360);
    setFixedSize(Px(kWidth), Px(kPromptY + 720 + 120));
    for (ButtonField* b : {&Command2, &Command3}) b->setEnabled(false);

    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
}

frmRows::~frmRows() = default;

// Runs on every change of the list's index, also one made by code. While SetRows fills the table
// filling_ holds it back, so a loaded prompt row with an empty text stays empty.
void frmRows::leadChosen(int line) {
    // A prompt chosen for a line without one gets the usual wording, which
    // the operator may change.
    if (filling_ || Combo1[line]->Text() != kLeads[1] || !Text3[line]->Text().empty()) return;
    Text3[line]->SetText(turntable::DefaultRowPrompt(line + 1, Text2[line]->Text()));
}

// A line counts as filled as soon as one part differs from its blank state, even if only "Tilt"
// was chosen.
bool frmRows::lineEmpty(int line) const {
    return Text1[line]->Text().empty() && Text2[line]->Text().empty() &&
           Text3[line]->Text().empty() && Combo1[line]->Text() == kLeads[0];
}

turntable::TurnRow frmRows::lineRow(int line) const {
    return {Text1[line]->Text(), Text2[line]->Text(), leadOfEntry(Combo1[line]->Text()),
            Text3[line]->Text()};
}

std::vector<turntable::TurnRow> frmRows::Rows(std::vector<std::string>* refusals) const {
    std::vector<turntable::TurnRow> rows;
    int line = 0;
    for (; line < kLines && !lineEmpty(line); ++line) rows.push_back(lineRow(line));
    if (!refusals) return rows;
    *refusals = turntable::TurnRowsRefusals(rows, LargestShotCount(windows_.form2().Combo2));
    for (int later = line + 1; later < kLines; ++later)
        if (!lineEmpty(later))
            refusals->push_back("Row " + std::to_string(later + 1) + ": it follows the empty row " +
                                std::to_string(line + 1));
    return rows;
}

// Rewrites every line, so nothing of the earlier table remains; rows beyond kLines are dropped.
void frmRows::SetRows(const std::vector<turntable::TurnRow>& rows) {
    filling_ = true;
    for (int i = 0; i < kLines; ++i) {
        const turntable::TurnRow row = i < static_cast<int>(rows.size())
                                           ? rows[static_cast<std::size_t>(i)]
                                           : turntable::TurnRow{};
        Text1[i]->SetText(row.shots);
        Text2[i]->SetText(row.note);
        Combo1[i]->SetText(entryOfLead(row.lead));
        Text3[i]->SetText(row.text);
    }
    filling_ = false;
}

void frmRows::Command1_Click() {
    std::vector<std::string> refusals;
    const std::vector<turntable::TurnRow> rows = Rows(&refusals);
    if (!refusals.empty()) {
        Text4.SetText(joined(refusals));
        return;
    }
    // Reached only when no row was refused. Rows counted as 24 and 36 shots give "2 rows, 60
    // pictures".
    int shots = 0;
    for (const turntable::TurnRow& row : rows) shots += turntable::TurnRowShots(row);
    Text4.SetText(std::to_string(rows.size()) + (rows.size() == 1 ? " row, " : " rows, ") +
                  std::to_string(shots) + " pictures");
}

void frmRows::Command2_Click() {
    windows_.form1().RowContinue();
}

void frmRows::Command3_Click() {
    windows_.form1().RowStop();
}

void frmRows::ShowPrompt(const std::string& text) {
    Label2.SetCaption(text);
    // The buttons stay enabled until ClearPrompt; their click handlers here only call Form1.
    for (ButtonField* b : {&Command2, &Command3}) b->setEnabled(true);
    show();
    raise();
}

void frmRows::ClearPrompt() {
    Label2.SetCaption("");
    for (ButtonField* b : {&Command2, &Command3}) b->setEnabled(false);
}

std::vector<std::string> frmRows::SettingsValues() const {
    int filled = 0;
    for (int line = 0; line < kLines; ++line)
        if (!lineEmpty(line)) filled = line + 1;
    std::vector<std::string> values{std::to_string(Check1.Value()), std::to_string(filled)};
    for (int line = 0; line < filled; ++line)
        values.push_back(turntable::TurnRowLine(lineRow(line)));
    return values;
}

// Looks at every line, also those after an empty one, and reports the first bad part. Combo1 is
// left out because its text is only ever turned into a RowLead.
std::string frmRows::SaveRefusal() const {
    for (int line = 0; line < kLines; ++line) {
        for (const TextField* part : {Text1[line], Text2[line], Text3[line]}) {
            const std::string text = part->Text();
            const bool control = std::any_of(text.begin(), text.end(), [](char c) {
                // Without the cast, a signed char would make the UTF-8 bytes of "°" negative and
                // so pass for control characters.
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
            });
            if (control || text.find('|') != std::string::npos)
                return "Row " + std::to_string(line + 1) + " holds " +
                       (control ? std::string("a control character") : std::string("\"|\"")) +
                       ", which a settings file cannot hold";
        }
    }
    return {};
}

// Parses everything into locals first; the table and Check1 are touched only after the last
// possible failure.
bool frmRows::TakeSettingsValues(const std::vector<std::string>& values, int firstLine,
                                 std::string* error) {
    if (values.empty()) {
        // A file of a version without rows: a run of one turn, as it was saved.
        SetRows({});
        Check1.SetValue(0);
        return true;
    }
    const auto fail = [&](int at, const std::string& why) {
        if (error) *error = "line " + std::to_string(firstLine + at) + ": " + why;
        return false;
    };
    const std::optional<long> use = core::SettingsNumber(values[0]);
    if (!use || *use < 0 || *use > 1) return fail(0, "\"" + values[0] + "\" is not 0 or 1");
    if (values.size() < 2) return fail(1, "the number of rows is missing");
    const std::optional<long> count = core::SettingsNumber(values[1]);
    if (!count || *count < 0 || *count > kLines)
        return fail(1, "\"" + values[1] + "\" is not a number of rows (0 to " +
                           std::to_string(kLines) + ")");
    std::vector<turntable::TurnRow> rows;
    for (long i = 0; i < *count; ++i) {
        // Rows start at index 2, after the use flag and the count. A count of 3 with only four
        // values fails at index 4, before row 3.
        const std::size_t at = static_cast<std::size_t>(i) + 2;
        if (at >= values.size())
            return fail(static_cast<int>(at), "the file ends before row " + std::to_string(i + 1));
        std::string why;
        const std::optional<turntable::TurnRow> row = turntable::ParseTurnRowLine(values[at], &why);
        if (!row) return fail(static_cast<int>(at), why);
        rows.push_back(*row);
    }
    SetRows(rows);
    Check1.SetValue(static_cast<int>(*use));
    return true;
}

}  // namespace korva::ui
