// The check boxes of the main window that change other fields when they change,
// whether the operator clicks them, a procedure sets them or a settings file
// is applied.

#include <utility>
#include <vector>

#include "ui/main_window_fixture.h"

namespace korva {
namespace {

using Box = ui::CheckField ui::Form2::*;

// The routes by which a box can change: a procedure's call, a click, and a line of a settings
// file. The cases mix them because a reaction has to follow from the change of value, whichever
// route it came by.
enum class By { Code, Operator, SettingsFile };

struct Step {
    Box box;
    int value;
    By by = By::Code;
};

void apply(ui::Form2& f, const Step& s) {
    ui::CheckField& box = f.*s.box;
    switch (s.by) {
        case By::Code:
            box.SetValue(s.value);
            break;
        case By::Operator:
            // click() toggles the box, so it is used only when the value differs; clicking a box
            // that is already at 1 to set it to 1 would clear it.
            if (box.Value() != s.value) box.click();
            break;
        case By::SettingsFile:
            // A settings file holds text, so the number goes in as a string, 1 as "1".
            box.SetFieldValue(std::to_string(s.value));
            break;
    }
}

struct ReactionCase {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<Box, int>> expected;
};

class Form2ReactionsTest : public MainWindowTest,
                           public ::testing::WithParamInterface<ReactionCase> {};

TEST_P(Form2ReactionsTest, BoxesEndAsExpected) {
    const ReactionCase& c = GetParam();
    // All steps run before anything is compared, so a case sees only the end state, and only of
    // the boxes named in its expected list.
    for (const Step& s : c.steps) apply(f, s);
    for (const auto& [box, value] : c.expected)
        EXPECT_EQ((f.*box).Value(), value) << (f.*box).objectName().toStdString();
}

// Check1 and Check11 exclude each other, and the one checked later stays. Check12 follows a change
// of Check21 in either direction: with Check21 at 1 and Check12 cleared again, clicking Check21
// back to 0 leaves Check12 at 1. Check9 follows Check29 in the same way. The link runs one way:
// Check12 alone leaves Check21, and Check9 alone leaves Check28 and Check29.
const ReactionCase kReactions[] = {
    {"CheckingAutoFileResetClearsAutoFolder",
     {{&ui::Form2::Check11, 1}, {&ui::Form2::Check1, 1}},
     {{&ui::Form2::Check1, 1}, {&ui::Form2::Check11, 0}}},
    {"CheckingAutoFolderWhileAutoFileResetIsCheckedLeavesOnlyAutoFolder",
     {{&ui::Form2::Check1, 1}, {&ui::Form2::Check11, 1}},
     {{&ui::Form2::Check1, 0}, {&ui::Form2::Check11, 1}}},
    {"OperatorClicksOnBothLeaveTheLastOneChecked",
     {{&ui::Form2::Check11, 1, By::Operator}, {&ui::Form2::Check1, 1, By::Operator}},
     {{&ui::Form2::Check1, 1}, {&ui::Form2::Check11, 0}}},
    {"SettingsFileCheckingBothKeepsTheLaterLine",
     {{&ui::Form2::Check1, 1, By::SettingsFile}, {&ui::Form2::Check11, 1, By::SettingsFile}},
     {{&ui::Form2::Check1, 0}, {&ui::Form2::Check11, 1}}},
    {"UncheckingAutoFileResetLeavesAutoFolderClear",
     {{&ui::Form2::Check1, 1}, {&ui::Form2::Check1, 0}},
     {{&ui::Form2::Check1, 0}, {&ui::Form2::Check11, 0}}},
    {"AutoPaintChecksAutoHistogramThatWasClearedBefore",
     {{&ui::Form2::Check12, 1}, {&ui::Form2::Check12, 0}, {&ui::Form2::Check21, 1}},
     {{&ui::Form2::Check21, 1}, {&ui::Form2::Check12, 1}}},
    {"SettingsFileWithAutoPaintOverridesItsAutoHistogramLine",
     {{&ui::Form2::Check12, 0, By::SettingsFile}, {&ui::Form2::Check21, 1, By::SettingsFile}},
     {{&ui::Form2::Check21, 1}, {&ui::Form2::Check12, 1}}},
    {"ClearingAutoPaintAlsoChecksAutoHistogram",
     {{&ui::Form2::Check21, 1}, {&ui::Form2::Check12, 0}, {&ui::Form2::Check21, 0, By::Operator}},
     {{&ui::Form2::Check21, 0}, {&ui::Form2::Check12, 1}}},
    {"AutoHistogramAloneLeavesAutoPaint",
     {{&ui::Form2::Check12, 1}},
     {{&ui::Form2::Check21, 0}, {&ui::Form2::Check12, 1}}},
    {"ReverseRawPlusChecksRawPlus",
     {{&ui::Form2::Check28, 1}},
     {{&ui::Form2::Check9, 1}, {&ui::Form2::Check29, 0}}},
    {"ClearingSmallFineJpgStillChecksRawPlus",
     {{&ui::Form2::Check29, 1}, {&ui::Form2::Check9, 0}, {&ui::Form2::Check29, 0}},
     {{&ui::Form2::Check9, 1}, {&ui::Form2::Check29, 0}}},
    {"RawPlusAloneLeavesItsOptions",
     {{&ui::Form2::Check9, 1}, {&ui::Form2::Check9, 0}},
     {{&ui::Form2::Check9, 0}, {&ui::Form2::Check28, 0}, {&ui::Form2::Check29, 0}}},
};

// The case's text becomes part of the test's name, where GoogleTest allows only letters, digits
// and underscores and wants no duplicates; hence the names written without spaces.
INSTANTIATE_TEST_SUITE_P(CheckBoxes, Form2ReactionsTest, ::testing::ValuesIn(kReactions),
                         [](const auto& info) { return std::string(info.param.what); });

struct WireReleaseCase {
    const char* what;
    std::vector<Step> steps;
    bool delayEnabled;
};

// WithParamInterface fixes one parameter type for a fixture, so these cases need a class of their
// own beside Form2ReactionsTest.
class Form2WireReleaseTest : public MainWindowTest,
                             public ::testing::WithParamInterface<WireReleaseCase> {};

TEST_P(Form2WireReleaseTest, TurntableDelayIsUsableExactlyWithWireRelease) {
    const WireReleaseCase& c = GetParam();
    for (const Step& s : c.steps) apply(f, s);
    EXPECT_EQ(f.Combo7.isEnabled(), c.delayEnabled);
    EXPECT_EQ(f.Label19.isEnabled(), c.delayEnabled);
}

// The last case leaves Check8 alone and changes two boxes that have reactions of their own, so the
// delay must not be enabled by just any change.
const WireReleaseCase kWireRelease[] = {
    {"CheckedByCode", {{&ui::Form2::Check8, 1}}, true},
    {"CheckedByOperator", {{&ui::Form2::Check8, 1, By::Operator}}, true},
    {"CheckedBySettingsFile", {{&ui::Form2::Check8, 1, By::SettingsFile}}, true},
    {"CheckedThenCleared", {{&ui::Form2::Check8, 1}, {&ui::Form2::Check8, 0, By::Operator}}, false},
    {"OtherBoxesLeaveItGreyed", {{&ui::Form2::Check1, 1}, {&ui::Form2::Check21, 1}}, false},
};

INSTANTIATE_TEST_SUITE_P(CheckBoxes, Form2WireReleaseTest, ::testing::ValuesIn(kWireRelease),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace korva
