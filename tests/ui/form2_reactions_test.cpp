// The check boxes of the main window that change other fields when they change,
// whether the operator clicks them, a procedure sets them or a settings file
// is applied.

#include <utility>
#include <vector>

#include "ui/main_window_fixture.h"

namespace korva {
namespace {

using Box = CheckField Form2::*;

// The routes by which a box can change. One reaction has to follow from all of them, so the tables
// below mix the routes within a case.
enum class By { Code, Operator, SettingsFile };

struct Step {
    Box box;
    int value;
    By by = By::Code;
};

// Brings one box to the wanted value by the step's route. A click toggles, so the operator's step
// clicks only when the value differs; clicking a box that already holds 1 would leave it at 0. The
// other two routes call their setter even when nothing changes.
void apply(Form2& f, const Step& s) {
    CheckField& box = f.*s.box;
    switch (s.by) {
        case By::Code:
            box.SetValue(s.value);
            break;
        case By::Operator:
            if (box.Value() != s.value) box.click();
            break;
        case By::SettingsFile:
            box.SetFieldValue(std::to_string(s.value));
            break;
    }
}

// One row: steps applied in order, then the values to find. Only the boxes named in expected are
// checked.
struct ReactionCase {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<Box, int>> expected;
};

class Form2ReactionsTest : public MainWindowTest,
                           public ::testing::WithParamInterface<ReactionCase> {};

// Looks at the boxes after the last step only, so a state passed through on the way is not tested.
TEST_P(Form2ReactionsTest, BoxesEndAsExpected) {
    const ReactionCase& c = GetParam();
    for (const Step& s : c.steps) apply(f, s);
    for (const auto& [box, value] : c.expected)
        EXPECT_EQ((f.*box).Value(), value) << (f.*box).objectName().toStdString();
}

// Order matters in these rows. With Check11 and Check1 the later one checked wins. Check21 and
// Check29 act on any change, not just on checking: setting Check21 checks Check12, the second step
// clears Check12, and clearing Check21 checks it again.
const ReactionCase kReactions[] = {
    {"CheckingAutoFileResetClearsAutoFolder",
     {{&Form2::Check11, 1}, {&Form2::Check1, 1}},
     {{&Form2::Check1, 1}, {&Form2::Check11, 0}}},
    {"CheckingAutoFolderWhileAutoFileResetIsCheckedLeavesOnlyAutoFolder",
     {{&Form2::Check1, 1}, {&Form2::Check11, 1}},
     {{&Form2::Check1, 0}, {&Form2::Check11, 1}}},
    {"OperatorClicksOnBothLeaveTheLastOneChecked",
     {{&Form2::Check11, 1, By::Operator}, {&Form2::Check1, 1, By::Operator}},
     {{&Form2::Check1, 1}, {&Form2::Check11, 0}}},
    {"SettingsFileCheckingBothKeepsTheLaterLine",
     {{&Form2::Check1, 1, By::SettingsFile}, {&Form2::Check11, 1, By::SettingsFile}},
     {{&Form2::Check1, 0}, {&Form2::Check11, 1}}},
    {"UncheckingAutoFileResetLeavesAutoFolderClear",
     {{&Form2::Check1, 1}, {&Form2::Check1, 0}},
     {{&Form2::Check1, 0}, {&Form2::Check11, 0}}},
    {"AutoPaintChecksAutoHistogramThatWasClearedBefore",
     {{&Form2::Check12, 1}, {&Form2::Check12, 0}, {&Form2::Check21, 1}},
     {{&Form2::Check21, 1}, {&Form2::Check12, 1}}},
    {"SettingsFileWithAutoPaintOverridesItsAutoHistogramLine",
     {{&Form2::Check12, 0, By::SettingsFile}, {&Form2::Check21, 1, By::SettingsFile}},
     {{&Form2::Check21, 1}, {&Form2::Check12, 1}}},
    {"ClearingAutoPaintAlsoChecksAutoHistogram",
     {{&Form2::Check21, 1}, {&Form2::Check12, 0}, {&Form2::Check21, 0, By::Operator}},
     {{&Form2::Check21, 0}, {&Form2::Check12, 1}}},
    {"AutoHistogramAloneLeavesAutoPaint",
     {{&Form2::Check12, 1}},
     {{&Form2::Check21, 0}, {&Form2::Check12, 1}}},
    {"ReverseRawPlusChecksRawPlus",
     {{&Form2::Check28, 1}},
     {{&Form2::Check9, 1}, {&Form2::Check29, 0}}},
    {"ClearingSmallFineJpgStillChecksRawPlus",
     {{&Form2::Check29, 1}, {&Form2::Check9, 0}, {&Form2::Check29, 0}},
     {{&Form2::Check9, 1}, {&Form2::Check29, 0}}},
    {"RawPlusAloneLeavesItsOptions",
     {{&Form2::Check9, 1}, {&Form2::Check9, 0}},
     {{&Form2::Check9, 0}, {&Form2::Check28, 0}, {&Form2::Check29, 0}}},
};

// The row's text becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CheckBoxes, Form2ReactionsTest, ::testing::ValuesIn(kReactions),
                         [](const auto& info) { return std::string(info.param.what); });

struct WireReleaseCase {
    const char* what;
    std::vector<Step> steps;
    bool delayEnabled;
};

class Form2WireReleaseTest : public MainWindowTest,
                             public ::testing::WithParamInterface<WireReleaseCase> {};

// The list and its label must be enabled or greyed together, so both are compared with the same
// flag.
TEST_P(Form2WireReleaseTest, TurntableDelayIsUsableExactlyWithWireRelease) {
    const WireReleaseCase& c = GetParam();
    for (const Step& s : c.steps) apply(f, s);
    EXPECT_EQ(f.Combo7.isEnabled(), c.delayEnabled);
    EXPECT_EQ(f.Label19.isEnabled(), c.delayEnabled);
}

// Check8 alone decides. The last row changes two other boxes and expects the delay still greyed,
// which also pins the state at start-up.
const WireReleaseCase kWireRelease[] = {
    {"CheckedByCode", {{&Form2::Check8, 1}}, true},
    {"CheckedByOperator", {{&Form2::Check8, 1, By::Operator}}, true},
    {"CheckedBySettingsFile", {{&Form2::Check8, 1, By::SettingsFile}}, true},
    {"CheckedThenCleared", {{&Form2::Check8, 1}, {&Form2::Check8, 0, By::Operator}}, false},
    {"OtherBoxesLeaveItGreyed", {{&Form2::Check1, 1}, {&Form2::Check21, 1}}, false},
};

INSTANTIATE_TEST_SUITE_P(CheckBoxes, Form2WireReleaseTest, ::testing::ValuesIn(kWireRelease),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace korva
