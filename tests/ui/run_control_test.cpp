// Run control: the status words typed before "START", the test-shot folder
// checks, a folder deleted since it was chosen, the storage check with and
// without the wire release, and the small "Mini Control" window.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/temp_dir.h"
#include "ui/main/form2.h"
#include "ui/main/form3.h"
#include "ui/sequence/form1.h"
#include "ui/working_folder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRunStarted = "Select Number of Shots";  // the runner's first refusal
constexpr const char* kChooseStorage = "Choose Auto Save and/or CF Card to save your images";

// The code is what the answer to the word "Form1" is checked against, and the folder is what
// "Path" puts into Text7; tests below compare with these values.
app::AppSettings Installation() {
    app::AppSettings s;
    s.setupAccessCode = "north-7";
    s.suppliedFilesFolder = "/opt/korva/share/korva-imaging";
    return s;
}

// A program without devices: a run that starts refuses at once because no
// shot count is chosen, which shows that "Start Sequence" was reached.
class RunControlTest : public ::testing::Test {
  protected:
    RunControlTest() {
        for (const char* sub : {"images", "tests", "elsewhere"})
            fs::create_directory(folder.path() / sub);
    }
    std::string sub(const char* name) const { return (folder.path() / name).string(); }
    std::vector<std::string> inputPrompts() const {
        std::vector<std::string> prompts;
        for (const core::ShownBox& b : dialogs.shown())
            if (b.kind == core::ShownBox::Input) prompts.push_back(b.text);
        return prompts;
    }

    // The order counts: app is built from dialogs and clock, and f from app, so each must follow
    // what it uses. Destruction runs backwards, with workingFolder going last, after the temp
    // folder.
    WorkingFolderGuard workingFolder;
    TempDir folder;
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app{dialogs, clock, Installation()};
    ui::Form2& f = app.form2();
};

class StatusWordLookalikeTest : public RunControlTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(StatusWordLookalikeTest, StartsANormalRun) {
    const std::string program = f.Text7.Text();
    f.Text2.SetText(GetParam());
    // Auto Save is on, or the storage check would refuse with kChooseStorage before the runner is
    // reached.
    f.Check3.SetValue(1);
    f.Command4.Click();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kRunStarted});
    // The checks rule the words out one by one: no input box means neither Form1 nor Reset acted,
    // an unchanged Text7 rules out Path, and a hidden Check9 rules out Raw+.
    EXPECT_TRUE(inputPrompts().empty());
    // The run refused itself before its first shot: the run state is idle again.
    EXPECT_EQ(f.Text21.Text(), "Done");
    // Raw+ and Path empty this field when they act; text that is no command stays.
    EXPECT_EQ(f.Text2.Text(), GetParam());
    EXPECT_EQ(f.Text7.Text(), program);
    EXPECT_TRUE(f.Check9.isHidden());
    EXPECT_FALSE(app.form1().isVisible());
}

// The words match exactly, with case and blanks counting: "Raw+ " is one blank away from the real
// word and must start a run.
INSTANTIATE_TEST_SUITE_P(OtherCaseOrBlanks, StatusWordLookalikeTest,
                         ::testing::Values("form1", "FORM1", " Form1", "Form1 ", "reset", "RESET",
                                           " Reset", "raw+", "RAW+", "Raw+ ", "path", "PATH",
                                           "Path "));

TEST_F(RunControlTest, Form1WordOpensSequenceSetupOnlyWithTheInstallationsCode) {
    f.Text2.SetText("Form1");
    // "NORTH-7" differs from the code in case alone, and an empty answer counts as a wrong code,
    // apart from the cancel tried below.
    for (const char* wrong : {"kiv47", "NORTH-7", ""}) {
        dialogs.queueInput(wrong);
        f.Command4.Click();
        EXPECT_FALSE(app.form1().isVisible()) << wrong;
    }
    dialogs.queueInputCancel();
    f.Command4.Click();
    EXPECT_FALSE(app.form1().isVisible());
    // Neither a wrong code nor a cancel brings a message. kRunStarted would be listed here too, so
    // no run began either.
    EXPECT_TRUE(dialogs.messages().empty());

    dialogs.queueInput("north-7");
    f.Command4.Click();
    EXPECT_TRUE(app.form1().isVisible());
    EXPECT_EQ(f.Text2.Text(), "Form1");
    EXPECT_EQ(f.Text21.Text(), "Done");
    // The prompt shows neither the code nor a hint of it, nor the typing.
    for (const core::ShownBox& b : dialogs.shown()) {
        // The list was not cleared, so it holds five boxes: three wrong codes, the cancel and the
        // right code.
        EXPECT_EQ(b.text, "Enter Password");
        EXPECT_EQ(b.title, "Sequence Setup");
        EXPECT_TRUE(b.hidden);
    }
    app.form1().hide();
}

TEST_F(RunControlTest, MaintenanceWordsActAndStartNoRun) {
    f.Text2.SetText("Raw+");
    f.Command4.Click();
    // The list type is spelled out because the pointers are of different classes. isHidden asks
    // about the widget's own state; isVisible would be false for each while the main window is not
    // shown.
    for (QWidget* w : std::initializer_list<QWidget*>{&f.Check9, &f.Check29, &f.Check28, &f.Label1,
                                                      &f.Combo9, &f.Check22})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(f.Text2.Text(), "");

    f.Text2.SetText("Path");
    f.Command4.Click();
    EXPECT_EQ(f.Text7.Text(), "/opt/korva/share/korva-imaging");
    EXPECT_EQ(f.Text2.Text(), "");

    f.Text2.SetText("Reset");
    // The answer is queued before the click, since the box opens and is answered within it.
    dialogs.queueInputCancel();
    f.Command4.Click();
    ASSERT_EQ(inputPrompts().size(), 1u);
    // rfind from position 0 tests for a beginning, so the rest of the prompt may change freely.
    EXPECT_EQ(inputPrompts()[0].rfind("This will reset the stepper control board", 0), 0u);

    EXPECT_EQ(f.Text21.Text(), "Done");
    for (const std::string& m : dialogs.messages()) EXPECT_NE(m, kRunStarted);
}

TEST_F(RunControlTest, TestShotsToKeepNeedATestFolder) {
    const std::string shown = f.Dir1.Path();
    f.Check18.SetValue(1);
    f.Command13.Click();
    // The press switches Check7 on, and it stays on after the refusal.
    EXPECT_EQ(f.Check7.Value(), 1);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"Use Root/Drive/Folder Button to Select Test Folder"});
    EXPECT_EQ(f.Dir1.Path(), shown);
}

TEST_F(RunControlTest, FirstTestShotOfASeriesAsksOnceWhereItGoes) {
    f.Check3.SetValue(1);
    f.Check18.SetValue(1);
    f.Text30.SetText(sub("tests"));
    const std::string shown = f.Dir1.Path();
    const std::string question = "Test Images will be stored in " + sub("tests");

    // After Cancel no run follows and the list keeps its folder; the OK below brings both the run
    // and the move.
    dialogs.queue(core::MsgResult::Cancel);
    f.Command13.Click();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{question});
    EXPECT_EQ(dialogs.shown().back().buttons, core::MsgButtons::OKCancel);
    EXPECT_EQ(f.Dir1.Path(), shown);

    dialogs.clear();
    dialogs.queue(core::MsgResult::OK);
    f.Command13.Click();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{question, kRunStarted}));
    EXPECT_EQ(f.Dir1.Path(), sub("tests"));
    EXPECT_EQ(f.File1.Path(), sub("tests"));
    EXPECT_EQ(f.Text21.Text(), "Done");  // a test shot is no run of its own

    // Later shots of the series go without the question.
    dialogs.clear();
    // With "2" in Text28 this is a later shot of the series, so the question is skipped.
    f.Text28.SetText("2");
    f.Command13.Click();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kRunStarted});
}

TEST_F(RunControlTest, WireReleaseStartsWithoutStorageButTheSmallWindowRefuses) {
    // Two different folders, so that a move of the list to the image folder would show.
    f.Dir1.SetPath(sub("elsewhere"));
    f.Text4.SetText(sub("images"));
    f.Check8.SetValue(1);
    f.Check3.SetValue(0);
    f.Check4.SetValue(0);
    f.ProgressBar1.SetValue(40);
    f.ProgressBar2.SetValue(7);

    f.Command4.Click();
    EXPECT_EQ(f.Dir1.Path(), sub("elsewhere"));  // the folder list is not moved
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kRunStarted});
    // With the wire release Text21 still reads "Start" after the runner's refusal, where the other
    // runs in these tests return to "Done".
    EXPECT_EQ(f.Text21.Text(), "Start");
    EXPECT_EQ(f.ProgressBar1.Value(), 0);
    EXPECT_EQ(f.ProgressBar2.Value(), 0);

    dialogs.clear();
    // Put back by hand, so that "Done" further down shows the small window did not leave it at
    // "Start".
    f.Text21.SetText("Done");
    f.Text5.SetText("Vase");
    ui::Form3& small = app.form3();
    small.Text1.SetText("Bowl");
    // Check8 is still on, but this button wants a storage choice all the same. It refuses before
    // it copies the name, so Text5 keeps "Vase" and does not become "Bowl".
    small.Command1.Click();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kChooseStorage});
    EXPECT_EQ(f.Text21.Text(), "Done");
    EXPECT_EQ(f.Text5.Text(), "Vase");
}

TEST_F(RunControlTest, WithoutWireReleaseTheFolderMovesBeforeTheStorageCheckRefuses) {
    f.Dir1.SetPath(sub("elsewhere"));
    f.Text4.SetText(sub("images"));
    f.Command4.Click();
    // The list has already moved when the refusal comes, and it is not put back.
    EXPECT_EQ(f.Dir1.Path(), sub("images"));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kChooseStorage});
    EXPECT_EQ(f.Text21.Text(), "Done");
}

// A folder chosen earlier and deleted since: a run whose pictures would go
// there is refused before it starts, and the folder list stays; pictures that
// go elsewhere (the memory card, the program folder) still start.
struct MissingFolderCase {
    const char* name;
    bool testShot;
    int keepTests;  // Check18
    int autoSave;   // Check3
    int card;       // Check4
    bool refused;
};

void PrintTo(const MissingFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingFolderTest : public RunControlTest,
                          public ::testing::WithParamInterface<MissingFolderCase> {};

TEST_P(MissingFolderTest, RefusesOnlyWhenThePicturesWouldGoThere) {
    const MissingFolderCase& c = GetParam();
    // The folder exists while the fields are given its name and is removed afterwards, as if
    // deleted between choosing and starting.
    const std::string gone = sub("gone");
    fs::create_directory(gone);
    f.Dir1.SetPath(sub("elsewhere"));
    f.Text4.SetText(gone);
    // The image and the test folder both name the missing one, so the boxes and the button decide
    // whether it matters.
    f.Text30.SetText(gone);
    f.Text28.SetText("2");  // no question before the shot
    fs::remove(gone);
    f.Check18.SetValue(c.keepTests);
    f.Check3.SetValue(c.autoSave);
    f.Check4.SetValue(c.card);

    (c.testShot ? f.Command13 : f.Command4).Click();

    // keepTests alone can pick the wording because the table sets it to 1 only for a test shot.
    const std::string refusal = c.keepTests
                                    ? "Test Folder " + gone +
                                          " not found.\nUse Root/Drive/Folder Button to "
                                          "Select Test Folder"
                                    : "Image Folder " + gone + " not found.\nSelect Image Folder";
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{c.refused ? refusal : std::string(kRunStarted)});
    // Refused here, or by the runner's first check: either way the run state is idle.
    EXPECT_EQ(f.Text21.Text(), "Done");
    EXPECT_EQ(f.Dir1.Path(), sub("elsewhere"));
    EXPECT_FALSE(fs::exists(gone));
}

// Auto Save decides a normal run: with the card as well it is still refused, with the card alone
// it starts. A test shot that is not kept starts even with Auto Save on, since its picture goes to
// the program folder.
INSTANTIATE_TEST_SUITE_P(
    Folders, MissingFolderTest,
    ::testing::Values(MissingFolderCase{"RunSavedToTheComputer", false, 0, 1, 0, true},
                      MissingFolderCase{"RunSavedToBoth", false, 0, 1, 1, true},
                      MissingFolderCase{"RunOnTheCardOnly", false, 0, 0, 1, false},
                      MissingFolderCase{"TestShotsKept", true, 1, 1, 0, true},
                      MissingFolderCase{"TestShotsNotKept", true, 0, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunControlTest, MiniControlAndRestoreSwapTheWindowsAndCarryTheFileName) {
    // The main window is really shown here, as the swap is checked with isVisible.
    f.show();
    f.Text5.SetText("Vase");
    f.Command7.Click();
    ui::Form3& small = app.form3();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(small.isVisible());
    EXPECT_EQ(small.windowTitle().toStdString(), "KORVA-IMAGING");
    EXPECT_EQ(small.Text1.Text(), "Vase");

    small.Text1.SetText("Bowl");
    small.Command2.Click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(small.isVisible());
    EXPECT_EQ(f.Text5.Text(), "Bowl");
    f.hide();
}

TEST_F(RunControlTest, SmallWindowStartCopiesTheNameAndStartsTheRun) {
    // The card satisfies the storage check, so Auto Save can stay off.
    f.Check4.SetValue(1);
    // Set beforehand to show that the start clears it.
    app.form1().Option1.SetValue(true);
    ui::Form3& small = app.form3();
    small.Text1.SetText("Bowl");
    small.Command1.Click();
    EXPECT_EQ(f.Text5.Text(), "Bowl");
    EXPECT_FALSE(app.form1().Option1.Value());
    // The runner ran, and its first check sent it back to idle.
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kRunStarted});
    EXPECT_EQ(f.Text21.Text(), "Done");
}

}  // namespace
}  // namespace korva
