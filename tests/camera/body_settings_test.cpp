// The body's settings model and its parameter files.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "camera/body_settings.h"
#include "camera/cam_file.h"

namespace korva::camera {
namespace {

// Checks that settings written as text come back equal, that a bad file is refused with a reason
// and changes nothing, and that plain numbers map to a picture quality, a picture size and an
// exposure offset. The parser writes into a BodySettings the caller already has, so what it leaves
// alone matters as much as what it sets. Tables of cases feed the parameterised tests.
TEST(CamFile, WhatIsSavedLoadsBackIntoAnotherBody) {
    BodySettings saved;
    saved.index[kImageQuality] = kRawPlusJpeg;
    // 20 is the top of the ISO range and the -4 below is the bottom of contrast's, so the ends and
    // both signs must survive the trip.
    saved.index[kIso] = 20;
    saved.index[kShutterTime] = 59;
    saved.style = 5;
    saved.contrast = -4;
    saved.toning = 3;
    saved.wbAmberBlue = 9;
    saved.wbGreenMagenta = -9;
    const std::string text = FormatCamFile(saved, "Studio body");
    EXPECT_NE(text.find("model = Studio body\n"), std::string::npos);
    EXPECT_NE(text.find("iso = 20\n"), std::string::npos);

    BodySettings loaded;
    std::string error;
    ASSERT_TRUE(ParseCamFile(text, loaded, &error)) << error;
    EXPECT_EQ(loaded, saved);
}

TEST(CamFile, KeysTheFileDoesNotHoldKeepTheBodysValues) {
    BodySettings body;
    body.index[kAperture] = 30;
    body.saturation = 2;
    std::string error;
    // One text mixes what must be tolerated: a note and a blank line before the format line, a
    // CRLF ending, and an equals sign without spaces around it.
    ASSERT_TRUE(ParseCamFile("# note\n\nformat = 1\r\n  iso=7  \n", body, &error)) << error;
    EXPECT_EQ(body.at(kIso), 7);
    EXPECT_EQ(body.at(kAperture), 30);
    EXPECT_EQ(body.saturation, 2);
}

struct BadFile {
    const char* text;
    const char* reason;
};

class CamFileRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(CamFileRefuses, AndChangesNothing) {
    BodySettings body;
    body.index[kIso] = 9;
    const BodySettings before = body;
    std::string error;
    EXPECT_FALSE(ParseCamFile(GetParam().text, body, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(body, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CamFileRefuses,
    ::testing::Values(BadFile{"", "not a camera parameter file"},
                      BadFile{"Shoe\x01\x02 binary", "line 1: "},
                      BadFile{"iso = 3\nformat = 1\n", "line 1: the file does not start"},
                      BadFile{"format = 2\n", "format 2 is not known"},
                      BadFile{"format = 1\niso = 3\naperture = f8\n",
                              "line 3: the value of \"aperture\""},
                      BadFile{"format = 1\niso = 21\n", "iso 21 is outside 0 to 20"},
                      BadFile{"format = 1\ncontrast = -5\n", "contrast -5 is outside -4 to 4"},
                      BadFile{"format = 1\nzoom = 3\n", "\"zoom\" is not a camera parameter"},
                      BadFile{"format = 1\niso = 3\niso = 4\n", "\"iso\" is given twice"}));

struct QualityCase {
    std::int32_t type, compression, size, raw;
    std::optional<std::int32_t> quality;
};

class Quality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(Quality, FollowsTheFourNumbers) {
    const QualityCase& c = GetParam();
    EXPECT_EQ(QualityFor(c.type, c.compression, c.size, c.raw), c.quality);
}

// Compression 3 has a quality at size 1 but none at size 3, and a raw number of 3 still gives
// small fine.
INSTANTIATE_TEST_SUITE_P(Cases, Quality,
                         ::testing::Values(QualityCase{1, 5, 0, 0, kLargeFine},  // "Set Quality"
                                           QualityCase{1, 5, 3, 3, kSmallFine},  // "Small Fine JPG"
                                           QualityCase{1, 3, 1, 0, kMediumNormal},
                                           QualityCase{2, 5, 0, 0, kRawPlusJpeg},
                                           QualityCase{1, 3, 3, 0, std::nullopt},
                                           QualityCase{3, 5, 0, 0, std::nullopt},
                                           QualityCase{1, 4, 0, 0, std::nullopt}));

TEST(PictureSize, SmallerQualitiesGiveSmallerEvenSizes) {
    const PictureSize large{1500, 1001};
    EXPECT_EQ(SizeForQuality(kRawPlusJpeg, large).width, 1500);
    // Three quarters of 1500 is 1125, and the even size expected is 1126; half of 1001 is 500.5,
    // and 500 is expected.
    EXPECT_EQ(SizeForQuality(kMediumFine, large).width, 1126);
    EXPECT_EQ(SizeForQuality(kSmallFine, large).height, 500);
}

struct ExposureCase {
    std::int32_t mode, iso, aperture, time;
    double ev;
};

class Exposure : public ::testing::TestWithParam<ExposureCase> {};

TEST_P(Exposure, MovesOnlyInManualModeByThirdsOfAStop) {
    const ExposureCase& c = GetParam();
    BodySettings s;
    s.index[kShootingMode] = c.mode;
    s.index[kIso] = c.iso;
    s.index[kAperture] = c.aperture;
    s.index[kShutterTime] = c.time;
    EXPECT_DOUBLE_EQ(ExposureOffsetEv(s), c.ev);
}

// Three index steps make one stop: ISO 5 to 8 adds 1.0, aperture 19 to 22 takes 1.0 away, time 35
// to 32 adds 1.0. The metered row gives 0 despite its high indexes, and so does manual mode with
// Auto, no aperture and Bulb.
INSTANTIATE_TEST_SUITE_P(Cases, Exposure,
                         ::testing::Values(ExposureCase{0, 20, 37, 59, 0.0},  // metered
                                           ExposureCase{2, 5, 19, 35, 0.0},   // 100, f/8, 1/60
                                           ExposureCase{2, 8, 19, 35, 1.0},   // ISO 200
                                           ExposureCase{2, 5, 22, 35, -1.0},  // f/11
                                           ExposureCase{2, 5, 19, 32, 1.0},   // 1/30
                                           ExposureCase{2, 1, 0, 1, 0.0}));   // Auto, "-", Bulb

}  // namespace
}  // namespace korva::camera
