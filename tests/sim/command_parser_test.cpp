/*
 * Feeds byte streams to CommandParser and checks how they are cut into commands. The table cases
 * go through parseAll, which gathers what one parser yields over several reads into plain strings,
 * so that a case compares as one list. A separate test then looks inside parsed commands at their
 * number, code and digits.
 */
#include "sim/command_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva::sim {
namespace {

struct ParseCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> commands;  // "!bad:" marks a malformed text
};

std::vector<std::string> parseAll(const std::vector<std::string>& reads) {
    // One parser serves the whole list, because a number left open by one read continues in the
    // next: "-1" then "5?" is the single command "-15?".
    CommandParser parser;
    std::vector<std::string> out;
    for (const std::string& read : reads) {
        for (const Command& c : parser.feed(read))
            out.push_back(c.malformed ? "!bad:" + c.text : c.text);
    }
    return out;
}

class CommandParserTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandParserTest, SplitsTheStream) {
    EXPECT_EQ(parseAll(GetParam().reads), GetParam().commands);
}

// A space right after a command or an open number only separates; elsewhere it is an empty
// command. So "12 3T" gives the malformed "12" and then "3T", with no empty command between them.
INSTANTIATE_TEST_SUITE_P(
    Grammar, CommandParserTest,
    ::testing::Values(ParseCase{"NumberAndCode", {"4096T"}, {"4096T"}},
                      ParseCase{"NegativeReadBack", {"-15?"}, {"-15?"}},
                      ParseCase{"SignAlone", {"+S"}, {"+S"}}, ParseCase{"CodeAlone", {"X"}, {"X"}},
                      ParseCase{"StoreEnable", {"271828182e"}, {"271828182e"}},
                      ParseCase{"TwoInOneWrite", {"0W 0D"}, {"0W", "0D"}},
                      ParseCase{"LoneSpaceIsEmptyCommand", {" "}, {" "}},
                      ParseCase{"SpacesOnlyReadIsOneEmptyCommandEach", {"  "}, {" ", " "}},
                      ParseCase{"TrailingSpaceSeparatesOnly", {"2V "}, {"2V"}},
                      ParseCase{"BackToBackCodes", {"XZ"}, {"X", "Z"}},
                      ParseCase{"NumberSplitOverReads", {"-1", "5?"}, {"-15?"}},
                      ParseCase{
                          "SpaceAfterPendingNumberIsNotEmptyCommand", {"12", " "}, {"!bad:12"}},
                      ParseCase{"SpaceInsideNumber", {"12 3T"}, {"!bad:12", "3T"}},
                      ParseCase{"DoubleSign", {"+-S"}, {"!bad:+", "-S"}},
                      ParseCase{"ControlByte", {"2V\r\n"}, {"2V", "!bad:\r", "!bad:\n"}},
                      ParseCase{"ControlByteEndsNumber", {"5\rX"}, {"!bad:5\r", "X"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandTest, NumberCarriesTheSign) {
    CommandParser parser;
    auto commands = parser.feed("-267S+12R7DX999999999999999999999e");
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].number(), -267);
    EXPECT_EQ(commands[0].code, 'S');
    EXPECT_EQ(commands[1].number(), 12);
    EXPECT_EQ(commands[2].number(), 7);
    // A bare code has no number either, so nullopt alone does not tell it from a number too large
    // to hold; the digits do.
    EXPECT_EQ(commands[3].number(), std::nullopt);
    EXPECT_EQ(commands[4].number(), std::nullopt) << "too large to hold";
    EXPECT_EQ(commands[4].digits, "999999999999999999999");
}

}  // namespace
}  // namespace korva::sim
