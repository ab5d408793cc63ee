#include "camera/picture_names.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(PictureNames, NumberPartsCarryLeadingZerosAndTheBracketCounter) {
    const struct {
        const char* number;
        bool bracketing;
        const char* counter;
        const char* part;
    } cases[] = {
        {"9", false, "", "0009"},
        {"10", false, "", "0010"},
        {"99", false, "", "0099"},
        {"100", false, "", "0100"},
        {"1000", false, "", "01000"},
        {"7", true, "0", "00070"},
        {"8", true, "1", "00081"},
        {"9", true, "2", "00092"},
        // Numbers a field may hold but no file number is: held to the range
        // the numbers have instead of overflowing.
        {"-5", false, "", "0000"},
        {"1e30", false, "", "0999999999"},
        {"99999999999999999999", false, "", "0999999999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(camera::PictureNumberPart(c.number, c.bracketing, c.counter), c.part) << c.number;
}

TEST(PictureNames, TheEndOfARunMovesToTheNextHundred) {
    const struct {
        const char *folder, *nextFolder, *nextFile;
    } cases[] = {{"000", "100", "101"},
                 {"100", "200", "201"},
                 {"900", "1000", "1001"},
                 {"-500", "100", "101"},
                 {"1e300", "1000000099", "1000000000"}};
    for (const auto& c : cases) {
        const camera::RunNumbers n = camera::AdvanceRunNumbers(c.folder);
        EXPECT_EQ(n.folderNumber, c.nextFolder);
        EXPECT_EQ(n.fileNumber, c.nextFile);
    }
}

TEST(PictureNames, OnlyTwoNotificationsAnnounceAPicture) {
    EXPECT_TRUE(camera::AnnouncesPicture(camera::EventText(8, 2, 0, 2)));
    EXPECT_TRUE(camera::AnnouncesPicture(camera::EventText(2, 1, 1, 0)));
    EXPECT_FALSE(camera::AnnouncesPicture(camera::EventText(1, 1, 0, 0)));
    EXPECT_EQ(camera::TestPicturePath("/t", "Test", "7"), "/t/Test7.jpg");
}

// The folder of a run with "Automatic Folders": the name and the folder
// number side by side, under the root, whether or not the root ends in "/".
TEST(PictureNames, AnAutomaticFolderIsTheNameAndFolderNumberUnderTheRoot) {
    EXPECT_EQ(camera::AutomaticFolderPath("/studio", "Vase", "100"), "/studio/Vase100");
    EXPECT_EQ(camera::AutomaticFolderPath("/studio/", "Vase", "000"), "/studio/Vase000");
}

}  // namespace
}  // namespace korva
