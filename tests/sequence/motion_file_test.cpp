/*
 * Checks the text form of an 18-row, six-field motion table: how it is written, how it is read
 * back, and which tables either direction refuses. The tests start from one sample table, and
 * withField damages a single field of its text. Refusals are checked twice over: by the row and
 * field their message names, and by the table or the file on disk staying as it was. The last test
 * loads the supplied files and follows the row references inside them.
 */
#include "turntable/motion_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/atomic_file.h"
#include "support/data_dir.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

turntable::MotionTable sampleTable() {
    turntable::MotionTable t;
    // Every row gets a filler first, so the rows not set below still hold a known action and star
    // count. Cells go in file order: command, time, loops, notes, action, stars.
    for (int r = 0; r < turntable::kMotionRows; ++r) t[r] = {"", "", "", "", "Do Command", "1"};
    t[0] = {"2V", "", "", "", "Do Command", "1"};
    // The comma in the notes would split the field in two if the quotes were not honoured on
    // reading.
    t[3] = {"-267S", "", "", "Rotate, then settle", "Do Command", "1"};
    t[5] = {"", "2.5", "0", "", "Delay", "1"};
    t[8] = {"522D", "4", "3", "", "Loop Back", "2"};
    t[17] = {"6400", "", "", "", "", ""};
    return t;
}

TEST(MotionFile, WritesSixQuotedLinesPerRowWithCrLf) {
    const std::string text = turntable::FormatMotionFile(sampleTable());
    // 37 characters are exactly the first row: 6 for "2V" with its quotes and CR LF, 3 × 4 for the
    // empty fields, 14 for "Do Command" and 5 for "1".
    EXPECT_EQ(text.substr(0, 37), "\"2V\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"Do Command\"\r\n\"1\"\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), turntable::kMotionFields);
}

TEST(MotionFile, SaveThenLoadRestoresEveryCellIncludingEmptyOnesAndCommas) {
    TempDir dir;
    const auto path = dir.path() / "Seq404.txt";
    std::string error;
    ASSERT_TRUE(turntable::SaveMotionFile(path, sampleTable(), &error)) << error;
    turntable::MotionTable loaded;
    ASSERT_TRUE(turntable::LoadMotionFile(path, &loaded, &error)) << error;
    for (int r = 0; r < turntable::kMotionRows; ++r) {
        EXPECT_EQ(loaded[r].command, sampleTable()[r].command) << r;
        EXPECT_EQ(loaded[r].notes, sampleTable()[r].notes) << r;
        EXPECT_EQ(loaded[r].time, sampleTable()[r].time) << r;
        EXPECT_EQ(loaded[r].loops, sampleTable()[r].loops) << r;
        EXPECT_EQ(loaded[r].action, sampleTable()[r].action) << r;
        EXPECT_EQ(loaded[r].stars, sampleTable()[r].stars) << r;
    }
}

TEST(MotionFile, HandWrittenCommaFormLoadsLikeTheOneFieldPerLineForm) {
    // Blanks around a separator, after a closing quote too, belong to no field.
    std::string handWritten = "\"2V\" , , ,\"\", Do Command ,1\n\n";
    // The first row ends in an empty line, which must count as no field: counted as one, it would
    // push each of these 17 rows along by a cell.
    for (int r = 1; r < turntable::kMotionRows; ++r)
        handWritten += "\"1H\",\"\",\"\",\"a, b\",\"Do Command\",\"1\"\r\n";
    turntable::MotionTable t;
    std::string error;
    ASSERT_TRUE(turntable::ParseMotionFile(handWritten, &t, &error)) << error;
    EXPECT_EQ(t[0].command, "2V");
    EXPECT_EQ(t[0].time, "");
    EXPECT_EQ(t[0].action, "Do Command");
    EXPECT_EQ(t[0].stars, "1");
    // The last row is checked because a field gained or lost anywhere before it would show here.
    EXPECT_EQ(t[17].notes, "a, b");
    EXPECT_EQ(t[17].command, "1H");
}

TEST(MotionFile, ShortMissingAndUnsavableFilesChangeNothing) {
    TempDir dir;
    turntable::MotionTable t = sampleTable();
    std::string error;
    EXPECT_FALSE(turntable::ParseMotionFile("\"2V\"\r\n\"\"\r\n", &t, &error));
    EXPECT_NE(error.find("2 of its 108"), std::string::npos) << error;
    EXPECT_FALSE(turntable::LoadMotionFile(dir.path() / "missing.txt", &t, &error));
    // Both failed reads were given this same table, so neither may have written to it.
    EXPECT_EQ(t[3].command, "-267S");

    const auto path = dir.path() / "Fast404.txt";
    ASSERT_TRUE(turntable::SaveMotionFile(path, sampleTable(), &error));
    turntable::MotionTable quoted = sampleTable();
    // Index 2 is reported as "Row 3": messages count rows from 1.
    quoted[2].notes = "say \"hi\"";
    EXPECT_FALSE(turntable::SaveMotionFile(path, quoted, &error));
    EXPECT_NE(error.find("Row 3"), std::string::npos);
    std::string bytes;
    ASSERT_TRUE(core::ReadWholeFile(path, &bytes, nullptr));
    // The refused save went to a path that already held a good table, which must survive byte for
    // byte.
    EXPECT_EQ(bytes, turntable::FormatMotionFile(sampleTable()));
}

// The sample file with field `index` (0-based) written as `raw`, on its own line.
std::string withField(int index, const std::string& raw) {
    std::string text;
    int field = 0;
    // The pointer order must match the file's, since `index` counts through it: 6 is row 2's
    // command (6 / 6 = 1, remainder 0), 9 its notes, 107 the star count of row 18.
    for (const turntable::MotionRow& r : sampleTable())
        for (const std::string* f : {&r.command, &r.time, &r.loops, &r.notes, &r.action, &r.stars})
            text += (field++ == index ? raw : "\"" + *f + "\"") + "\r\n";
    return text;
}

TEST(MotionFile, ATableThatWouldBeMisreadIsRefusedWithItsRowAndFieldNamed) {
    const struct {
        const char* what;
        // A std::string, so that the cases with a NUL byte, built with an explicit length, keep
        // what follows it.
        std::string text;
        const char* error;  // start of the reason
    } cases[] = {
        // A stray quote shifts every later field into the wrong cell.
        {"stray quotes", withField(6, "2\"V\",,\"x\"y\""),
         "Row 2, command: it holds a stray double quote"},
        {"text after a closing quote", withField(9, "\"x\"y"),
         "Row 2, notes: text follows its closing double quote"},
        {"a quote that swallows lines", withField(6, "\"1H"),
         "Row 2, command: its double quotes run over a line end"},
        {"an unclosed last quote", withField(107, "\"1"), "Row 18, star count: its opening"},
        {"a 5,000-digit command", withField(6, std::string(5000, '7') + "S"),
         "Row 2, command: it is 5001 characters long"},
        {"a number the controller cannot hold", withField(6, "-99999999999999999999P"),
         "Row 2, command: the number 99999999999999999999 is larger"},
        {"a NUL byte in a command", withField(12, std::string("2\0V", 3)),
         "Row 3, command: it holds the control character 0x00"},
        {"a NUL byte in the notes", withField(21, std::string("\"a\0b\"", 5)),
         "Row 4, notes: it holds the control character 0x00"},
        {"a command in another alphabet", withField(0, "\"2\xc3\xa9\""),
         "Row 1, command: it holds the byte 0xC3"},
        {"a field after the last row", withField(107, "\"1\"\r\n\"2V\""),
         "Field 109 (after the last row): the file holds more than 108 fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        turntable::MotionTable t = sampleTable();
        std::string error;
        EXPECT_FALSE(turntable::ParseMotionFile(c.text, &t, &error));
        // Finding the text at position 0 makes this a "starts with" test; the rest of the message
        // is left free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(t[3].command, "-267S");
        // Row 2 is the one several cases damage, so a parser that stored fields before refusing
        // would show here.
        EXPECT_EQ(t[1].command, "");
    }
    // Empty fields after the last row are what a trailing comma leaves; they
    // shift nothing.
    turntable::MotionTable t;
    std::string error;
    EXPECT_TRUE(turntable::ParseMotionFile(
        turntable::FormatMotionFile(sampleTable()) + ",\r\n\"\"\r\n", &t, &error))
        << error;
}

TEST(MotionFile, ATableThatWouldNotLoadAgainIsNotSaved) {
    TempDir dir;
    const auto path = dir.path() / "Seq404.txt";
    turntable::MotionTable t = sampleTable();
    t[4].command = std::string(40, '1') + "S";
    std::string error;
    EXPECT_FALSE(turntable::SaveMotionFile(path, t, &error));
    EXPECT_EQ(error.rfind("Row 5, command:", 0), 0u) << error;
    // Nothing was saved at this path before, so the refusal must not leave even an empty file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// The supplied files: 108 fields, start-up row, slew rows, one "Shoot" row, a
// wire-release block whose "Loop Back" returns to its first row, pulses per turn.
TEST(SuppliedMotionFiles, HoldAWorkingTableForBothRunners) {
    const std::filesystem::path dataDir = TestDataDir();
    const struct {
        const char* name;
        const char* pulses;
    } files[] = {{"Seq404.txt", "6400"},
                 {"Fast404.txt", "6400"},
                 {"Seq1200.txt", "48960"},
                 {"Fast1200.txt", "48960"}};
    for (const auto& f : files) {
        turntable::MotionTable t;
        std::string error;
        ASSERT_TRUE(turntable::LoadMotionFile(dataDir / f.name, &t, &error)) << error;
        EXPECT_EQ(t[17].command, f.pulses) << f.name;
        int shoot = -1, rotate = -1, loopBack = -1;
        // Index 0 is the start-up row and 17 the pulses per turn, so neither is searched.
        for (int r = 1; r <= 16; ++r) {
            // The first "Shoot" counts, while the two searches below keep their last match.
            if (t[r].action == "Shoot" && shoot < 0) shoot = r;
            if (t[r].notes == "Rotate") rotate = r;
            if (t[r].action == "Loop Back") loopBack = r;
        }
        // A row not found stays at -1 and fails here or in the next two checks. Together they also
        // keep `rotate + 1` within the table, as it is at most `loopBack`.
        ASSERT_GT(shoot, 7) << f.name;
        ASSERT_GT(rotate, shoot) << f.name;
        ASSERT_GT(loopBack, rotate) << f.name;
        // The "Loop Back" row's time cell holds the row to return to, counted from 1: "10" means
        // index 9.
        const int blockStart = std::atoi(t[loopBack].time.c_str()) - 1;
        EXPECT_EQ(t[blockStart].action, "Delay1") << f.name;
        // The move must be followed by the wait for the table to stop.
        EXPECT_EQ(t[rotate + 1].command, "I") << f.name;
    }
}

}  // namespace
}  // namespace korva
