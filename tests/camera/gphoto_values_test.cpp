// The translations between the program's setting numbers and a body's
// libgphoto2 labels, the PTP/IP port path and the parameter file.

#include "camera/gphoto_values.h"

#include <gtest/gtest.h>

#include "camera/setting_ids.h"

namespace korva::camera::gphoto {
namespace {

struct LabelCase {
    std::int32_t id;
    const char* label;
    std::optional<std::int32_t> index;
};

TEST(GphotoValues, BodyLabelsFindTheirPlaceInTheProgramsLists) {
    const LabelCase cases[] = {
        {kIso, "Auto", 1},
        {kIso, "100", 5},
        {kIso, "6400", std::nullopt},  // beyond the program's list
        {kAperture, "8", 19},          // "8.0"
        {kAperture, "f/5.6", 16},
        {kAperture, "7.1", 18},
        {kShutterTime, "bulb", 1},
        {kShutterTime, "30", 2},    // "30'"
        {kShutterTime, "0.5", 20},  // "0'5"
        {kShutterTime, "2", 14},
        {kShutterTime, "1/60", 35},
        {kShutterTime, "0.0166s", 35},  // a generic PTP body's way of saying 1/60
        {kShutterTime, "10.3", 7},      // libgphoto2's label for EOS code 0x1D
        {kImageQuality, "Large Fine JPEG", kLargeFine},
        {kImageQuality, "Medium Normal JPEG", kMediumNormal},
        {kImageQuality, "RAW + Large Fine JPEG", kRawPlusJpeg},
        {kImageQuality, "RAW", kRawPlusJpeg},  // every RAW file is stored as ".cr2"
        {kWhiteBalance, "Shadow", 2},
        {kWhiteBalance, "Flash", 6},
        {kWhiteBalance, "Color Temperature", std::nullopt},
        {kDriveMode, "Timer 10 sec", 2},
        {kBracketing, "off", 0},
        {kBracketing, "+/- 1/3", 1},
        {kShootingMode, "Manual", kManualMode},
        {kShootingMode, "AV", 3},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(IndexForLabel(c.id, c.label), c.index) << c.id << " " << c.label;
}

TEST(GphotoValues, AnIndexIsFoundInTheLiveListEvenAmongDuplicateLabels) {
    const std::vector<std::string> times = {"bulb", "1/6", "1/6", "1/8", "1/60"};
    EXPECT_EQ(ChoiceForIndex(kShutterTime, 25, times), 1u);  // "1/6"
    EXPECT_EQ(ChoiceForIndex(kShutterTime, 35, times), 4u);
    EXPECT_EQ(ChoiceForIndex(kShutterTime, 36, times), std::nullopt);  // 1/80 not offered
    EXPECT_EQ(ChoiceForIndex(kIso, 0, {"-", "100"}), std::nullopt);    // "-" is no value
}

TEST(GphotoValues, QualitiesAreChosenByWhatTheBodyCallsThem) {
    const std::vector<std::string> formats = {"Large Fine JPEG",      "Large Normal JPEG",
                                              "Medium Fine JPEG",     "Small Normal JPEG",
                                              "Small Fine JPEG",      "RAW",
                                              "RAW + Large Fine JPEG"};
    EXPECT_EQ(ChoiceForQuality(1, 5, 3, formats), 4u);
    EXPECT_EQ(ChoiceForQuality(1, 5, 0, formats), 0u);
    EXPECT_EQ(ChoiceForQuality(2, 5, 0, formats), 6u);
    EXPECT_EQ(ChoiceForQuality(1, 3, 3, formats), std::nullopt);  // small pictures are fine only
    EXPECT_EQ(ChoiceForQuality(1, 3, 1, formats), std::nullopt);  // no medium normal here
    EXPECT_EQ(ChoiceForQuality(3, 5, 0, formats), std::nullopt);
    // The program's RAW + JPEG is the pair, though a lone "RAW" reads as it too.
    EXPECT_EQ(ChoiceForIndex(kImageQuality, kRawPlusJpeg, formats), 6u);
}

TEST(GphotoValues, PictureStylesAndShifts) {
    EXPECT_EQ(StyleForLabel("Monochrome"), 5);
    EXPECT_EQ(StyleForLabel("User defined 2"), 7);
    EXPECT_EQ(StyleForLabel("Auto"), std::nullopt);
    EXPECT_EQ(ChoiceForStyle(8, {"Standard", "User defined 3"}), 1u);
    EXPECT_EQ(ShiftForLabel("-9"), -9);
    EXPECT_EQ(ShiftForLabel("10"), std::nullopt);
}

TEST(GphotoValues, PtpIpPortPaths) {
    const auto a = ParsePtpIpPort("ptpip:127.0.0.1:4711:4712");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "127.0.0.1");
    EXPECT_EQ(a->commandPort, 4711);
    EXPECT_EQ(a->eventPort, 4712);
    const auto b = ParsePtpIpPort("ptpip:10.0.0.2");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->commandPort, 15740);
    EXPECT_EQ(b->eventPort, 15740);
    EXPECT_FALSE(ParsePtpIpPort("usb:001,004"));
    EXPECT_FALSE(ParsePtpIpPort("ptpip:1.2.3.4:99999"));
}

TEST(GphotoValues, ParameterFilesRoundTripAndRefuseOtherFiles) {
    GphotoParameters p{"Canon EOS 5D", {{"aperture", "8"}, {"shutterspeed", "1/60"}}};
    GphotoParameters back;
    std::string error;
    ASSERT_TRUE(ParseGphotoParameters(FormatGphotoParameters(p), back, &error)) << error;
    EXPECT_EQ(back.model, p.model);
    EXPECT_EQ(back.settings, p.settings);

    // A file of the simulated camera is not one of these, and nothing is taken from it.
    back = p;
    EXPECT_FALSE(
        ParseGphotoParameters("# KORVA camera parameters\nformat = 1\niso = 5\n", back, &error));
    EXPECT_EQ(error, "line 2: not a parameter file of a camera driven through libgphoto2");
    EXPECT_EQ(back.settings, p.settings);
    EXPECT_FALSE(ParseGphotoParameters("format = gphoto2\niso\n", back, &error));
    EXPECT_EQ(error, "line 2: \"iso\" is not \"name = value\"");
}

TEST(GphotoValues, TheVersionShownForLibgphoto2) {
    EXPECT_FLOAT_EQ(VersionNumber("2.5.30"), 2.5f);
    EXPECT_FLOAT_EQ(VersionNumber("2.10.1"), 2.1f);
}

// A camera another program holds is the commonest failure on a Linux desktop;
// the operator reads who holds it and how to let it go. Other failures keep
// libgphoto2's words as they are.
TEST(GphotoValues, ACameraAnotherProgramHoldsNamesTheUsualHoldersAndTheFix) {
    const std::string claimed = FailureWords(kUsbClaimFailed, "Could not claim the USB device");
    EXPECT_EQ(claimed.rfind("Could not claim the USB device", 0), 0u) << claimed;
    for (const char* words :
         {"file manager", "gvfs-gphoto2-volume-monitor", "other camera program"})
        EXPECT_NE(claimed.find(words), std::string::npos) << words;
    EXPECT_EQ(FailureWords(-7, "I/O problem"), "I/O problem");
}

}  // namespace
}  // namespace korva::camera::gphoto
