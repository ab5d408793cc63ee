// The settings file format: how the thirty values are written, and how lines
// are split and read back, including files written on Windows.

#include "core/settings_format.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

std::array<std::string, core::kSettingsLines> DefaultValues() {
    return {"1",
            "Number of Shots",
            "Deg of Rotation",
            "18",
            "",
            "Pixel Reduction",
            "1",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "0",
            "1",
            "/home/op/pictures",
            "Image Folder",
            "Root/Drive/Folder",
            "6915",
            "5490",
            "5370",
            "3465"};
}

TEST(SettingsFormatTest, NumbersBareTextsQuotedEachLineEndedByCrLf) {
    const std::string file = core::FormatSettingsFile(DefaultValues());
    EXPECT_TRUE(
        file.starts_with("1\r\n\"Number of Shots\"\r\n\"Deg of Rotation\"\r\n\"18\"\r\n"
                         "\"\"\r\n\"Pixel Reduction\"\r\n1\r\n0\r\n"))
        << file;
    EXPECT_TRUE(
        file.ends_with("\"Root/Drive/Folder\"\r\n\"6915\"\r\n\"5490\"\r\n\"5370\"\r\n"
                       "\"3465\"\r\n"));
    const std::vector<std::string> lines = core::SettingsFileLines(file);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[6], "1");   // zoom
    EXPECT_EQ(lines[22], "1");  // "AutoFile Numbering"
    EXPECT_EQ(lines[23], "\"/home/op/pictures\"");
    for (int line = 1; line <= core::kSettingsLines; ++line)
        EXPECT_EQ(core::SettingsLineKind(line) == core::SettingKind::Number,
                  line == 1 || (line >= 7 && line <= 23))
            << line;
}

TEST(SettingsFormatTest, EveryValueReadsBackAsWritten) {
    std::array<std::string, core::kSettingsLines> values = DefaultValues();
    values[24] = "C:\\Bilder, neu";  // a comma is part of the text
    values[25] = "";
    const std::vector<std::string> lines =
        core::SettingsFileLines(core::FormatSettingsFile(values));
    // Asserted before the loop, which would read past the end of values if more than thirty lines
    // came back.
    ASSERT_EQ(lines.size(), 30u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(core::SettingsLineValue(lines[i]), values[i]) << i;
}

struct LinesCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

class SettingsLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SettingsLinesTest, SplitsAsTheReaderSeesThem) {
    EXPECT_EQ(core::SettingsFileLines(GetParam().bytes), GetParam().lines);
}

// A final line end adds no empty line, and an empty file gives no lines rather than one. Bytes
// that are not valid UTF-8 are read as Windows-1252, so 0x80 becomes the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLinesTest,
    ::testing::Values(
        LinesCase{"CrLf", "1\r\n\"a\"\r\n", {"1", "\"a\""}},
        LinesCase{"LineFeedOnly", "1\n\"a\"\n", {"1", "\"a\""}},
        LinesCase{"LastLineWithoutEnd", "1\r\n\"a\"", {"1", "\"a\""}},
        LinesCase{"EmptyLineInside", "1\r\n\r\n2\r\n", {"1", "", "2"}}, LinesCase{"Empty", "", {}},
        LinesCase{"WindowsCodePage", "\"Caf\xe9 \x80\x93\"\r\n", {"\"Caf\u00e9 \u20ac\u201c\""}},
        LinesCase{"Utf8KeptAsItIs", "\"Caf\u00e9\"\r\n", {"\"Caf\u00e9\""}}),
    [](const auto& info) { return std::string(info.param.what); });

// One pair of quotes comes off only if the line starts with a quote, after optional blanks that go
// too. Otherwise the text is left alone, so " 7 " keeps its blanks.
TEST(SettingsFormatTest, LineValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"Gyra-A\"", "Gyra-A"},
        {"\"\"", ""},
        {"  \"padded\"", "padded"},
        {"\"say \"cheese\"\"", "say \"cheese\""},  // a quote inside reads back whole
        {"\"unterminated", "unterminated"},
        {"42", "42"},
        {" 7 ", " 7 "},
        {"x\"y\"", "x\"y\""},
    };
    for (const auto& [line, value] : cases) EXPECT_EQ(core::SettingsLineValue(line), value) << line;
}

// Digits are read as decimal, so 017 is 17 and not octal 15. Leftover characters or a value too
// large give nullopt, not a partial or clamped number.
TEST(SettingsFormatTest, Numbers) {
    EXPECT_EQ(core::SettingsNumber("1"), 1);
    EXPECT_EQ(core::SettingsNumber(" -3 "), -3);
    EXPECT_EQ(core::SettingsNumber("017"), 17);
    for (const char* bad : {"", " ", "1.5", "2x", "abc", "+1", "1 2", "99999999999999999999"})
        EXPECT_EQ(core::SettingsNumber(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace korva
