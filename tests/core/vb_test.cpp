/*
 * Pins down the core conversions between text and numbers by running tables of inputs against
 * expected results. Val and DelaySeconds turn text into a number, DelayRefusal words the complaint
 * about a delay text, and NumberText goes the other way. CInt16 and WholeWithin both narrow a
 * double, one by throwing when it does not fit and the other by clamping. The cases share no
 * state, so a row can be added to a table by itself.
 */
#include "core/vb.h"

#include <gtest/gtest.h>

#include <string>

namespace korva {
namespace {

TEST(Val, TakesTheLeadingNumberOfAText) {
    // Blanks are skipped even between digits, so " 1 2" gives 12. An exponent without digits is
    // dropped, so "3e" gives 3, and a comma ends the number, so "1,5" gives 1.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"24", 24},   {"04", 4},       {" 1 2", 12},  {"Number of Shots", 0},
        {"", 0},      {"-267S", -267}, {".25", 0.25}, {"2.5 s", 2.5},
        {"1e2", 100}, {"3e", 3},       {"1,5", 1},    {"+7", 7},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(core::Val(c.text), c.value) << c.text;
}

TEST(DelaySeconds, ReadsTheListsInEitherDecimalForm) {
    // Unlike Val, a comma counts as a decimal point here: "1,5" gives 1.5.
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {".25", 0.25}, {",25", 0.25}, {"1.5", 1.5},  {"1,5", 1.5},
        {"10", 10},    {"0", 0},      {"Manual", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(core::DelaySeconds(c.text), c.seconds) << c.text;
}

TEST(DelayRefusal, TakesSecondsUpToTheLongestInEitherFormAndManualWhereAllowed) {
    const struct {
        const char* text;
        bool manual;
        const char* refusal;  // nullptr: taken; else what follows the common words
    } cases[] = {
        {"0", true, nullptr},
        {".25", true, nullptr},
        {",25", true, nullptr},
        {"1,5", false, nullptr},
        {" 25 ", true, nullptr},
        {"600", true, nullptr},
        {"Manual", true, nullptr},
        {"-5", true, " or \"Manual\""},
        {"abc", true, " or \"Manual\""},
        {"", true, " or \"Manual\""},
        {".", true, " or \"Manual\""},
        {"1.5.2", true, " or \"Manual\""},
        {"2 s", true, " or \"Manual\""},
        {"1e3", true, " or \"Manual\""},
        {"600.5", true, " or \"Manual\""},
        {"99999999999999999999", true, " or \"Manual\""},
        {"Manual", false, ""},
        {"manual", true, " or \"Manual\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.manual ? " (Manual allowed)" : ""));
        // The longest delay is 600, itself allowed: "600" passes and "600.5" is refused.
        const std::string got = core::DelayRefusal("Shoot Delay", c.text, 600, c.manual);
        if (!c.refusal) {
            EXPECT_EQ(got, "");
            continue;
        }
        EXPECT_EQ(got, "Shoot Delay \"" + std::string(c.text) +
                           "\" is not a number of seconds from 0 to 600" + c.refusal);
    }
}

TEST(NumberText, IsAsShortAsTheNumberWithADecimalPoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3, "3"}, {0.25, "0.25"}, {-267, "-267"}, {1.0 / 3, "0.333333333333333"}, {1e20, "1e+20"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::NumberText(c.value), c.text) << c.value;
}

TEST(CInt16, RoundsHalfToEvenAndRefusesWhatDoesNotFit) {
    // A tie goes to the even neighbour: 266.5 falls to 266 while 267.5 rises to 268.
    EXPECT_EQ(core::CInt16(266.5), 266);
    EXPECT_EQ(core::CInt16(267.5), 268);
    EXPECT_EQ(core::CInt16(-0.5), 0);
    EXPECT_EQ(core::CInt16(32767.4), 32767);
    // The range is checked after rounding: 32767.4 still fits, but 32767.5 would become 32768.
    EXPECT_THROW(core::CInt16(32767.5), core::Overflow);
    EXPECT_THROW(core::CInt16(1.0 / 0.0), core::Overflow);
    EXPECT_THROW(core::CInt16(0.0 / 0.0), core::Overflow);
}

TEST(WholeWithin, KeepsAFieldsNumberInsideItsBoundsBeforeNarrowing) {
    // Fractions are cut toward zero, so -0.5 gives 0, and NaN ends at the lower bound.
    const struct {
        double value;
        long whole;
    } cases[] = {
        {24.9, 24}, {-0.5, 0},       {-5, -1},         {1e30, 99},      {-1e30, -1},
        {99.5, 99}, {1.0 / 0.0, 99}, {-1.0 / 0.0, -1}, {0.0 / 0.0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(core::WholeWithin(c.value, -1, 99), c.whole) << c.value;
    EXPECT_EQ(core::WholeWithin(core::Val("99999999999999999999"), 0, 999999999), 999999999);
}

TEST(Mid, IsOneBasedAndClipped) {
    EXPECT_EQ(core::Mid("R16384: 1200*", 9, 4), "1200");
    EXPECT_EQ(core::Mid("abc", 2), "bc");
    EXPECT_EQ(core::Mid("abc", 5, 2), "");
    EXPECT_EQ(core::Mid("abc", 2, 10), "bc");
}

}  // namespace
}  // namespace korva
