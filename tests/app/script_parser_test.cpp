// Operator script lines: words and quotes, every action's arguments, and the
// errors that name the line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "app/script.h"
#include "support/temp_dir.h"

namespace korva::app::script {
namespace {

// Builds the start of an expected step; the helpers below fill in only the members their action
// uses. The rest keep the defaults of Step, and some cases lean on that: the Release case writes
// "left" in its text but sets no button in its expected step.
Step step(int line, Action action) {
    Step s;
    s.line = line;
    s.action = action;
    return s;
}
// Takes the step by value and returns it, so calls nest around step(). The control keeps its array
// index as text, as in "Text4(3)", and an action without a value, such as click, leaves value
// empty.
Step onField(Step s, std::string window, std::string control, std::string value = {}) {
    s.field = {std::move(window), std::move(control)};
    s.value = std::move(value);
    return s;
}

struct GoodCase {
    const char* what;
    const char* text;
    Step expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.what;
}

class ParseGoodTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParseGoodTest, GivesTheStep) {
    ParseError error;
    const auto steps = ParseScript(GetParam().text, &error);
    // Both checks are ASSERTs because the lines after them depend on them: steps is dereferenced
    // next, and front() on an empty vector is undefined.
    ASSERT_TRUE(steps) << error.Text();
    ASSERT_EQ(steps->size(), 1u);
    EXPECT_EQ(steps->front(), GetParam().expected) << StepText(steps->front());
}

Step pressRight() {
    Step s = onField(step(1, Action::Press), "Form2", "Command1");
    s.button = MouseButton::Right;
    return s;
}
// The value and the time limit are separate arguments in the script and land in separate members:
// value stays text, while seconds becomes a number.
Step waitFor(const char* value, double seconds) {
    Step s = onField(step(1, Action::Wait), "Form2", "Text1", value);
    s.seconds = seconds;
    return s;
}
Step answer(Reply r) {
    Step s = step(1, Action::Answer);
    s.reply = r;
    return s;
}
Step sleepFor(int line, double seconds) {
    Step s = step(line, Action::Sleep);
    s.seconds = seconds;
    return s;
}
Step input(const char* text) {
    Step s = step(1, Action::Input);
    s.value = text;
    return s;
}
// A window on its own goes into window, not into field, which is for a window and control pair.
// The file path shares value with the texts of the other actions.
Step screenshot(const char* window, const char* file) {
    Step s = step(1, Action::Screenshot);
    s.window = window;
    s.value = file;
    return s;
}

// The two corners go into x1, y1, x2 and y2 in the order they are written. A move uses the
// separate pair x and y, so the two actions do not share coordinates.
Step dragOver(const char* window, int x1, int y1, int x2, int y2) {
    Step s = step(1, Action::Drag);
    s.window = window;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    return s;
}

Step closeWindow(const char* window) {
    Step s = step(1, Action::Close);
    s.window = window;
    return s;
}

Step movePointer(const char* window, int x, int y) {
    Step s = step(1, Action::Move);
    s.window = window;
    s.x = x;
    s.y = y;
    return s;
}

// The options are a vector of pairs, so the order written in the script is part of the expected
// result. Their values stay raw text: "rect=10,20,300,400" gives the key rect and the value
// "10,20,300,400", commas included.
Step exportTo(const char* folder, std::vector<std::pair<std::string, std::string>> options) {
    Step s = step(1, Action::Export);
    s.value = folder;
    s.options = std::move(options);
    return s;
}

const GoodCase kGood[] = {
    {"Set", "set Form2.Combo2 24", onField(step(1, Action::Set), "Form2", "Combo2", "24")},
    {"ControlArrayMember", "expect Form1.Text4(3) 2V",
     onField(step(1, Action::Expect), "Form1", "Text4(3)", "2V")},
    {"QuotedValueWithBlanks", "wait Form2.Text1 \"Gyra Found\" 10", waitFor("Gyra Found", 10)},
    {"EscapesInQuotes", R"(set Form2.Text5 "say \"hi\" \\ \x")",
     onField(step(1, Action::Set), "Form2", "Text5", R"(say "hi" \ \x)")},
    {"EmptyQuotedValue", "expect Form2.Text5 \"\"",
     onField(step(1, Action::Expect), "Form2", "Text5", "")},
    {"QuoteInsideAWordIsText", "set Form2.Text5 12\"",
     onField(step(1, Action::Set), "Form2", "Text5", "12\"")},
    {"HashInsideAWordIsText", "set Form2.Text5 Vase#1",
     onField(step(1, Action::Set), "Form2", "Text5", "Vase#1")},
    {"QuotedHash", "set Form2.Text5 \"#1\"", onField(step(1, Action::Set), "Form2", "Text5", "#1")},
    {"TrailingComment", "click Form2.Command4   # START",
     onField(step(1, Action::Click), "Form2", "Command4")},
    {"TabsAndCarriageReturn", "\tclick\tForm2.Command4\r",
     onField(step(1, Action::Click), "Form2", "Command4")},
    {"PressRight", "press Form2.Command1 right", pressRight()},
    {"Release", "release Form2.Command1 left",
     onField(step(1, Action::Release), "Form2", "Command1")},
    {"Select", "select Form2.File1 Vase0001.jpg",
     onField(step(1, Action::Select), "Form2", "File1", "Vase0001.jpg")},
    {"AnswerCancel", "answer Cancel", answer(Reply::Cancel)},
    {"AnswerNo", "answer No", answer(Reply::No)},
    {"Input", "input kiv47", input("kiv47")},
    {"InputEmpty", "input \"\"", input("")},
    {"Print", "print Form2.Text6", onField(step(1, Action::Print), "Form2", "Text6")},
    {"Screenshot", "screenshot Form2 shots/Main.PNG", screenshot("Form2", "shots/Main.PNG")},
    {"SleepFraction", "sleep 0.5", sleepFor(1, 0.5)},
    {"SleepZero", "sleep 0", sleepFor(1, 0)},
    {"Close", "close Form3", closeWindow("Form3")},
    {"Drag", "drag Form2 5000 3600 7005 5205", dragOver("Form2", 5000, 3600, 7005, 5205)},
    {"Move", "move Form6 3000 3750", movePointer("Form6", 3000, 3750)},
    {"Export", "export spins size=1500 rect=10,20,300,400",
     exportTo("spins", {{"size", "1500"}, {"rect", "10,20,300,400"}})},
    {"CheckProfile", "check-profile amazon spins/B0KORVA001",
     [] {
         Step s = step(1, Action::CheckProfile);
         // This action has no members of its own: the profile name travels in window and the
         // folder in value.
         s.window = "amazon";
         s.value = "spins/B0KORVA001";
         return s;
     }()},
};
// Names each case after its what, so a failure reads Lines/ParseGoodTest.GivesTheStep/SleepZero
// instead of ending in an index that shifts when a case is inserted.
INSTANTIATE_TEST_SUITE_P(Lines, ParseGoodTest, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.what); });

// A script that must be refused. The line counts from 1, and message leaves out the "line N: "
// that ParseError::Text() puts in front.
struct BadCase {
    const char* what;
    const char* text;
    int line;
    const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.what;
}

class ParseBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParseBadTest, NamesTheLine) {
    ParseError error;
    // One bad line refuses the whole script: MissingValue has a good "sleep 1" on its first line
    // and still gives no steps.
    EXPECT_FALSE(ParseScript(GetParam().text, &error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_EQ(error.message, GetParam().message);
    EXPECT_EQ(error.Text(), "line " + std::to_string(GetParam().line) + ": " + GetParam().message);
}

const BadCase kBad[] = {
    {"UnknownAction", "# setup\n\nclik Form2.Command4\n", 3,
     "unknown action \"clik\" (actions: set, click, press, release, select, answer, input, wait, "
     "expect, print, screenshot, sleep, close, drag, move, export, show-run, preset, "
     "check-profile)"},
    {"ActionsAreLowerCase", "Set Form2.Text5 x", 1,
     "unknown action \"Set\" (actions: set, click, press, release, select, answer, input, wait, "
     "expect, print, screenshot, sleep, close, drag, move, export, show-run, preset, "
     "check-profile)"},
    {"MissingValue", "sleep 1\nset Form2.Text5", 2, "usage: set FIELD VALUE"},
    {"CheckWithoutFolder", "check-profile amazon", 1, "usage: check-profile NAME FOLDER"},
    {"ExportToAMarketplaceThereIsNot", "export spins profile=ebay", 1,
     "profile=ebay: no such profile (there are web, amazon)"},
    {"ExtraWord", "click Form2.Command4 now", 1, "usage: click FIELD"},
    {"ValueWithBlanksUnquoted", "wait Form2.Text1 Gyra Found 10", 1,
     "usage: wait FIELD VALUE SECONDS"},
    {"NoWindow", "set Text5 x", 1,
     "\"Text5\" is not a field name (WINDOW.CONTROL, e.g. Form2.Text6)"},
    {"BadRow", "print Form1.Text4(x)", 1,
     "\"Form1.Text4(x)\" is not a field name (WINDOW.CONTROL, e.g. Form2.Text6)"},
    {"UnclosedRow", "print Form1.Text4(3", 1,
     "\"Form1.Text4(3\" is not a field name (WINDOW.CONTROL, e.g. Form2.Text6)"},
    {"SecondsNotANumber", "wait Form2.Text21 Done soon", 1,
     "\"soon\" is not a number of seconds (0 to 86400, decimal point)"},
    {"SecondsWithComma", "sleep 0,5", 1,
     "\"0,5\" is not a number of seconds (0 to 86400, decimal point)"},
    {"NegativeSeconds", "sleep -1", 1,
     "\"-1\" is not a number of seconds (0 to 86400, decimal point)"},
    {"UnboundedWait", "wait Form2.Text21 Done 1e9", 1,
     "\"1e9\" is not a number of seconds (0 to 86400, decimal point)"},
    {"MouseButton", "press Form2.Command1 middle", 1,
     "mouse button \"middle\" is neither left nor right"},
    {"MissingMouseButton", "release Form2.Command1", 1, "usage: release FIELD left|right"},
    {"Answer", "answer yes", 1, "answer \"yes\" is none of Yes, No, OK, Cancel"},
    {"UnclosedQuote", "input \"kiv47", 1, "no closing quote"},
    {"TextAfterClosingQuote", "set Form2.Text5 \"a\"b", 1, "a blank must follow a closing quote"},
    {"ScreenshotNotPng", "screenshot Form2 main.jpg", 1,
     "screenshot file \"main.jpg\" does not end in .png"},
    {"ScreenshotOfAField", "screenshot Form2.Text6 main.png", 1,
     "\"Form2.Text6\" is not a window name"},
    {"CloseAField", "close Form2.Text6", 1, "\"Form2.Text6\" is not a window name"},
    {"CloseNothing", "close", 1, "usage: close WINDOW"},
    {"DragMissingCorner", "drag Form2 5000 3600 7005", 1, "usage: drag WINDOW X1 Y1 X2 Y2"},
    {"DragFromAField", "drag Form2.Image1 1 2 3 4", 1, "\"Form2.Image1\" is not a window name"},
    {"DragFraction", "drag Form2 5000.5 3600 7005 5205", 1,
     "\"5000.5\" is not a window position (0 to 100000 twips)"},
    {"DragNegative", "drag Form2 5000 3600 -1 5205", 1,
     "\"-1\" is not a window position (0 to 100000 twips)"},
    {"MoveNegative", "move Form6 -15 30", 1,
     "move position \"-15\" is not a whole number of twips"},
    {"MoveFraction", "move Form6 15 30.5", 1,
     "move position \"30.5\" is not a whole number of twips"},
    {"MoveWithoutY", "move Form6 15", 1, "usage: move WINDOW X Y"},
    {"ExportWithoutFolder", "export", 1, "usage: export FOLDER [KEY=VALUE...]"},
    {"ExportWordWithoutValue", "export spins size", 1, "\"size\" is not KEY=VALUE"},
    {"ExportUnknownWord", "export spins colour=red", 1, "unknown export option colour"},
    {"ExportBadRectangle", "export spins rect=1,2,3", 1,
     "rect=1,2,3: give X,Y,WIDTH,HEIGHT in pixels"},
};
// The prefix Lines can be used again here because the suite name ParseBadTest keeps the full test
// names apart.
INSTANTIATE_TEST_SUITE_P(Lines, ParseBadTest, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ParseScriptTest, NumbersStepsByTheirLinesAndSkipsCommentsAndBlanks) {
    ParseError error;
    const auto steps = ParseScript("# connect\r\n\r\nsleep 1\r\n   # wait\r\nsleep 2", &error);
    ASSERT_TRUE(steps) << error.Text();
    EXPECT_EQ(*steps, (std::vector<Step>{sleepFor(3, 1), sleepFor(5, 2)}));
}

TEST(ParseScriptTest, EmptyScriptHasNoSteps) {
    ParseError error;
    const auto steps = ParseScript("", &error);
    // An empty script is a success with an empty list; an empty optional is kept for errors.
    ASSERT_TRUE(steps);
    EXPECT_TRUE(steps->empty());
}

TEST(ParseScriptTest, StepTextReadsBackAsTheSameStep) {
    // These lines are already in the form StepText writes, because the text is compared character
    // by character: quotes only where a word needs them, and options in their order. In the fourth
    // line the C++ literal stands for "a\\b c" in the script, whose value is a\b c; StepText must
    // double the backslash again.
    const char* const lines[] = {
        "set Form2.Text5 \"Vase and \\\"lid\\\"\"",
        "set Form2.Text5 \"\"",
        "set Form2.Text5 \"#1\"",
        "set Form2.Text5 \"a\\\\b c\"",
        "wait Form2.Text1 \"Gyra Found\" 0.25",
        "press Form2.Command3 right",
        "answer Yes",
        "input \"two words\"",
        "screenshot Form1 setup.png",
        "drag Form2 4440 3240 8445 5910",
        "sleep 120",
        "close Form2",
        "export \"web spins\" size=1000 crop=axis \"name={base} {frame}\"",
    };
    for (const char* line : lines) {
        // A caller that does not want the reason may pass a null error.
        const auto first = ParseScript(line, nullptr);
        ASSERT_TRUE(first) << line;
        EXPECT_EQ(StepText(first->front()), line);
        // The second parse compares steps as well as text, so a member that the text happens to
        // show correctly but that reads back differently is caught too.
        const auto again = ParseScript(StepText(first->front()), nullptr);
        ASSERT_TRUE(again) << line;
        EXPECT_EQ(*again, *first) << line;
    }
}

TEST(LoadScriptTest, ReadsAFileAndReportsOneThatCannotBeRead) {
    TempDir dir;
    const auto file = dir.path() / "s.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadScript opens the file.
    std::ofstream(file) << "sleep 1\nclik Form2.Command4\n";
    ParseError error;
    EXPECT_FALSE(LoadScript(file.string(), &error));
    EXPECT_EQ(error.Text(),
              "line 2: unknown action \"clik\" (actions: set, click, press, "
              "release, select, answer, input, wait, expect, print, screenshot, sleep, close, "
              "drag, move, export, show-run, preset, check-profile)");

    const std::string missing = (dir.path() / "none.txt").string();
    EXPECT_FALSE(LoadScript(missing, &error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.Text(), "cannot read script \"" + missing + "\": No such file or directory");

    EXPECT_FALSE(LoadScript(dir.path().string(), &error));
    EXPECT_EQ(error.Text(), "cannot read script \"" + dir.path().string() + "\": it is a folder");
}

// A FIFO would wait for a writer for ever and /dev/zero never ends: both are
// refused at once, as the program's other readers refuse them.
TEST(LoadScriptTest, AFifoOrADeviceIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = (dir.path() / "script.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        // The load runs on its own thread so that the test can give up waiting for it. The task
        // holds path by reference, which works because load.get() below ends the task within the
        // same turn of the loop.
        auto load = std::async(std::launch::async, [&path] {
            ParseError error;
            const bool loaded = LoadScript(path, &error).has_value();
            return std::make_pair(loaded, error.Text());
        });
        // The limit is generous, as a refusal needs almost no time. ADD_FAILURE does not leave the
        // test, so the reader can be released below; otherwise get() would block for ever. If
        // nothing reads the FIFO, the non-blocking open just fails and close(-1) has no effect.
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the script is still being read";
            // Sets a reader waiting on the FIFO free; /dev/zero fails by memory in the end.
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        const auto [loaded, text] = load.get();
        EXPECT_FALSE(loaded);
        EXPECT_EQ(text, "cannot read script \"" + path + "\": it is not an ordinary file");
    }
}

}  // namespace
}  // namespace korva::app::script
