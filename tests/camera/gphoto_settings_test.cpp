// Settings through libgphoto2 on the emulated EOS body: the program's indexes
// land on the body's own values, what libgphoto2 cannot reach says so, a dial
// turned on the body is noticed, and parameter files restore the body.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "camera/setting_ids.h"
#include "camera_rigs.h"
#include "camera_spy.h"
#include "core/atomic_file.h"
#include "support/ptpip_eos.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

namespace eos = ptpip::eos;

// Each test gets a fresh fixture: an emulated body is started, a camera is connected to its port
// path, and the EOS family is selected before the test body runs. The order matters, because the
// port path is taken from an emulator that has started. Tests then look at a setting from two
// sides: emulator.Property gives the body's raw value, while the camera's getters give the
// program's number after a ReadSettings.
class GphotoSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(emulator.Start(&error)) << error;
        camera = std::make_unique<camera::GphotoCamera>(test::QuickGphoto(emulator.PortPath()));
        ASSERT_TRUE(camera->InitCamera());
        ASSERT_TRUE(camera->SelectCamera(camera::Family::Eos, 0));
    }

    // The setting as the body now has it, through ReadSettings.
    std::int32_t index(std::int32_t id) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. An error from the getter becomes -1.
        EXPECT_TRUE(camera->ReadSettings());
        const camera::CamResult<std::int32_t> r = camera->GetSettingIndex(id);
        return r.value_or(-1);
    }

    // Members are destroyed in reverse order of declaration, so declaring the camera after the
    // emulator lets it close while the body is still there.
    ptpip::Emulator emulator;  // outlives the camera
    std::unique_ptr<camera::GphotoCamera> camera;
    TempDir dir;
};

// One setting in both numberings: f/5.6, for example, is index 16 to the program and 0x30 to the
// body.
struct SettingCase {
    const char* what;
    std::function<camera::CamResult<>(camera::Camera&)> set;
    std::int32_t id;
    std::int32_t index;  // the program's index read back
    std::uint16_t property;
    std::uint32_t raw;  // the body's own value
};

TEST_F(GphotoSettings, ProgramIndexesLandOnTheBodysOwnValues) {
    const SettingCase cases[] = {
        {"f/5.6 at 1/60 s", [](camera::Camera& c) { return c.SetExposure(2, 16, 35); },
         camera::kAperture, 16, eos::kAperture, 0x30},
        {"1/60 s", [](camera::Camera& c) { return c.SetExposure(2, 16, 35); }, camera::kShutterTime,
         35, eos::kShutterSpeed, 0x68},
        {"ISO 250", [](camera::Camera& c) { return c.SetSettingIndex(camera::kIso, 9); },
         camera::kIso, 9, eos::kIso, 0x53},
        {"shade", [](camera::Camera& c) { return c.SetSettingIndex(camera::kWhiteBalance, 2); },
         camera::kWhiteBalance, 2, eos::kWhiteBalance, 8},
        {"small fine JPEG", [](camera::Camera& c) { return c.SetQuality(1, 5, 3, 3); },
         camera::kImageQuality, camera::kSmallFine, eos::kImageFormat, 0x2300},
        {"RAW + JPEG", [](camera::Camera& c) { return c.SetQuality(2, 5, 0, 0); },
         camera::kImageQuality, camera::kRawPlusJpeg, eos::kImageFormat,
         eos::kRawPlusLargeFineJpeg},
    };
    // The cases share one body and nothing is reset between them, so each starts from what the one
    // before left.
    for (const SettingCase& c : cases) {
        const camera::CamResult<> r = c.set(*camera);
        ASSERT_TRUE(r) << c.what << ": " << r.error().message;
        // The raw value is checked before index() reads the settings back, so a wrong write and a
        // wrong translation on reading show up as separate failures.
        EXPECT_EQ(emulator.Property(c.property), c.raw) << c.what;
        EXPECT_EQ(index(c.id), c.index) << c.what;
    }
}

TEST_F(GphotoSettings, AValueTheBodyLacksIsRefusedAndChangesNothing) {
    // Index 1 is the program's f/1.0. The body starts at f/8.0, raw 0x38 and index 19, and must
    // still be there after the refusal.
    const camera::CamResult<> r = camera->SetExposure(2, 1, 35);  // f/1.0 on an f/4 lens
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, camera::CamErrc::BadArgument);
    EXPECT_EQ(r.error().message, "The camera offers no \"1.0\" for its aperture");
    EXPECT_EQ(emulator.Property(eos::kAperture), 0x38u);
    EXPECT_EQ(index(camera::kAperture), 19);  // f/8.0
}

TEST_F(GphotoSettings, APictureStyleIsSetButItsValuesAreOutOfReach) {
    std::int32_t contrast = 2, sharpness = 5, saturation = 0, tone = 0;
    const camera::CamResult<> r =
        camera->SetPictureStyle(true, camera::kMonochromeStyle, contrast, sharpness, saturation,
                                true, tone, true, 0, false, 0, false);
    // The call reports unsupported although part of it took effect: the style itself has reached
    // the body, as the raw property below shows.
    ASSERT_TRUE(r.unsupported());
    EXPECT_EQ(r.error().message.rfind("The picture style was set, but its contrast", 0), 0u);
    EXPECT_EQ(contrast, 2);  // not pretended
    EXPECT_EQ(emulator.Property(eos::kPictureStyle), 0x86u);
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetStyleValue(camera::kStyle).value_or(-1), camera::kMonochromeStyle);
    EXPECT_EQ(camera->GetStyleValue(camera::kStyleCount).value_or(-1), 9);
    EXPECT_TRUE(camera->GetStyleValue(camera::kContrast).unsupported());
    EXPECT_TRUE(camera->HasPictureStyle().value_or(false));
}

TEST_F(GphotoSettings, TheWhiteBalanceShiftGoesBothWays) {
    ASSERT_TRUE(camera->SetWbShift(true, 3, -2));
    EXPECT_EQ(emulator.Property(eos::kWbAdjustA), 3u);
    // The property is unsigned, so -2 comes back as 0xFFFFFFFE and needs the cast to compare as a
    // signed shift.
    EXPECT_EQ(static_cast<std::int32_t>(emulator.Property(eos::kWbAdjustB)), -2);
    ASSERT_TRUE(camera->ReadSettings());
    EXPECT_EQ(camera->GetWbShift(camera::kAmberBlue).value_or(0), 3);
    EXPECT_EQ(camera->GetWbShift(camera::kGreenMagenta).value_or(0), -2);
    EXPECT_EQ(camera->SetWbShift(true, 10, 0).error().code, camera::CamErrc::BadArgument);
}

TEST_F(GphotoSettings, ADialTurnedOnTheBodyIsNoticed) {
    // The spy has to be in place before the dial turns, or the notice could pass unseen.
    test::CameraSpy spy(*camera);
    ASSERT_TRUE(emulator.TurnDial(eos::kAperture, 0x30));  // f/5.6
    // The 16 in the notice is the program's index for f/5.6, not the body's raw 0x30.
    EXPECT_TRUE(test::RunEventsUntil([&] { return spy.count("ValueNotice 22 16") == 1; }, 5));
}

TEST_F(GphotoSettings, ParameterFilesRestoreTheBody) {
    const std::string path = (dir.path() / "Shoe.cam").string();
    ASSERT_TRUE(camera->SaveParameters(path));
    std::string text, error;
    ASSERT_TRUE(core::ReadWholeFile(path, &text, &error));
    // The file holds the body's label, 8, not the index 19 or the raw 0x38. The newlines on both
    // sides make this match a whole line, so "8.0" would not pass.
    EXPECT_NE(text.find("\naperture = 8\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("capturetarget"), std::string::npos);  // the session's choice

    // Moves the body to f/5.6 first, so that finding 0x38 after loading proves the file was
    // applied.
    ASSERT_TRUE(camera->SetExposure(2, 16, 35));
    const camera::CamResult<> loaded = camera->LoadParameters(path);
    EXPECT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(emulator.Property(eos::kAperture), 0x38u);

    // A file the simulated camera wrote is not taken at all.
    const std::string other = (dir.path() / "Simulated.cam").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(other) << "# KORVA camera parameters\nformat = 1\niso = 5\n";
    ASSERT_TRUE(camera->SetExposure(2, 16, 35));
    const camera::CamResult<> refused = camera->LoadParameters(other);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "Camera parameters not loaded from " + other +
                  ": line 2: not a parameter file of a camera driven through libgphoto2");
    EXPECT_EQ(emulator.Property(eos::kAperture), 0x30u);
}

TEST_F(GphotoSettings, AFileWithARefusedValueLeavesTheBodyAsItWasAndNamesTheLine) {
    const std::string path = (dir.path() / "Part.cam").string();
    std::ofstream(path) << "# KORVA camera parameters (libgphoto2)\nformat = gphoto2\n"
                           "aperture = 5.6\n\nshutterspeed = 1/125\nnosuchsetting = 1\n";
    const camera::CamResult<> r = camera->LoadParameters(path);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find(": line 6 (nosuchsetting = 1) was refused: "),
              std::string::npos)
        << r.error().message;
    // Only the end state is checked, so this holds whether earlier values are put back or were
    // never sent.
    EXPECT_EQ(emulator.Property(eos::kAperture), 0x38u);      // f/8, as before
    EXPECT_EQ(emulator.Property(eos::kShutterSpeed), 0x68u);  // 1/60, as before
}

TEST_F(GphotoSettings, WhatAnEosBodyCannotDoSaysUnsupported) {
    EXPECT_TRUE(camera->SetAfLock(true).unsupported());
    EXPECT_TRUE(camera->SetZoom(3).unsupported());
    EXPECT_TRUE(camera->ConfirmZoom(true).unsupported());
    // The fallback is the opposite of the expected answer, so an error fails the check instead of
    // passing for "no".
    EXPECT_FALSE(camera->HasAfLock().value_or(true));
    EXPECT_TRUE(camera->HasLiveView().value_or(false));
    EXPECT_FLOAT_EQ(camera->GetComponentVersion().value_or(0), 2.5f);
}

}  // namespace
}  // namespace korva
