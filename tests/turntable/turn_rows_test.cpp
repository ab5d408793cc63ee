// The rows of a turn shot in rows: each row judged on its own, named with
// its number and reason; the one-line form they are saved in.

#include <gtest/gtest.h>

#include "turntable/turn_rows.h"

namespace korva {
namespace {

// The largest shot count passed to the checks: 80 is accepted and 81 refused.
constexpr long kLargest = 80;

// A row with the exact text expected for it. The name also becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores. The row's fields are shots, note,
// lead and text, in that order.
struct RefusalCase {
    const char* what;
    turntable::TurnRow row;
    const char* refusal;  // "" when the row may be shot
};
// GoogleTest finds this function by the argument's type and prints the case by its name instead of
// dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

class TurnRowRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TurnRowRefusalTest, NamesTheRowAndWhy) {
    const RefusalCase& c = GetParam();
    // The row number is passed in and not derived from the row, which is why every text in the
    // table starts with "Row 3".
    EXPECT_EQ(turntable::TurnRowRefusal(c.row, 3, kLargest), c.refusal);
}

// Blanks around a count are ignored, but "1\r" is refused for its control character and not
// trimmed. "0" is a number and gets its own reason, while "1e3" and "-5" are no counts at all.
// Tilt commands are numbered from 1 between semicolons: "30A; 1G;" may end in one, but "30A;;1G"
// has an empty command 2.
const RefusalCase kRefusals[] = {
    {"PlainRow", {"12", "camera at 0°", turntable::RowLead::Nothing, ""}, ""},
    {"BlanksAroundTheCount", {" 24 ", "", turntable::RowLead::Nothing, ""}, ""},
    {"TheLargestCount", {"80", "", turntable::RowLead::Nothing, ""}, ""},
    {"PromptRow",
     {"12", "camera at 30°", turntable::RowLead::Prompt,
      "Set the camera for row 3: camera at 30°, then press Continue"},
     ""},
    {"TiltRow", {"12", "", turntable::RowLead::Tilt, "30A; 1G;"}, ""},
    {"NoShots",
     {"0", "", turntable::RowLead::Nothing, ""},
     "Row 3: 0 shots: a row takes at least one"},
    {"MoreThanTheLargest",
     {"81", "", turntable::RowLead::Nothing, ""},
     "Row 3: 81 shots, more than the 80 the shot list offers"},
    {"NoCount", {"", "high", turntable::RowLead::Nothing, ""}, "Row 3: no shot count"},
    {"NotANumber",
     {"1e3", "", turntable::RowLead::Nothing, ""},
     "Row 3: \"1e3\" is not a shot count"},
    {"Negative", {"-5", "", turntable::RowLead::Nothing, ""}, "Row 3: \"-5\" is not a shot count"},
    {"EmptyPrompt", {"12", "", turntable::RowLead::Prompt, "   "}, "Row 3: the prompt is empty"},
    {"ControlCharacterInTheNote",
     {"12", "camera\tat 30°", turntable::RowLead::Nothing, ""},
     "Row 3: the note holds a control character"},
    {"ControlCharacterInThePrompt",
     {"12", "", turntable::RowLead::Prompt, "Set\x1b the camera"},
     "Row 3: the prompt holds a control character"},
    {"ControlCharacterInTheCount",
     {"1\r", "", turntable::RowLead::Nothing, ""},
     "Row 3: the shot count holds a control character"},
    {"BarInTheNote",
     {"12", "high | low", turntable::RowLead::Nothing, ""},
     "Row 3: the note holds \"|\", which a saved row cannot hold"},
    {"TiltWithoutCommands",
     {"12", "", turntable::RowLead::Tilt, " "},
     "Row 3: a tilt row needs the commands that tilt the camera"},
    {"TiltWithAnEmptyCommand",
     {"12", "", turntable::RowLead::Tilt, "30A;;1G"},
     "Row 3: tilt command 2 is empty"},
    {"TiltCommandTheLinkRefuses",
     {"12", "", turntable::RowLead::Tilt, "30A;12"},
     "Row 3: tilt command 2 \"12\" is not a controller command: it ends without a command "
     "character"},
};
INSTANTIATE_TEST_SUITE_P(Rows, TurnRowRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(TurnRows, EveryBadRowIsNamedAndATableOfNoneOrTooManyIsRefusedWhole) {
    const std::vector<turntable::TurnRow> rows{{"12", "", turntable::RowLead::Nothing, ""},
                                               {"0", "", turntable::RowLead::Nothing, ""},
                                               {"12", "", turntable::RowLead::Prompt, ""},
                                               {"12", "", turntable::RowLead::Nothing, ""}};
    // Rows 1 and 4 are good and add nothing. The bad ones are listed in table order and numbered
    // from 1, so the entry at index 1 is row 2.
    EXPECT_EQ(turntable::TurnRowsRefusals(rows, kLargest),
              (std::vector<std::string>{"Row 2: 0 shots: a row takes at least one",
                                        "Row 3: the prompt is empty"}));
    EXPECT_EQ(turntable::TurnRowsRefusals({}, kLargest),
              std::vector<std::string>{"The Rows window holds no row"});
    // Ten rows that are each fine on their own, so the one refusal comes from the size of the
    // table: kMostTurnRows is 9 and this is one more.
    const std::vector<turntable::TurnRow> many(
        turntable::kMostTurnRows + 1, turntable::TurnRow{"4", "", turntable::RowLead::Nothing, ""});
    EXPECT_EQ(turntable::TurnRowsRefusals(many, kLargest),
              std::vector<std::string>{"10 rows, more than the 9 a turn may have"});
    EXPECT_TRUE(turntable::TurnRowsRefusals({rows[0], rows[3]}, kLargest).empty());
}

TEST(TurnRows, TheDefaultPromptNamesTheRowAndItsNote) {
    EXPECT_EQ(turntable::DefaultRowPrompt(2, "camera at 30°"),
              "Set the camera for row 2: camera at 30°, then press Continue");
    // A note of blanks counts as no note, and the colon before it goes too.
    EXPECT_EQ(turntable::DefaultRowPrompt(4, "  "),
              "Set the camera for row 4, then press Continue");
}

TEST(TurnRows, ALineReadsBackAsTheRowItWasAndAnotherFormIsRefused) {
    // The rows need not be fit to shoot: the last has no count, which the refusal check rejects,
    // yet it must survive saving and reading. The quotes in the first note must come back
    // unchanged.
    for (const turntable::TurnRow& row :
         {turntable::TurnRow{"12", "camera at 30° \"high\"", turntable::RowLead::Prompt, "Set it"},
          turntable::TurnRow{"4", "", turntable::RowLead::Tilt, "30A;1G"},
          turntable::TurnRow{"", "", turntable::RowLead::Nothing, ""}}) {
        std::string error;
        const std::optional<turntable::TurnRow> back =
            turntable::ParseTurnRowLine(turntable::TurnRowLine(row), &error);
        // Has to stop the test on failure, since the next line dereferences the result.
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, row);
    }
    // The closing bar stays although the text is empty, so the line still has its four parts.
    EXPECT_EQ(turntable::TurnRowLine({"12", "camera at 0°", turntable::RowLead::Nothing, ""}),
              "12|camera at 0°|nothing|");
    std::string error;
    // Four bars make five parts, and the line is refused for that count even though "prompt" is a
    // valid lead.
    EXPECT_FALSE(turntable::ParseTurnRowLine("12|a|b|prompt|x", &error));
    EXPECT_EQ(error, "a row has four parts split by \"|\" (shots|note|lead|text), this line 5");
    // The number of parts is right here, so the unknown lead is what gets named.
    EXPECT_FALSE(turntable::ParseTurnRowLine("12|a|ask|x", &error));
    EXPECT_EQ(error, "\"ask\" is not what comes before a row (nothing, prompt or tilt)");
}

TEST(TurnRows, TiltCommandsAreSplitAtSemicolonsWithoutTheirBlanks) {
    // Splitting gives " 30A ", " 1G " and an empty piece after the last semicolon. The first two
    // lose their blanks and the empty one is dropped.
    EXPECT_EQ(turntable::TiltCommands({"4", "", turntable::RowLead::Tilt, " 30A ; 1G ;"}),
              (std::vector<std::string>{"30A", "1G"}));
    // The lead decides: the same text in a prompt row is wording for the user and yields no
    // commands.
    EXPECT_TRUE(turntable::TiltCommands({"4", "", turntable::RowLead::Prompt, "30A"}).empty());
    // The count is read as decimal after the blank is skipped; taken as octal, 012 would be 10.
    EXPECT_EQ(turntable::TurnRowShots({" 012", "", turntable::RowLead::Nothing, ""}), 12);
}

}  // namespace
}  // namespace korva
