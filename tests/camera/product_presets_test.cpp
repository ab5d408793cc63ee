// Product presets and the label catalogue: files read back as written, every
// damaged line refused with its number, and the longest prefix chosen.

#include <gtest/gtest.h>

#include "camera/product_presets.h"

namespace korva::camera {
namespace {

using Words = std::vector<std::pair<std::string, std::string>>;

// The expected text is compared whole, so the leading comment line and the order slot, camera,
// export are part of the format. The export words share one line, joined by blanks; the first
// equals sign ends the key, so "export=size=1500 crop=axis" still splits into two words.
TEST(ProductPresetTest, APresetReadsBackAsWritten) {
    const Preset vase{"2", "Vase.cam", Words{{"size", "1500"}, {"crop", "axis"}}};
    const std::string file = FormatPreset(vase);
    EXPECT_EQ(file,
              "# KORVA-IMAGING preset\nslot=2\ncamera=Vase.cam\nexport=size=1500 crop=axis\n");
    std::vector<std::string> errors;
    // The parser returns an optional, which equals a plain Preset just when it holds one, so this
    // also checks that the parse succeeded.
    EXPECT_EQ(ParsePreset(file, &errors), vase);
    // By hand: CR LF, blanks around keys and values, comments, the empty slot,
    // a full path to the parameter file.
    const auto byHand = ParsePreset(
        "# mugs\r\n\r\n  slot =  \r\ncamera = /srv/studio/Mug.CAM\r\nexport=quality=80\r\n",
        &errors);
    // The message is evaluated when the assertion fails, so it relies on a refusal leaving at
    // least one error behind.
    ASSERT_TRUE(byHand) << errors.front();
    // An empty slot is kept as an empty string rather than refused, the ".CAM" ending is accepted
    // in capitals, and the path keeps the case it was written in.
    EXPECT_EQ(*byHand, (Preset{"", "/srv/studio/Mug.CAM", Words{{"quality", "80"}}}));
}

// One damaged file: "what" names the case in the test output, and "errors" is the full list
// expected, in the order of the lines.
struct DamagedPreset {
    const char* what;
    const char* text;
    std::vector<std::string> errors;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamagedPreset. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DamagedPreset& c, std::ostream* os) {
    *os << c.what;
}

class DamagedPresetTest : public ::testing::TestWithParam<DamagedPreset> {};

// Whole lists are compared, so a missing message, an extra one or another order fails the case.
TEST_P(DamagedPresetTest, IsRefusedLineByLine) {
    const DamagedPreset& c = GetParam();
    std::vector<std::string> errors;
    EXPECT_FALSE(ParsePreset(c.text, &errors));
    EXPECT_EQ(errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPresetTest,
    ::testing::Values(
        DamagedPreset{"UnknownKeyAndBadSlotBothNamed",
                      "slot=../2\ncolour=red\ncamera=Vase.cam\n",
                      {"line 1: settings slot \"../2\" may not hold a folder or \"..\"",
                       "line 2: unknown key \"colour\" (keys: slot, camera, export)"}},
        DamagedPreset{"NoEqualsSign", "# fine\nslot 2\n", {"line 2: \"slot 2\" is not key=value"}},
        DamagedPreset{"KeyTwice", "slot=1\nslot=2\n", {"line 2: \"slot\" is given twice"}},
        DamagedPreset{"ControlCharacter",
                      "slot=1\ncamera=Va\x01se.cam\n",
                      {"line 2: holds a control character"}},
        DamagedPreset{"CameraFileNotACamFile",
                      "camera=Vase.txt\n",
                      {"line 1: camera parameter file \"Vase.txt\": a camera parameter file ends "
                       "in \".cam\""}},
        DamagedPreset{"CameraFileInAnotherFolder",
                      "camera=cams/Vase.cam\n",
                      {"line 1: camera parameter file \"cams/Vase.cam\": a file of the program "
                       "folder by its name, or a full path"}},
        DamagedPreset{"CameraPathClimbsOut",
                      "camera=/srv/../etc/x.cam\n",
                      {"line 1: camera parameter file \"/srv/../etc/x.cam\": the path may not "
                       "hold \"..\""}},
        DamagedPreset{
            "EmptyCamera", "camera=\n", {"line 1: no camera parameter file after \"camera=\""}},
        DamagedPreset{"ExportChoiceUnknown",
                      "export=size=1500 colour=srgb\n",
                      {"line 1: export: the export has no choice \"colour\""}},
        DamagedPreset{"ExportValueOfTheWrongKind",
                      "export=size=big\n",
                      {"line 1: export: size=big: not a whole number"}},
        DamagedPreset{"ExportWordWithoutValue",
                      "export=size\n",
                      {"line 1: export: \"size\" is not KEY=VALUE"}},
        DamagedPreset{"ExportNamesTheOutput",
                      "export=base=Vase\n",
                      {"line 1: export: the output's name (base=) is the run's, not the "
                       "preset's"}},
        DamagedPreset{"ExportChoiceTwice",
                      "export=size=1500 size=2000\n",
                      {"line 1: export: \"size\" is given twice"}},
        DamagedPreset{
            "EmptyExport", "export=  \n", {"line 1: export: no export choices after \"export=\""}},
        DamagedPreset{"BindsNothing",
                      "# only a comment\n\n",
                      {"the preset binds nothing: no slot, camera or export line"}}));

TEST(ProductPresetTest, ScriptWordsMakeThePresetTheFileWouldHold) {
    std::vector<std::string> errors;
    const auto p = PresetFromWords(
        Words{{"slot", "3"}, {"size", "1000"}, {"camera", "Mug.cam"}, {"direction", "ccw"}},
        &errors);
    ASSERT_TRUE(p) << errors.front();
    // The slot and camera words are picked out wherever they stand, and the rest become export
    // words in their given order: size stood before camera and direction after it, and they end up
    // side by side.
    EXPECT_EQ(*p, (Preset{"3", "Mug.cam", Words{{"size", "1000"}, {"direction", "ccw"}}}));
    // Refused as the file would be, without the line numbers of a file nobody wrote.
    EXPECT_FALSE(PresetFromWords(Words{{"slot", "1"}, {"slot", "2"}}, &errors));
    EXPECT_EQ(errors, std::vector<std::string>{"\"slot\" is given twice"});
    // The error list still holds the message of the refusal before. The comparison below expects
    // exactly one entry, so a refused call has to replace old messages, not append to them. With
    // words there is no export line to tell keys apart, so "colour" is refused as an export
    // choice, not as an unknown key.
    EXPECT_FALSE(PresetFromWords(Words{{"colour", "red"}}, &errors));
    EXPECT_EQ(errors, std::vector<std::string>{"export: the export has no choice \"colour\""});
}

// An empty refusal means the name is accepted; a blank inside a name is fine. The backslash is
// refused like the slash, whatever the platform's own separator is.
TEST(ProductPresetTest, PresetNamesArePlainFileNames) {
    EXPECT_EQ(PresetFileName("Vase"), "Preset-Vase.txt");
    EXPECT_EQ(PresetNameRefusal("Vase 2"), "");
    for (const char* bad : {"", "a/b", "..", "x\\y"})
        EXPECT_EQ(PresetNameRefusal(bad), "may not be empty or hold a folder or \"..\"") << bad;
    EXPECT_EQ(PresetNameRefusal(".hidden"), "may not start with \".\"");
}

// The header gives no row and neither does the comment, so five lines make three rows, in file
// order. Inside quotes a comma belongs to the field and a doubled quote stands for one.
TEST(CatalogueTest, RowsWithHeaderQuotesAndBlanks) {
    std::vector<std::string> errors;
    const auto rows = ParseCatalogue(
        "Prefix,Preset\r\n"
        "VASE-, Vase\r\n"
        "# mugs\r\n"
        "\"MUG, \"\"big\"\"\",Mug\r\n"
        "  VASE-9  ,  Tall vase  \r\n",
        &errors);
    ASSERT_TRUE(rows) << errors.front();
    EXPECT_EQ(*rows, (std::vector<CatalogueRow>{
                         {"VASE-", "Vase"}, {"MUG, \"big\"", "Mug"}, {"VASE-9", "Tall vase"}}));
    // The longest prefix a label starts with; letter case counts.
    EXPECT_EQ(FindCatalogueRow(*rows, "VASE-0042")->preset, "Vase");
    // "VASE-9001" starts with both "VASE-" and "VASE-9"; the second wins by length, although it
    // stands later in the file. A label without a match gives a null pointer, so callers must test
    // before reading the preset.
    EXPECT_EQ(FindCatalogueRow(*rows, "VASE-9001")->preset, "Tall vase");
    EXPECT_EQ(FindCatalogueRow(*rows, "vase-0042"), nullptr);
    EXPECT_EQ(FindCatalogueRow(*rows, "CUP-1"), nullptr);
    // An empty catalogue is no error.
    EXPECT_EQ(ParseCatalogue("", &errors), std::vector<CatalogueRow>{});
}

TEST(CatalogueTest, EveryDamagedLineIsNamed) {
    std::vector<std::string> errors;
    EXPECT_FALSE(
        ParseCatalogue("prefix,preset\n"
                       "VASE-,Vase\n"
                       "MUG-\n"
                       "CUP-,Cup,notes\n"
                       ",Plate\n"
                       "\"BOWL-,Bowl\n"
                       "JAR-,../Jar\n"
                       "VASE-,Other\n"
                       "PAN-,.Pan\n"
                       "BO\"X,Box\n"
                       "\"LID\" x,Lid\n",
                       &errors));
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "line 3: 1 field, not the two of prefix,preset",
                          "line 4: 3 fields, not the two of prefix,preset",
                          "line 5: no label prefix",
                          "line 6: a quoted field is not closed",
                          "line 7: preset name \"../Jar\" may not be empty or hold a folder or "
                          "\"..\"",
                          "line 8: prefix \"VASE-\" is given twice",
                          "line 9: preset name \".Pan\" may not start with \".\"",
                          "line 10: a quote inside a field that is not quoted",
                          "line 11: text after a quoted field",
                      }));
}

}  // namespace
}  // namespace korva::camera
