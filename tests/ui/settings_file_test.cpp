// "Save Settings" and "Get Settings" on the main window: the file of the
// chosen slot in the program folder, the thirty fields and their reactions,
// and reading that stops at the first line that does not fit.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_bytes.h"
#include "support/studio.h"
#include "ui/working_folder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using test::FirstLines;
using test::ReadBytes;
using test::WriteBytes;

// The thirty saved fields, in file order, as the window shows them.
std::vector<std::string> Thirty(ui::Form2& f) {
    std::vector<std::string> v{std::to_string(f.VScroll1.Value()),
                               f.Combo2.Text(),
                               f.Combo3.Text(),
                               f.Combo4.Text(),
                               f.Combo5.Text(),
                               f.Combo9.Text(),
                               std::to_string(f.Slider1.Value())};
    for (ui::CheckField* box : {&f.Check1, &f.Check2, &f.Check3, &f.Check4, &f.Check5, &f.Check6,
                                &f.Check8, &f.Check11, &f.Check12, &f.Check13, &f.Check14,
                                &f.Check16, &f.Check19, &f.Check21, &f.Check22, &f.Check27})
        v.push_back(std::to_string(box->Value()));
    for (const std::string& text : {f.Dir1.Path(), f.Text4.Text(), f.Text25.Text(), f.Text33.Text(),
                                    f.Text34.Text(), f.Text37.Text(), f.Text38.Text()})
        v.push_back(text);
    return v;
}

// The program on the controller simulator, found on port 1, with a folder of
// pictures to point the lists at.
class SettingsFileTest : public ::testing::Test {
  protected:
    SettingsFileTest() {
        // create_directory makes one level at a time, so "run1" has to come before "run1/images".
        for (const char* sub : {"run1", "run1/images", "run2", "gone"})
            fs::create_directory(s.folder.path() / sub);
    }
    std::string sub(const char* name) const { return (s.folder.path() / name).string(); }

    // Every field of the file away from its value in `set`: a reader that
    // skipped a line leaves it showing.
    void setFirst() {
        f.Combo5.SetText("Gyra-A");
        f.Combo2.SetText("24");
        f.Combo3.SetText("180");
        f.Combo4.SetText("9");
        f.Combo9.SetText("1/4");
        f.Slider1.SetValue(7);
        for (ui::CheckField* on : {&f.Check2, &f.Check4, &f.Check6, &f.Check8, &f.Check11,
                                   &f.Check13, &f.Check16, &f.Check21, &f.Check12})
            on->SetValue(1);
        for (ui::CheckField* off :
             {&f.Check1, &f.Check3, &f.Check5, &f.Check14, &f.Check19, &f.Check22, &f.Check27})
            off->SetValue(0);
        f.Dir1.SetPath(sub("run1"));
        f.Text4.SetText(sub("run1") + "/images");
        f.Text25.SetText(sub("run1"));
        f.Text33.SetText("7000");
        f.Text34.SetText("5600");
        f.Text37.SetText("5400");
        f.Text38.SetText("3500");
    }
    void setSecond() {
        f.VScroll1.SetValue(3);  // a port with nothing on it
        f.Combo5.SetText("Gyra-B");
        f.Combo2.SetText("36");
        f.Combo3.SetText("90");
        f.Combo4.SetText("3");
        f.Combo9.SetText("1/2");
        f.Slider1.SetValue(20);
        for (ui::CheckField* off : {&f.Check2, &f.Check4, &f.Check6, &f.Check8, &f.Check11,
                                    &f.Check13, &f.Check16, &f.Check21, &f.Check12})
            off->SetValue(0);
        for (ui::CheckField* on :
             {&f.Check1, &f.Check3, &f.Check5, &f.Check14, &f.Check19, &f.Check22, &f.Check27})
            on->SetValue(1);
        f.Dir1.SetPath(sub("run2"));
        f.Text4.SetText(sub("run2"));
        f.Text25.SetText(sub("run2"));
        f.Text33.SetText("1");
        f.Text34.SetText("2");
        f.Text37.SetText("3");
        f.Text38.SetText("4");
    }

    WorkingFolderGuard workingFolder;
    Studio s;
    ui::Form2& f = s.app.form2();
};

TEST_F(SettingsFileTest, SlotNamesTheFileInTheProgramFolder) {
    TempDir elsewhere;
    // With the working folder somewhere else, a name built relative to it would leave a file
    // there. That folder must still be empty at the end.
    fs::current_path(elsewhere.path());
    f.Command11.Click();
    EXPECT_TRUE(fs::exists(s.folder.path() / "Settings.txt"));
    // The slot text goes between "Settings" and ".txt". The untouched selector gives plain
    // "Settings.txt", and "3" gives "Settings3.txt".
    f.Combo10.SetText("3");
    f.Command11.Click();
    EXPECT_TRUE(fs::exists(s.folder.path() / "Settings3.txt"));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_EQ(f.SettingsFileName(), (s.folder.path() / "Settings3.txt").string());
}

TEST_F(SettingsFileTest, ASlotThatNamesAFolderIsRefusedAndNothingIsWrittenOrRead) {
    const fs::path escaped = s.folder.path().parent_path() / "slot-escaped.txt";
    fs::remove(escaped);
    WriteBytes(escaped, "");
    fs::create_directory(s.folder.path() / "Settingsx");  // so the ".." resolves
    f.Text38.SetText("1234");
    for (const char* slot : {"x/../../slot-escaped", "/tmp/x", ".."}) {
        SCOPED_TRACE(slot);
        s.dialogs.clear();
        f.Combo10.SetText(slot);
        f.Command11.Click();
        f.Command12.Click();
        EXPECT_EQ(s.dialogs.messages(),
                  std::vector<std::string>(2, "Settings slot \"" + std::string(slot) +
                                                  "\" may not hold a folder or \"..\""));
    }
    EXPECT_EQ(ReadBytes(escaped), "");
    EXPECT_EQ(f.Text38.Text(), "1234");
    fs::remove(escaped);
}

TEST_F(SettingsFileTest, SaveThenGetLeavesAllThirtyFieldsAsTheyWere) {
    s.connect();
    ASSERT_EQ(f.Text1.Text(), "Gyra Found");
    setFirst();
    const std::vector<std::string> saved = Thirty(f);
    f.Combo10.SetText("4");
    f.Command11.Click();
    const std::string bytes = ReadBytes(s.folder.path() / "Settings4.txt");
    EXPECT_TRUE(bytes.starts_with("2\r\n\"24\"\r\n\"180\"\r\n\"9\"\r\n\"Gyra-A\"\r\n")) << bytes;

    setSecond();
    ASSERT_EQ(f.Text1.Text(), "Gyra Not Found");
    f.Command12.Click();
    EXPECT_EQ(Thirty(f), saved);
    // Port 1 came back, and with it the controller.
    EXPECT_EQ(f.Text1.Text(), "Gyra Found");
    EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST_F(SettingsFileTest, FileCutAfterLineTwentySetsTheFirstTwentyFields) {
    setFirst();
    const std::vector<std::string> saved = Thirty(f);
    f.Command11.Click();
    const fs::path file = s.folder.path() / "Settings.txt";
    WriteBytes(file, FirstLines(ReadBytes(file), 20));

    setSecond();
    f.VScroll1.SetValue(1);
    const std::vector<std::string> before = Thirty(f);
    f.Command12.Click();
    std::vector<std::string> expected(saved.begin(), saved.begin() + 20);
    expected.insert(expected.end(), before.begin() + 20, before.end());
    EXPECT_EQ(Thirty(f), expected);
    EXPECT_EQ(f.Text2.Text(), "Settings read to line 20 of Settings.txt");
}

// A folder deleted since the save is not taken: the folder list stays where
// it is, the image folder goes back to its prompt (a run asks for one), the
// operator is told, and the lines after it are read.
TEST_F(SettingsFileTest, ADeletedFolderIsNotTakenAndTheRestIsRead) {
    setFirst();
    // Both the folder list and the image folder are saved with the path that is about to go,
    // because the reader treats them differently.
    f.Dir1.SetPath(sub("gone"));
    f.Text4.SetText(sub("gone"));
    f.Command11.Click();
    setSecond();
    f.VScroll1.SetValue(1);
    fs::remove(sub("gone"));

    f.Command12.Click();
    // Still the folder from `setSecond`. The list's own missing folder is not named in the
    // message; the image folder's is.
    EXPECT_EQ(f.Dir1.Path(), sub("run2"));
    EXPECT_EQ(f.Text4.Text(), "Image Folder");
    EXPECT_EQ(f.Text25.Text(), sub("run1"));
    // The last line of the file, so the reader went on past both missing folders to the end.
    EXPECT_EQ(f.Text38.Text(), "3500");
    EXPECT_EQ(s.dialogs.messages(),
              std::vector<std::string>{
                  "Settings.txt names folders that are not here; choose them again:\n"
                  "Image Folder \"" +
                  sub("gone") + "\""});
}

// A folder line is taken only when it names, in full and without "..", a
// folder that is here; the prompt stands for no folder chosen.
TEST_F(SettingsFileTest, AFolderLineIsTakenOnlyWhenItNamesAFolderThatIsHere) {
    const struct {
        const char* what;
        std::string value;
        bool taken;
    } cases[] = {
        {"a folder that is here", sub("run1/images"), true},
        {"the prompt", "Image Folder", true},
        {"a folder relative to the working folder", "../../../etc", false},
        {"a folder relative to the working folder, here", "run2", false},
        {"a way out through \"..\"", sub("run2") + "/../../..", false},
        {"a folder that is not here", sub("never"), false},
        {"a file", (s.folder.path() / "Seq404.txt").string(), false},
    };
    // Makes "run2" name a real folder relative to the working folder. It must be refused all the
    // same, because it is not a full path.
    fs::current_path(s.folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setFirst();
        f.Text4.SetText(c.value);
        // The two fields have different prompts. When the case saves a prompt, each field gets its
        // own.
        f.Text25.SetText(c.value == "Image Folder" ? "Root/Drive/Folder" : c.value);
        f.Command11.Click();
        setSecond();
        s.dialogs.clear();
        f.Command12.Click();
        // `setSecond` left another folder in the field, so a refused line is seen to bring back
        // the prompt and not just to leave the field alone.
        EXPECT_EQ(f.Text4.Text(), c.taken ? c.value : "Image Folder");
        EXPECT_EQ(f.Text25.Text(),
                  c.taken && c.value != "Image Folder" ? c.value : "Root/Drive/Folder");
        EXPECT_EQ(f.Text38.Text(), "3500");
        if (c.taken) {
            EXPECT_TRUE(s.dialogs.messages().empty());
        } else {
            ASSERT_EQ(s.dialogs.messages().size(), 1u);
            // One message lists both refused folders, the image folder first. The search skips the
            // message's opening words and checks the two entries with their line break.
            EXPECT_NE(s.dialogs.messages()[0].find("Image Folder \"" + c.value + "\"\n" +
                                                   "Root/Drive/Folder \"" + c.value + "\""),
                      std::string::npos)
                << s.dialogs.messages()[0];
        }
    }
}

// `line` counts from 1. `value` goes into the file as it is, so texts carry their own quotes and
// numbers have none.
struct UnfitCase {
    const char* what;
    int line;
    const char* value;
};

class UnfitLineTest : public SettingsFileTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitLineTest, StopsReadingThere) {
    const UnfitCase& c = GetParam();
    setFirst();
    f.VScroll1.SetValue(1);
    const std::vector<std::string> saved = Thirty(f);
    f.Command11.Click();
    const fs::path file = s.folder.path() / "Settings.txt";
    std::string bytes = ReadBytes(file);
    const std::string head = FirstLines(bytes, c.line - 1);
    const std::string tail = bytes.substr(FirstLines(bytes, c.line).size());
    WriteBytes(file, head + c.value + "\r\n" + tail);

    setSecond();
    f.VScroll1.SetValue(1);
    const std::vector<std::string> before = Thirty(f);
    f.Command12.Click();
    const std::vector<std::string> now = Thirty(f);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(now[i], i + 1 < c.line ? saved[i] : before[i]) << "line " << i + 1;
    EXPECT_TRUE(s.dialogs.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, UnfitLineTest,
                         ::testing::Values(UnfitCase{"PortOutsideTheSelector", 1, "18"},
                                           UnfitCase{"PortNotANumber", 1, "\"COM1\""},
                                           UnfitCase{"ModelNotInTheList", 5, "\"Gyra-D\""},
                                           UnfitCase{"ZoomOutsideTheSlider", 7, "29"},
                                           UnfitCase{"CheckValueThree", 12, "3"},
                                           UnfitCase{"SlewRateNegative", 4, "\"-5\""},
                                           UnfitCase{"SlewRateZero", 4, "\"0\""},
                                           UnfitCase{"SlewRateBelowOne", 4, "\"0.001\""},
                                           UnfitCase{"SlewRateAWord", 4, "\"abc\""},
                                           UnfitCase{"SlewRateAboveTheList", 4, "\"21\""}),
                         [](const auto& info) { return std::string(info.param.what); });

// A slew rate the list does not offer stops the reading at its line with
// the value and the reason on the status line, and the jog that follows
// turns at the rate the window had: "-5" would have gone out as "-533R".
TEST_F(SettingsFileTest, ASlewRateLineTheListDoesNotOfferIsNotTakenAndNeverSent) {
    setFirst();
    f.Combo4.SetText("-5");
    f.Command11.Click();
    f.Combo4.SetText("3");
    f.Combo5.SetText("Gyra-B");
    f.Command12.Click();
    EXPECT_EQ(f.Text2.Text(),
              "Settings read to line 3 of Settings.txt; line 4: Slew Rate \"-5\" is not a whole "
              "number of RPM from 1 to 20");
    EXPECT_EQ(f.Combo4.Text(), "3");
    EXPECT_EQ(f.Combo5.Text(), "Gyra-B");

    s.connect();
    ASSERT_EQ(f.Text1.Text(), "Gyra Found");
    s.sim.clearReceived();
    f.Command1.Press(1);
    const std::vector<std::string> sent = s.sim.commands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "320R");
    EXPECT_EQ(sent.back(), "+S");
    f.Command1.Release(1);
}

TEST_F(SettingsFileTest, FileSavedBeforeAnyModelWasChosenReadsBackWhole) {
    f.Text38.SetText("3333");
    f.Command11.Click();
    // A model is chosen after the save, so the read has to take the choice away again.
    f.Combo5.SetText("Gyra-C");
    f.Text38.SetText("1");
    f.Command12.Click();
    EXPECT_EQ(f.Combo5.ListIndex(), -1);
    // Comes from the last line, which shows that the unchosen fields above it did not stop the
    // reading.
    EXPECT_EQ(f.Text38.Text(), "3333");
    EXPECT_EQ(f.Combo2.Text(), "Number of Shots");
    EXPECT_EQ(f.Combo3.Text(), "Deg of Rotation");
    EXPECT_EQ(f.Combo9.Text(), "Pixel Reduction");
}

TEST_F(SettingsFileTest, ReadsAFileWrittenOnWindows) {
    // Windows paths, CR LF, and an "é" in the Windows code page.
    const std::string file =
        "1\r\n\"24\"\r\n\"360\"\r\n\"18\"\r\n\"Gyra-B\"\r\n\"Pixel Reduction\"\r\n1\r\n"
        "0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"
        "\"C:\\Program "
        "Files\\KORVA-IMAGING\"\r\n\"C:\\Bilder\\Vase\"\r\n\"C:\\Bilder\\Caf\xe9\"\r\n"
        "\"6915\"\r\n\"5490\"\r\n\"5370\"\r\n\"3465\"\r\n";
    WriteBytes(s.folder.path() / "Settings7.txt", file);
    const std::string shown = f.Dir1.Path();
    f.Text41.SetText("1200");
    f.Combo10.SetText("7");
    f.Command12.Click();
    EXPECT_EQ(f.Combo5.Text(), "Gyra-B");
    EXPECT_EQ(f.Check3.Value(), 1);
    EXPECT_EQ(f.Dir1.Path(), shown);
    // Its folders are not here: the fields keep their prompts and the
    // operator is told which they were.
    EXPECT_EQ(f.Text4.Text(), "Image Folder");
    EXPECT_EQ(f.Text25.Text(), "Root/Drive/Folder");
    EXPECT_EQ(
        s.dialogs.messages(),
        std::vector<std::string>{
            "Settings7.txt names folders that are not here; choose them again:\n"
            "Image Folder \"C:\\Bilder\\Vase\"\nRoot/Drive/Folder \"C:\\Bilder\\Caf\u00e9\""});
    EXPECT_EQ(f.Text38.Text(), "3465");
    // The controller reported a "Gyra-D" table: the model list offers it now.
    EXPECT_EQ(f.Combo5.List(3), "Gyra-D");
}

// The check-box lines by their place in the file, as files of the Windows
// program have them: a file whose only 1 is on one line checks that box alone
// ("Auto Paint" brings "Auto Histogram" with it).
TEST_F(SettingsFileTest, EachCheckBoxLineSetsItsOwnBox) {
    struct Line {
        int number;
        ui::CheckField ui::Form2::*box;
        const char* what;
    };
    const Line lines[] = {
        {8, &ui::Form2::Check1, "AutoFile  Reset"},
        {9, &ui::Form2::Check2, "Fast Mode"},
        {10, &ui::Form2::Check3, "Auto Save"},
        {11, &ui::Form2::Check4, "CF Card"},
        {12, &ui::Form2::Check5, "AF Lock"},
        {13, &ui::Form2::Check6, "AEB"},
        {14, &ui::Form2::Check8, "wire release"},
        {15, &ui::Form2::Check11, "Auto Folder"},
        {16, &ui::Form2::Check12, "Auto Histogram"},
        {17, &ui::Form2::Check13, "Reverse"},
        {18, &ui::Form2::Check14, "Manual Mode"},
        {19, &ui::Form2::Check16, "Mirror Lock"},
        {20, &ui::Form2::Check19, "Histogram Overlay"},
        {21, &ui::Form2::Check21, "Auto Paint"},
        {22, &ui::Form2::Check22, "pixel reduction on"},
        {23, &ui::Form2::Check27, "AutoFile Numbering"},
    };
    for (const Line& on : lines) {
        SCOPED_TRACE(on.what);
        std::string file = "1\r\n\"24\"\r\n\"360\"\r\n\"18\"\r\n\"Gyra-B\"\r\n\"1/2\"\r\n1\r\n";
        for (int n = 8; n <= 23; ++n) file += n == on.number ? "1\r\n" : "0\r\n";
        file +=
            "\"C:\\Bilder\"\r\n\"C:\\Bilder\\Vase\"\r\n\"C:\\Bilder\"\r\n"
            "\"6915\"\r\n\"5490\"\r\n\"5370\"\r\n\"3465\"\r\n";
        WriteBytes(s.folder.path() / "Settings.txt", file);
        // All boxes clear before reading; "Auto Paint" first, as clearing it
        // checks "Auto Histogram".
        f.Check21.SetValue(0);
        for (const Line& l : lines) (f.*l.box).SetValue(0);
        f.Text38.SetText("1");
        f.Command12.Click();
        ASSERT_EQ(f.Text38.Text(), "3465") << f.Text2.Text();
        for (const Line& l : lines) {
            const bool checked =
                l.box == on.box || (on.box == &ui::Form2::Check21 && l.box == &ui::Form2::Check12);
            EXPECT_EQ((f.*l.box).Value(), checked ? 1 : 0) << "line " << l.number << " " << l.what;
        }
    }
}

TEST_F(SettingsFileTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    f.Text38.SetText("1111");
    f.Command11.Click();
    const std::string old = ReadBytes(s.folder.path() / "Settings.txt");
    f.Text7.SetText((s.folder.path() / "no such folder").string());
    f.Text38.SetText("2222");
    f.Command11.Click();
    ASSERT_EQ(s.dialogs.messages().size(), 1u);
    EXPECT_EQ(s.dialogs.messages()[0].rfind("Settings not saved.\n", 0), 0u);
    EXPECT_EQ(ReadBytes(s.folder.path() / "Settings.txt"), old);
}

TEST_F(SettingsFileTest, ASlotNeverSavedChangesNothing) {
    setFirst();
    const std::vector<std::string> before = Thirty(f);
    f.Combo10.SetText("9");
    f.Command12.Click();
    EXPECT_EQ(Thirty(f), before);
    // shown() covers input boxes as well as messages: reading an empty slot passes without a box
    // of either kind.
    EXPECT_TRUE(s.dialogs.shown().empty());
}

}  // namespace
}  // namespace korva
