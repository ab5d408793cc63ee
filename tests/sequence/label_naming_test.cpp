// Names from a product label on the simulated studio: the test shot's label
// names the run and applies the catalogue's preset; what cannot be read,
// cannot name pictures, or comes from a damaged file changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "capture_fixture.h"
#include "core/atomic_file.h"
#include "ui/rotation/rotation.h"
#include "ui/rotation/spin_export_dialog.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

camera::SimulatedCameraOptions LabelledStudio(const char* label) {
    camera::SimulatedCameraOptions o = QuickCamera();
    o.pictureSize = {1500, 1000};  // a card of ordinary size
    o.labelText = label;
    return o;
}

class LabelNaming : public CaptureRun {
  protected:
    explicit LabelNaming(const char* label = "VASE-0042") : CaptureRun(LabelledStudio(label)) {}

    void write(const std::string& name, const std::string& text) {
        std::ofstream(s.folder.path() / name, std::ios::binary) << text;
    }
    // A test shot, waited for until the preview shows it, with the label
    // option the status line has said what the label did, and its transfer
    // has ended (the table is parked).
    void testShot() {
        ui::Form2& f2 = s.app.form2();
        const std::string before = f2.Text2.Text();
        const long parks = s.sent("1H");
        f2.Image1.ClearPicture();
        f2.Command13_Click();
        ASSERT_TRUE(test::RunEventsUntil(
            [&] {
                return f2.Image1.HasPicture() && s.sent("1H") > parks &&
                       (f2.chkLabelTestShots.Value() == 0 || f2.Text2.Text() != before);
            },
            10));
    }
};

TEST_F(LabelNaming, ATestShotsLabelNamesTheRunAndAppliesItsPreset) {
    setUp("24", "360");
    ui::Form2& f2 = s.app.form2();
    // The product's slot: 12 shots over 180 degrees, saved in slot 2.
    f2.Combo2.SetText("12");
    f2.Combo3.SetText("180");
    f2.Combo10.SetText("2");
    f2.SaveSettings();
    f2.Combo2.SetText("24");
    f2.Combo3.SetText("360");
    f2.Combo10.SetText("");
    // The camera's parameters for the product, kept in the program folder.
    s.app.form1().CameraSetup();
    ASSERT_TRUE(camera->SaveParameters((s.folder.path() / "Vase.cam").string()));
    write("Catalogue.csv", "prefix,preset\nVASE-,Vase\nMUG-,Mug\n");
    write("Preset-Vase.txt", "slot=2\ncamera=Vase.cam\nexport=size=1000 crop=axis\n");

    f2.chkLabelTestShots.SetValue(1);
    camera->clearCalls();
    testShot();
    EXPECT_EQ(f2.Text5.Text(), "VASE-0042");
    EXPECT_EQ(f2.Text2.Text(),
              "Label \"VASE-0042\" (QR Code): File Name set; preset \"Vase\" applied: "
              "Settings2.txt Vase.cam export size=1000 crop=axis");
    EXPECT_EQ(f2.Combo2.Text(), "12");
    EXPECT_EQ(f2.Combo3.Text(), "180");
    EXPECT_EQ(calls("LoadParameters(\"" + (s.folder.path() / "Vase.cam").string() + "\")"), 1);
    // The export starts from the preset's choices, and its window shows them.
    ui::SpinExportDialog& dialog = s.app.rotation().exportDialog();
    dialog.Open();
    EXPECT_EQ(dialog.cmbSize.Text(), "1000");
    EXPECT_EQ(dialog.cmbCrop.Text(), "Square about the axis");
    EXPECT_EQ(dialog.txtQuality.Text(), "90");
    dialog.close();
    EXPECT_TRUE(s.dialogs.shown().empty());

    // "START" then takes the label's name.
    f2.Command4_Click();
    ASSERT_TRUE(waitDone(40));
    EXPECT_TRUE(fs::exists(pictures / "VASE-00420001.jpg"));
    EXPECT_TRUE(fs::exists(pictures / "VASE-00420012.jpg"));
    EXPECT_FALSE(fs::exists(pictures / "VASE-00420013.jpg"));
}

TEST_F(LabelNaming, WithoutTheOptionATestShotLeavesTheNameAlone) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    write("Catalogue.csv", "VASE-,Vase\n");
    testShot();
    EXPECT_EQ(f2.Text5.Text(), "Vase");
    // "Name from Label" reads the picture shown.
    f2.cmdNameFromLabel.Click();
    EXPECT_EQ(f2.Text5.Text(), "VASE-0042");
    EXPECT_EQ(f2.Text2.Text(),
              "Label \"VASE-0042\" (QR Code): File Name set; preset \"Vase\" not read "
              "(Preset-Vase.txt)");
    ASSERT_EQ(s.dialogs.shown().size(), 1u);
    EXPECT_EQ(s.dialogs.shown()[0].text.rfind("Preset \"Vase\" not read.\n", 0), 0u)
        << s.dialogs.shown()[0].text;
}

struct DamagedFiles {
    const char* what;
    const char* catalogue;
    const char* preset;
    const char* status;
    const char* box;
};
void PrintTo(const DamagedFiles& c, std::ostream* os) {
    *os << c.what;
}

class LabelPresetRefused : public LabelNaming,
                           public ::testing::WithParamInterface<DamagedFiles> {};

TEST_P(LabelPresetRefused, TheNameIsSetAndNothingOfThePresetApplied) {
    const DamagedFiles& c = GetParam();
    setUp("24", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Combo2.SetText("12");
    f2.Combo10.SetText("2");
    f2.SaveSettings();
    f2.Combo2.SetText("24");
    f2.Combo10.SetText("5");
    write("Catalogue.csv", c.catalogue);
    write("Preset-Vase.txt", c.preset);
    f2.chkLabelTestShots.SetValue(1);
    testShot();
    EXPECT_EQ(f2.Text5.Text(), "VASE-0042");
    EXPECT_EQ(f2.Text2.Text(), c.status);
    EXPECT_EQ(f2.Combo2.Text(), "24");
    EXPECT_EQ(f2.Combo10.Text(), "5");
    EXPECT_TRUE(s.app.presetExport().words.empty());
    ASSERT_EQ(s.dialogs.shown().size(), 1u);
    EXPECT_EQ(s.dialogs.shown()[0].text, c.box);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LabelPresetRefused,
    ::testing::Values(
        DamagedFiles{"DamagedCatalogue", "VASE-,Vase\nMUG-\n\"CUP,Cup\n", "slot=2\n",
                     "Label \"VASE-0042\" (QR Code): File Name set; Catalogue.csv refused, no "
                     "preset applied",
                     "Catalogue.csv is refused:\nline 2: 1 field, not the two of "
                     "prefix,preset\nline 3: a quoted field is not closed"},
        DamagedFiles{"DamagedPreset", "VASE-,Vase\n",
                     "slot=2\ncamera=../Vase.cam\nexport=size=1000 colour=srgb\n",
                     "Label \"VASE-0042\" (QR Code): File Name set; Preset-Vase.txt refused, "
                     "nothing of it applied",
                     "Preset-Vase.txt is refused:\nline 2: camera parameter file "
                     "\"../Vase.cam\": a file of the program folder by its name, or a full "
                     "path\nline 3: export: the export has no choice \"colour\""}));

// A studio whose card says what no picture may be named.
class FolderLabel : public LabelNaming {
  protected:
    FolderLabel() : LabelNaming("SHELF/7") {}
};

TEST_F(FolderLabel, IsRefusedAsTheNameFieldRefusesIt) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    write("Catalogue.csv", "SHELF,Vase\n");
    write("Preset-Vase.txt", "slot=2\n");
    f2.Combo10.SetText("5");
    f2.chkLabelTestShots.SetValue(1);
    testShot();
    EXPECT_EQ(f2.Text5.Text(), "Vase");
    EXPECT_EQ(f2.Text2.Text(),
              "Label not taken: File Name \"SHELF/7\" may not hold a folder or \"..\"");
    EXPECT_EQ(f2.Combo10.Text(), "5");
    EXPECT_TRUE(s.dialogs.shown().empty());
}

// A studio without a card.
class NoLabel : public LabelNaming {
  protected:
    NoLabel() : LabelNaming("") {}
};

TEST_F(NoLabel, APictureWithoutALabelSaysSoAndChangesNothing) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    // Before any picture is shown there is nothing to read.
    f2.cmdNameFromLabel.Click();
    EXPECT_EQ(f2.Text2.Text(), "Name from Label: no picture to read; take a test shot first");
    f2.chkLabelTestShots.SetValue(1);
    testShot();
    EXPECT_EQ(f2.Text5.Text(), "Vase");
    EXPECT_EQ(f2.Text2.Text(), "No label could be read in the picture");
    f2.cmdNameFromLabel.Click();
    EXPECT_EQ(f2.Text5.Text(), "Vase");
    EXPECT_EQ(f2.Text2.Text(), "No label could be read in the picture");
}

}  // namespace
}  // namespace korva
