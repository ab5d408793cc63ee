// The Rows window: its rows saved with the main window's settings slot after
// the thirty lines and read back whole (or not at all), an older file of
// thirty lines read as a turn without rows, and the window's own layout.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <filesystem>

#include "core/settings_format.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "ui/main_window_fixture.h"
#include "ui/sequence/frm_rows.h"
#include "ui/windows.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using test::FirstLines;
using test::ReadBytes;
using test::WriteBytes;

// The lines of a settings file after its first `n`.
std::string LinesAfter(const std::string& bytes, int n) {
    // FirstLines gives back the start of the same bytes, line ends included, so its length is the
    // offset where line n + 1 begins.
    return bytes.substr(FirstLines(bytes, n).size());
}

// Rows picked for what is awkward to store: a degree sign, quotes inside a quoted line, an empty
// note, a semicolon. None holds "|", which would stop the save.
const std::vector<turntable::TurnRow> kRows{
    {"12", "camera at 0°", turntable::RowLead::Nothing, ""},
    {"12", "camera at 30° \"high\"", turntable::RowLead::Prompt,
     "Set the camera for row 2: camera at 30°, then press Continue"},
    {"8", "", turntable::RowLead::Tilt, "30A;1G"}};

class RowsWindowTest : public MainWindowTest {
  protected:
    // Text7 names the folder the settings file is written to and read from.
    RowsWindowTest() { f.Text7.SetText(folder.path().string()); }
    fs::path file() const { return folder.path() / "Settings.txt"; }
    TempDir folder;
    ui::frmRows& rows = app.rowsWindow();
};

TEST_F(RowsWindowTest, RowsAreSavedAfterTheThirtyLinesAndReadBackWhole) {
    rows.SetRows(kRows);
    rows.Check1.SetValue(1);
    f.Combo2.SetText("24");
    f.SaveSettings();
    const std::string bytes = ReadBytes(file());
    EXPECT_EQ(LinesAfter(bytes, core::kSettingsLines),
              "1\r\n3\r\n\"12|camera at 0°|nothing|\"\r\n"
              "\"12|camera at 30° \"high\"|prompt|Set the camera for row 2: camera at 30°, then "
              "press Continue\"\r\n\"8||tilt|30A;1G\"\r\n");
    // The thirty lines are as a version without rows writes and reads them.
    const std::vector<std::string> lines = core::SettingsFileLines(bytes);
    // The file now has 35 lines (30 + 1 + 1 + 3), yet the reader of the plain fields must still
    // hand back 30.
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(core::SettingsLineValue(lines[1]), "24");

    rows.SetRows({{"4", "other", turntable::RowLead::Nothing, ""}});
    rows.Check1.SetValue(0);
    f.Combo2.SetText("36");
    f.GetSettings();
    EXPECT_EQ(rows.Rows(), kRows);
    EXPECT_EQ(rows.Check1.Value(), 1);
    EXPECT_EQ(f.Combo2.Text(), "24");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(RowsWindowTest, AFileOfThirtyLinesIsReadAsATurnWithoutRows) {
    f.Combo2.SetText("24");
    f.SaveSettings();
    WriteBytes(file(), FirstLines(ReadBytes(file()), core::kSettingsLines));
    // Filled beforehand to show that a missing tail empties the rows and clears the box, where a
    // damaged tail leaves both alone.
    rows.SetRows(kRows);
    rows.Check1.SetValue(1);
    f.Combo2.SetText("36");
    f.GetSettings();
    EXPECT_EQ(f.Combo2.Text(), "24");
    EXPECT_TRUE(rows.Rows().empty());
    EXPECT_EQ(rows.Check1.Value(), 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(RowsWindowTest, RowsThatDoNotReadBackWholeChangeNothingAndSayWhere) {
    const struct {
        const char* tail;
        const char* why;
    } cases[] = {
        {"2\r\n", "line 31: \"2\" is not 0 or 1"},
        {"1\r\n", "line 32: the number of rows is missing"},
        {"1\r\nmany\r\n", "line 32: \"many\" is not a number of rows (0 to 9)"},
        {"1\r\n3\r\n\"12|a|nothing|\"\r\n\"12|b|nothing|\"\r\n",
         "line 35: the file ends before row 3"},
        {"1\r\n2\r\n\"12|a|nothing|\"\r\n\"12|b|ask|x\"\r\n",
         "line 34: \"ask\" is not what comes before a row (nothing, prompt or tilt)"},
        {"0\r\n1\r\n\"12|a|nothing\"\r\n",
         "line 33: a row has four parts split by \"|\" (shots|note|lead|text), this line 3"},
    };
    f.Combo2.SetText("24");
    f.SaveSettings();
    const std::string thirty = FirstLines(ReadBytes(file()), core::kSettingsLines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        WriteBytes(file(), thirty + c.tail);
        rows.SetRows(kRows);
        rows.Check1.SetValue(1);
        f.Combo2.SetText("36");
        dialogs.clear();
        f.GetSettings();
        EXPECT_EQ(f.Combo2.Text(), "24");
        EXPECT_EQ(rows.Rows(), kRows);
        EXPECT_EQ(rows.Check1.Value(), 1);
        EXPECT_EQ(
            dialogs.messages(),
            std::vector<std::string>{"Rows not read from Settings.txt, they stay as they were:\n" +
                                     std::string(c.why)});
    }
}

TEST_F(RowsWindowTest, ARowASettingsLineCannotHoldIsNotSavedAndTheFileStays) {
    f.SaveSettings();
    const std::string before = ReadBytes(file());
    rows.SetRows({{"12", "high | low", turntable::RowLead::Nothing, ""}});
    // With this field changed, a save that just left out the bad row would alter the file; the
    // whole save has to be refused.
    f.Combo2.SetText("36");
    f.SaveSettings();
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{
                  "Settings not saved.\nRow 1 holds \"|\", which a settings file cannot hold"});
    EXPECT_EQ(ReadBytes(file()), before);
}

TEST_F(RowsWindowTest, ChoosingAPromptWritesTheUsualWordingAndKeepsTheOperatorsOwn) {
    rows.Text2[1]->SetText("camera at 30°");
    // Index 1 is row 2, the number that appears in the wording. The note is set first so that it
    // is there when the lead changes.
    rows.Combo1[1]->SetText("Prompt");
    EXPECT_EQ(rows.Text3[1]->Text(),
              "Set the camera for row 2: camera at 30°, then press Continue");
    rows.Text3[2]->SetText("Raise the camera");
    rows.Combo1[2]->SetText("Prompt");
    EXPECT_EQ(rows.Text3[2]->Text(), "Raise the camera");
}

TEST_F(RowsWindowTest, FieldsLieInsideTheWindowApartAndCaptionsFit) {
    rows.ShowPrompt("Set the camera for row 2: camera at 30°, then press Continue");
    std::vector<QWidget*> fields;
    // findChildren also returns nested widgets, whose geometry is relative to their own parent;
    // direct children share coordinates with rows.rect(). isVisibleTo works for a window that is
    // not on screen.
    for (QWidget* w : rows.findChildren<QWidget*>())
        if (w->parentWidget() == &rows && w->isVisibleTo(&rows)) fields.push_back(w);
    ASSERT_GT(fields.size(), 45u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QRect a = fields[i]->geometry();
        EXPECT_TRUE(rows.rect().contains(a)) << fields[i]->objectName().toStdString();
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            EXPECT_FALSE(a.intersects(fields[j]->geometry()))
                << fields[i]->objectName().toStdString() << " "
                << fields[j]->objectName().toStdString();
    }
    for (QAbstractButton* b : rows.findChildren<QAbstractButton*>()) {
        const int text = QFontMetrics(b->font()).horizontalAdvance(b->text());
        // The button needs 24 pixels beyond its caption: text 60 wide asks for a width of at least
        // 84.
        EXPECT_LE(text + 24, b->width()) << b->objectName().toStdString();
    }
    rows.ClearPrompt();
}

}  // namespace
}  // namespace korva
