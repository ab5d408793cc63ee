#include "turntable/motion_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/atomic_file.h"
#include "support/data_dir.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

MotionTable sampleTable() {
    MotionTable t;
    for (int r = 0; r < kMotionRows; ++r) t[r] = {"", "", "", "", "Do Command", "1"};
    t[0] = {"2V", "", "", "", "Do Command", "1"};
    t[3] = {"-267S", "", "", "Rotate, then settle", "Do Command", "1"};
    t[5] = {"", "2.5", "0", "", "Delay", "1"};
    t[8] = {"522D", "4", "3", "", "Loop Back", "2"};
    t[17] = {"6400", "", "", "", "", ""};
    return t;
}

TEST(MotionFile, WritesSixQuotedLinesPerRowWithCrLf) {
    const std::string text = FormatMotionFile(sampleTable());
    EXPECT_EQ(text.substr(0, 37), "\"2V\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"Do Command\"\r\n\"1\"\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kMotionFields);
}

TEST(MotionFile, SaveThenLoadRestoresEveryCellIncludingEmptyOnesAndCommas) {
    TempDir dir;
    const auto path = dir.path() / "Seq404.txt";
    std::string error;
    ASSERT_TRUE(SaveMotionFile(path, sampleTable(), &error)) << error;
    MotionTable loaded;
    ASSERT_TRUE(LoadMotionFile(path, &loaded, &error)) << error;
    for (int r = 0; r < kMotionRows; ++r) {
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
    for (int r = 1; r < kMotionRows; ++r)
        handWritten += "\"1H\",\"\",\"\",\"a, b\",\"Do Command\",\"1\"\r\n";
    MotionTable t;
    std::string error;
    ASSERT_TRUE(ParseMotionFile(handWritten, &t, &error)) << error;
    EXPECT_EQ(t[0].command, "2V");
    EXPECT_EQ(t[0].time, "");
    EXPECT_EQ(t[0].action, "Do Command");
    EXPECT_EQ(t[0].stars, "1");
    EXPECT_EQ(t[17].notes, "a, b");
    EXPECT_EQ(t[17].command, "1H");
}

TEST(MotionFile, ShortMissingAndUnsavableFilesChangeNothing) {
    TempDir dir;
    MotionTable t = sampleTable();
    std::string error;
    EXPECT_FALSE(ParseMotionFile("\"2V\"\r\n\"\"\r\n", &t, &error));
    EXPECT_NE(error.find("2 of its 108"), std::string::npos) << error;
    EXPECT_FALSE(LoadMotionFile(dir.path() / "missing.txt", &t, &error));
    EXPECT_EQ(t[3].command, "-267S");

    const auto path = dir.path() / "Fast404.txt";
    ASSERT_TRUE(SaveMotionFile(path, sampleTable(), &error));
    MotionTable quoted = sampleTable();
    quoted[2].notes = "say \"hi\"";
    EXPECT_FALSE(SaveMotionFile(path, quoted, &error));
    EXPECT_NE(error.find("Row 3"), std::string::npos);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, nullptr));
    EXPECT_EQ(bytes, FormatMotionFile(sampleTable()));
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
        MotionTable t;
        std::string error;
        ASSERT_TRUE(LoadMotionFile(dataDir / f.name, &t, &error)) << error;
        EXPECT_EQ(t[17].command, f.pulses) << f.name;
        int shoot = -1, rotate = -1, loopBack = -1;
        for (int r = 1; r <= 16; ++r) {
            if (t[r].action == "Shoot" && shoot < 0) shoot = r;
            if (t[r].notes == "Rotate") rotate = r;
            if (t[r].action == "Loop Back") loopBack = r;
        }
        ASSERT_GT(shoot, 7) << f.name;
        ASSERT_GT(rotate, shoot) << f.name;
        ASSERT_GT(loopBack, rotate) << f.name;
        const int blockStart = std::atoi(t[loopBack].time.c_str()) - 1;
        EXPECT_EQ(t[blockStart].action, "Delay1") << f.name;
        EXPECT_EQ(t[rotate + 1].command, "I") << f.name;
    }
}

}  // namespace
}  // namespace korva
