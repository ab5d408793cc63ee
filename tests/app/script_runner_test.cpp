// The script runner on the real windows: steps that fail stop the script with
// the line and a clear message, set and click run the controls' reactions,
// and boxes are answered from the script.

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <sstream>

#include "app/app.h"
#include "app/script_runner.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/temp_dir.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"

namespace korva::app::script {
namespace {

// The members are built in this order and destroyed in reverse, so dialogs and clock exist before
// app, which is given both, and outlive it. GoogleTest makes a new fixture for each test, so every
// script starts from the windows' initial values.
class ScriptRunnerTest : public ::testing::Test {
  protected:
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    App app{dialogs, clock};
    ui::Form2& f = app.form2();
    std::ostringstream out;

    // Parses and runs a script as one call. The Runner is new each time, but app, dialogs and out
    // are the fixture's, so a second call in the same test sees the field values and the output
    // left by the first.
    Outcome run(const std::string& text) {
        ParseError error;
        const auto steps = ParseScript(text, &error);
        // A script that does not parse is a mistake in the test itself, so it is recorded as a
        // failure here and also returned as a failed Outcome, which keeps the caller from going on
        // with an empty list of steps.
        if (!steps) {
            ADD_FAILURE() << error.Text();
            return {false, error.line, error.message};
        }
        Runner runner(app, dialogs, out);
        return runner.Run(*steps);
    }
};

// A script that parses but fails while running, the line of the step that must stop it, and the
// message without its "line N: " prefix.
struct FailureCase {
    const char* what;
    const char* script;
    int line;
    const char* message;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

// "{windows}" stands for the names of all windows, as the runner lists them.
std::string withWindowNames(std::string message) {
    // Joins the names with ", " and puts them in place of the first marker, whose length is the 9
    // below. The list is read from App, so a new window does not break the expected messages; a
    // message without the marker comes back unchanged.
    std::string names;
    for (const std::string& n : App::windowNames()) names += (names.empty() ? "" : ", ") + n;
    if (const size_t at = message.find("{windows}"); at != std::string::npos)
        message.replace(at, 9, names);
    return message;
}

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the one from ScriptRunnerTest.
class ScriptFailureTest : public ScriptRunnerTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ScriptFailureTest, StopsAtTheLineWithAClearMessage) {
    const FailureCase& c = GetParam();
    // Every script ends with a step that must not run once an earlier one failed.
    const Outcome o = run(std::string(c.script) + "\nset Form2.Text5 reached\n");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.Text(), "line " + std::to_string(c.line) + ": " + withWindowNames(c.message));
    // Looks at the window itself and not only at the Outcome: a runner that reported the error but
    // carried on would have put "reached" into the field.
    EXPECT_NE(f.Text5.Text(), "reached");
}

// Several cases rest on the initial state of the windows: Form2.Text21 holds "Done" and
// Form2.Combo7 is disabled. A change to those defaults shows up here first.
// WaitOnUnknownFieldFailsAtOnce allows 3600 seconds, so a runner that looked up the field only as
// part of the waiting would hold the test for an hour.
const FailureCase kFailures[] = {
    {"FailingExpect", "# state at start\nexpect Form2.Text21 Start", 2,
     "Form2.Text21 holds \"Done\", expected \"Start\""},
    {"UnknownField", "print Form2.Text21\nset Form2.Text99 1", 2, "Form2 has no field \"Text99\""},
    {"UnknownArrayMember", "print Form1.Text4(18)", 1, "Form1 has no field \"Text4(18)\""},
    {"UnknownWindow", "click frmNothing.Command1", 1,
     "no window named \"frmNothing\" (windows: {windows})"},
    {"WaitTimesOut", "sleep 0\nwait Form2.Text21 Start 0.2", 2,
     "Form2.Text21 did not become \"Start\" within 0.2 s (it holds \"Done\")"},
    {"WaitOnUnknownFieldFailsAtOnce", "wait Form2.Nothing 1 3600", 1,
     "Form2 has no field \"Nothing\""},
    {"CheckBoxTakesZeroOrOne", "set Form2.Check11 2", 1, "Form2.Check11 is a check box: 0 or 1"},
    {"OptionTakesTrueOrFalse", "set Form2.Option2 yes", 1,
     "Form2.Option2 is an option button: True or False"},
    {"ScrollOutOfRange", "set Form2.VScroll1 99", 1,
     "Form2.VScroll1 takes a whole number from 1 to 17"},
    {"FixedListItem", "set Form2.Combo5 Gyra-Z", 1,
     "Form2.Combo5 is a fixed list without the item \"Gyra-Z\""},
    {"SelectMissingItem", "select Form2.Combo4 fast", 1, "Form2.Combo4 has no item \"fast\""},
    {"FolderListNeedsAFolder", "set Form2.Dir1 /no/such/folder", 1,
     "Form2.Dir1 is a folder list and \"/no/such/folder\" is not a folder"},
    {"DisabledField", "set Form2.Combo7 1", 1, "Form2.Combo7 is disabled"},
    {"ClickATextField", "click Form2.Text6", 1,
     "Form2.Text6 is not a button, check box or option button"},
    {"PressACheckBox", "press Form2.Check1 left", 1, "Form2.Check1 is not a command button"},
    {"PrintAFrame", "print Form2.Frame3", 1, "Form2.Frame3 holds no value"},
    {"ScreenshotUnknownWindow", "screenshot frmNothing x.png", 1,
     "no window named \"frmNothing\" (windows: {windows})"},
    {"DragOverUnknownWindow", "drag frmNothing 1 2 3 4", 1,
     "no window named \"frmNothing\" (windows: {windows})"},
};
INSTANTIATE_TEST_SUITE_P(Steps, ScriptFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ScriptRunnerTest, DragPressesMovesAndReleasesOverTheWindow) {
    // 300 × 200 on the 4005 × 2670 twips preview at 4440, 3240.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    f.Image1.SetPicture(picture);
    // The drag covers half the preview each way: 6442 - 4440 = 2002 of 4005 twips, and 4575 - 3240
    // = 1335 of 2670. At 15 twips to a pixel it starts at 4440 / 15 = 296 and 3240 / 15 = 216 and
    // measures 133 by 89 pixels, which is the rectangle expected of Shape1. The expect step also
    // needs Check23 to be set by the drag.
    const Outcome o = run("drag Form2 4440 3240 6442 4575\nexpect Form2.Check23 1\n");
    EXPECT_TRUE(o.ok) << o.Text() << "\n" << out.str();
    EXPECT_EQ(f.Text37.Text(), "4440");
    EXPECT_EQ(f.Text33.Text(), "6442");
    EXPECT_EQ(f.Shape1.geometry(), QRect(296, 216, 133, 89));
}

TEST_F(ScriptRunnerTest, RefusedValueLeavesTheFieldAndItsReactionsAlone) {
    // Check1 is set first so that a reaction would be visible: accepting a 1 for Check11 clears
    // Check1, as the next test shows. Check1 still holding 1 means the refusal came before the
    // control was touched.
    f.Check1.SetValue(1);
    EXPECT_FALSE(run("set Form2.Check11 2").ok);
    EXPECT_EQ(f.Check11.Value(), 0);
    EXPECT_EQ(f.Check1.Value(), 1);
}

TEST_F(ScriptRunnerTest, SetAndClickRunTheCheckBoxReactions) {
    f.Check1.SetValue(1);
    // Check1 and Check11 exclude each other: setting Check11 clears Check1, and the click turns
    // Check1 on again and clears Check11. Check8 is set before Combo7 because Combo7 is disabled
    // at the start and set refuses a disabled field.
    const Outcome o =
        run("set Form2.Check11 1\n"
            "expect Form2.Check1 0\n"
            "click Form2.Check1\n"
            "expect Form2.Check1 1\n"
            "expect Form2.Check11 0\n"
            "set Form2.Check8 1\n"
            "set Form2.Combo7 2.5\n"
            "expect Form2.Combo7 2.5\n");
    EXPECT_TRUE(o.ok) << o.Text();
}

TEST_F(ScriptRunnerTest, PrintsOneLinePerActionAndTheValuesAsked) {
    const Outcome o =
        run("# a comment line prints nothing\n"
            "set Form2.Text5 \"Blue Vase\"\n"
            "print Form2.Text5\n"
            "select Form2.Combo5 Gyra-B\n"
            "print Form1.Text4(0)\n");
    ASSERT_TRUE(o.ok) << o.Text();
    // The number in brackets is the script line, so the output starts at 2 after the comment. An
    // action is echoed as its step text, while print shows the field and its value, in quotes even
    // when it is empty.
    EXPECT_EQ(out.str(),
              "[2] set Form2.Text5 \"Blue Vase\"\n"
              "[3] Form2.Text5 = \"Blue Vase\"\n"
              "[4] select Form2.Combo5 Gyra-B\n"
              "[5] Form1.Text4(0) = \"\"\n");
    EXPECT_EQ(f.Combo5.Text(), "Gyra-B");
}

TEST_F(ScriptRunnerTest, PressAndReleaseRunTheMouseHandlersWithTheButton) {
    std::vector<std::string> calls;
    // Replacing the handlers records the button number each one is given: 2 for right and 1 for
    // left. The last press has no release after it, so a runner that added a release by itself
    // would leave an extra entry.
    f.Command3.onMouseDown = [&](int b) { calls.push_back("down " + std::to_string(b)); };
    f.Command3.onMouseUp = [&](int b) { calls.push_back("up " + std::to_string(b)); };
    const Outcome o =
        run("press Form2.Command3 right\nrelease Form2.Command3 right\n"
            "press Form2.Command3 left\n");
    ASSERT_TRUE(o.ok) << o.Text();
    EXPECT_EQ(calls, (std::vector<std::string>{"down 2", "up 2", "down 1"}));
}

TEST_F(ScriptRunnerTest, AButtonWithoutAnActionFailsRatherThanDoingNothing) {
    // Clearing the handler leaves an enabled button that does nothing. The step has to fail, or a
    // script would carry on as if its click had taken effect. Press has a handler and a message of
    // its own, so it is cleared and checked separately.
    f.Command9.onClick = nullptr;
    EXPECT_EQ(run("click Form2.Command9").Text(), "line 1: Form2.Command9 has no click action");
    f.Command9.onMouseDown = nullptr;
    EXPECT_EQ(run("press Form2.Command9 left").Text(),
              "line 1: Form2.Command9 has no press action");
}

TEST_F(ScriptRunnerTest, ADisabledButtonIsNotClicked) {
    int clicks = 0;
    // The counter shows that the handler did not run at all; the message alone would not rule out
    // a click followed by an error.
    f.Command18.onClick = [&] { ++clicks; };
    f.Command18.setEnabled(false);
    EXPECT_EQ(run("click Form2.Command18").Text(), "line 1: Form2.Command18 is disabled");
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptRunnerTest, AHandlerThatThrowsEndsTheScriptWithItsLine) {
    f.Command9.onClick = [] { throw std::runtime_error("board gone"); };
    EXPECT_EQ(run("sleep 0\nclick Form2.Command9").Text(),
              "line 2: click Form2.Command9 failed: board gone");
}

// Boxes: a queued answer is taken by the next box that offers it; a box with
// none takes its default; every box is printed.
class ScriptBoxesTest : public ScriptRunnerTest {
  protected:
    // Gives two buttons handlers that open one box each and write the result into Text2, where a
    // script can check it with expect. This keeps the box tests apart from what the program's own
    // handlers do.
    void SetUp() override {
        // "Reset" asks for a reference; "Save Settings" asks Yes or No.
        f.Command9.onClick = [this] {
            const auto typed = app.dialogs().InputBox("Reference?", "Reset", "0000");
            // A cancelled input box returns an empty optional, which is not the same as an empty
            // text, so it is written out as "cancelled".
            f.Text2.SetText(typed ? *typed : "cancelled");
        };
        f.Command11.onClick = [this] {
            const core::MsgResult r =
                app.dialogs().MsgBox("Overwrite\nsettings?", core::MsgButtons::YesNo);
            f.Text2.SetText(core::ButtonName(r));
        };
    }
};

TEST_F(ScriptBoxesTest, QueuedAnswersAndInputsAreTakenInOrder) {
    // Each answer is queued before the click, because the box opens inside the click handler and
    // needs its answer at that moment. Cancel is queued with answer, not input, yet an input box
    // takes it.
    const Outcome o =
        run("input kiv47\n"
            "click Form2.Command9\n"
            "expect Form2.Text2 kiv47\n"
            "answer No\n"
            "click Form2.Command11\n"
            "expect Form2.Text2 No\n"
            "answer Cancel\n"
            "click Form2.Command9\n"
            "expect Form2.Text2 cancelled\n");
    ASSERT_TRUE(o.ok) << o.Text();
    const std::string t = out.str();
    EXPECT_NE(t.find("    input box \"Reference?\" -> \"kiv47\"\n"), std::string::npos) << t;
    // The line break in the box's text is printed as a backslash and an n, so each box stays on
    // one line of the output.
    EXPECT_NE(t.find("    message box \"Overwrite\\nsettings?\" -> No\n"), std::string::npos) << t;
    EXPECT_NE(t.find("    input box \"Reference?\" -> Cancel\n"), std::string::npos) << t;
}

TEST_F(ScriptBoxesTest, ABoxWithoutAnAnswerTakesItsDefaultAndIsPrinted) {
    // A question's default is the answer that changes nothing.
    const Outcome o =
        run("click Form2.Command11\n"
            "expect Form2.Text2 No\n"
            "click Form2.Command9\n"
            "expect Form2.Text2 0000\n");
    ASSERT_TRUE(o.ok) << o.Text();
    const std::string t = out.str();
    // The "(default)" mark tells a reader of the output that no answer from the script was used.
    // For an input box the default is the text it was opened with, here "0000".
    EXPECT_NE(t.find("    message box \"Overwrite\\nsettings?\" -> No (default)\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("    input box \"Reference?\" -> \"0000\" (default)\n"), std::string::npos)
        << t;
}

TEST_F(ScriptBoxesTest, ACodeTypedIntoABoxThatHidesItIsNotPrinted) {
    f.Command9.onClick = [this] {
        const auto typed = app.dialogs().InputBox("Code?", "Setup", "", core::InputEcho::Hidden);
        // The handler writes "open" or "shut" and not the code, so the expect step can check that
        // the right text arrived without the code appearing in its own echo.
        f.Text2.SetText(typed && *typed == "kiv47" ? "open" : "shut");
    };
    const Outcome o = run("input kiv47\nclick Form2.Command9\nexpect Form2.Text2 open\n");
    ASSERT_TRUE(o.ok) << o.Text();
    const std::string t = out.str();
    // The input step comes before the click that opens the box, so its echo must hide the text as
    // well. The last check searches the whole output, which covers any other line that might
    // repeat the code.
    EXPECT_NE(t.find("[1] input (hidden)\n"), std::string::npos) << t;
    EXPECT_NE(t.find("    input box \"Code?\" -> (hidden)\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("kiv47"), std::string::npos) << t;
}

TEST_F(ScriptBoxesTest, AnAnswerTheBoxDoesNotOfferWaitsAndIsReportedUnused) {
    // A Yes/No box cannot take "OK": it takes its default and the answer stays queued.
    const Outcome o =
        run("answer OK\n"
            "click Form2.Command11\n"
            "expect Form2.Text2 No\n");
    ASSERT_TRUE(o.ok) << o.Text();
    // The script still counts as a success: a leftover answer gives a note in the output, not a
    // failed step.
    EXPECT_NE(out.str().find("note: 1 queued answer(s) were not taken by any box"),
              std::string::npos)
        << out.str();
}

TEST_F(ScriptRunnerTest, AProgramBoxIsPrintedWithItsText) {
    // "Load Commands" with no file named reports it in a box.
    const Outcome o = run("click Form1.Command7\n");
    ASSERT_TRUE(o.ok) << o.Text();
    // The box also reaches the fixture's ScriptedDialogs, which must have recorded exactly one
    // message. No answer was queued, so a plain message box does not stop a script.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(out.str().find("    message box \"Motion command file not loaded."),
              std::string::npos)
        << out.str();
}

TEST_F(ScriptRunnerTest, WaitAndSleepRunTheEventLoop) {
    // Timers fire only while the event loop runs, so neither text changes if wait or sleep merely
    // blocks the thread. The wait ends soon after 150 ms, when Text6 must still hold 1; the
    // half-second sleep then carries the script past 300 ms, when it becomes 7. A wait that
    // noticed the change more than 150 ms late would fail the first expect.
    QTimer::singleShot(150, &f, [this] { f.Text21.SetText("Start"); });
    QTimer::singleShot(300, &f, [this] { f.Text6.SetText("7"); });
    const Outcome o =
        run("wait Form2.Text21 Start 10\n"
            "expect Form2.Text6 1\n"
            "sleep 0.5\n"
            "expect Form2.Text6 7\n");
    EXPECT_TRUE(o.ok) << o.Text();
}

TEST_F(ScriptRunnerTest, ScreenshotGrabsAWindowThatWasNeverShown) {
    TempDir dir;
    const std::string file = (dir.path() / "setup.png").string();
    // The path is quoted because a temporary folder may have blanks in its name.
    const Outcome o = run("screenshot Form1 \"" + file + "\"\n");
    ASSERT_TRUE(o.ok) << o.Text();
    const QImage picture(QString::fromStdString(file));
    ASSERT_FALSE(picture.isNull());
    // A window that was never shown must still be drawn at its full size, and taking the picture
    // must not leave it visible on the operator's screen.
    EXPECT_EQ(picture.size(), app.form1().size());
    EXPECT_FALSE(app.form1().isVisible());
}

TEST_F(ScriptRunnerTest, ScreenshotIntoAMissingFolderFails) {
    TempDir dir;
    const std::string file = (dir.path() / "no" / "setup.png").string();
    const Outcome o = run("screenshot Form2 \"" + file + "\"\n");
    EXPECT_FALSE(o.ok);
    // A search with rfind from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the wording after the file name open.
    EXPECT_EQ(o.message.rfind("cannot write \"" + file + "\"", 0), 0u) << o.message;
}

}  // namespace
}  // namespace korva::app::script
