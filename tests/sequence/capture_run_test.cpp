// Capture runs from end to end: full and part turns, numbering, failures.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture_fixture.h"
#include "core/atomic_file.h"
#include "imaging/jpeg_file.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

TEST_F(CaptureRun, AFullTurnStoresEveryPictureAtItsOwnAngleAndAdvancesTheNumbers) {
    setUp("08", "360");
    s.sim.clearReceived();
    start();
    ASSERT_TRUE(waitDone()) << s.app.form2().Text2.Text();
    ui::Form2& f2 = s.app.form2();
    for (int i = 1; i <= 8; ++i) {
        const fs::path file = pictures / ("Vase000" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(fs::exists(file)) << file;
        // Eight shots over a full turn: 45 degrees apart, the first at the start.
        EXPECT_NEAR(StudioAngleOf(file), std::fmod(360.0 - (i - 1) * 45.0, 360.0), 0.5) << file;
    }
    EXPECT_FALSE(fs::exists(pictures / "Vase0009.jpg"));
    EXPECT_EQ(f2.Text9.Text(), "100");
    EXPECT_EQ(f2.Text6.Text(), "101");
    EXPECT_EQ(s.app.form1().Text21.Text(), "8");
    EXPECT_EQ(f2.ProgressBar2.Value(), 8);
    // Back where it started after a full turn of eight moves.
    EXPECT_NEAR(
        s.sim.stage().angleDeg < 180 ? s.sim.stage().angleDeg : s.sim.stage().angleDeg - 360, 0,
        0.5);
    // The table's set-up rows, then each picture's move and its stop wait,
    // then the park.
    std::vector<std::string> expected{"2V", "2W", "1H", "5K", "3000P", "2000R", "520D"};
    for (int i = 0; i < 8; ++i) {
        expected.push_back("-800S");
        expected.push_back("I");
    }
    expected.push_back("1H");
    EXPECT_EQ(s.sim.commands(), expected);
}

TEST_F(CaptureRun, EachPictureIsShownEverywhereAndTheOneBeforeItBesideIt) {
    setUp("02", "360");
    start();
    ASSERT_TRUE(waitDone());
    const std::string last = (pictures / "Vase0002.jpg").string();
    const ui::PictureBox& preview = s.app.form2().Image1;
    EXPECT_EQ(preview.FileName(), last);
    ASSERT_TRUE(preview.HasPicture());
    for (const ui::PictureBox* box : {&s.app.form4().Image1, &s.app.form6().Image1}) {
        EXPECT_EQ(box->FileName(), last) << box->objectName().toStdString();
        EXPECT_EQ(box->Picture(), preview.Picture()) << box->objectName().toStdString();
    }
    // The analysis window's previous picture is the bitmap written for it.
    const ui::PictureBox& previous = s.app.form6().Image2;
    const fs::path dump = s.folder.path() / "Dump2.bmp";
    EXPECT_EQ(previous.FileName(), dump.string());
    const QImage written(QString::fromStdString(dump.string()));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(previous.Picture().convertToFormat(QImage::Format_RGB32),
              written.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(previous.Picture(), preview.Picture());
    EXPECT_FALSE(s.app.form6().Image1.isEnabled());
    EXPECT_FALSE(previous.isEnabled());
}

TEST_F(CaptureRun, APartTurnMakesOneMoveFewerThanItsShots) {
    setUp("04", "180");
    start();
    ASSERT_TRUE(waitDone()) << s.app.form2().Text2.Text();
    EXPECT_EQ(s.sent("-1067S"), 3);
    EXPECT_NEAR(StudioAngleOf(pictures / "Vase0004.jpg"), 360 - 180, 0.5);
}

TEST_F(CaptureRun, ASecondRunIsNumberedFromTheNextFolderNumber) {
    setUp("04", "360");
    start();
    ASSERT_TRUE(waitDone());
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_TRUE(fs::exists(pictures / "Vase0104.jpg"));
    EXPECT_EQ(s.app.form2().Text6.Text(), "201");
}

TEST_F(CaptureRun, AFailedWriteEndsTheRunAndSaysWhere) {
    setUp("04", "360");
    camera->FailNextWrites(1);
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_NE(s.app.form2().Text2.Text().find("Picture not saved"), std::string::npos)
        << s.app.form2().Text2.Text();
    EXPECT_EQ(s.app.form2().Text6.Text(), "1");
}

TEST_F(CaptureRun, ATurntableThatStopsAnsweringEndsTheRunCleanly) {
    setUp("04", "360");
    s.app.link().setReplyTimeout(0.3);
    s.sim.dropAcks(2);  // the first move's "*" and the "I" after it
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(s.app.form2().Text1.Text().rfind("No reply from turntable", 0), 0u)
        << s.app.form2().Text1.Text();
    EXPECT_EQ(s.app.form1().Text21.Text(), "4");
}

TEST_F(CaptureRun, SettingChecksRefuseBeforeAnythingIsSent) {
    const struct {
        const char *shots, *angle, *name, *message;
    } cases[] = {
        {"Number of Shots", "360", "Vase", "Select Number of Shots"},
        {"24", "Deg of Rotation", "Vase", "Select Deg 0f Rotation"},
        {"24", "360", "File Name", "File Name? (Seq)"},
        // Counts and angles the lists do not offer, typed or read from a
        // settings file: each would make a nonsense move or a run without end.
        {"-5", "360", "Vase", "Select Number of Shots (\"-5\" is not in the list)"},
        {"99999999999999999999", "360", "Vase",
         "Select Number of Shots (\"99999999999999999999\" is not in the list)"},
        {"1e30", "360", "Vase", "Select Number of Shots (\"1e30\" is not in the list)"},
        {"0", "360", "Vase", "Select Number of Shots (\"0\" is not in the list)"},
        {"24 x", "360", "Vase", "Select Number of Shots (\"24 x\" is not in the list)"},
        {"24", "-90", "Vase", "Select Deg 0f Rotation (\"-90\" is not in the list)"},
        {"24", "0", "Vase", "Select Deg 0f Rotation (\"0\" is not in the list)"},
        {"24", "x400", "Vase", "Select Deg 0f Rotation (\"x400\" is not in the list)"},
        {"24", "1e30", "Vase", "Select Deg 0f Rotation (\"1e30\" is not in the list)"},
        // A base name that would put pictures outside the image folder.
        {"24", "360", "../esc/x",
         "File Name \"../esc/x\" may not hold a folder or \"..\"\nFile Name? (Seq)"},
        {"24", "360", "/tmp/x",
         "File Name \"/tmp/x\" may not hold a folder or \"..\"\nFile Name? (Seq)"},
        {"24", "360", "..", "File Name \"..\" may not hold a folder or \"..\"\nFile Name? (Seq)"},
        // One that would make every picture and the run's record hidden files.
        {"24", "360", ".",
         "File Name \".\" may not start with \".\": its pictures would be hidden files\nFile "
         "Name? (Seq)"},
        {"24", "360", ".Vase",
         "File Name \".Vase\" may not start with \".\": its pictures would be hidden "
         "files\nFile Name? (Seq)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shots) + " shots, " + c.angle + " deg");
        setUp(c.shots, c.angle);
        s.app.form2().Text5.SetText(c.name);
        s.sim.clearReceived();
        s.dialogs.clear();
        start();
        EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(s.dialogs.beeps(), 1);
        EXPECT_EQ(s.sim.received(), "");
        // The run ended before its first shot: the run state is idle again.
        EXPECT_EQ(s.app.form2().Text21.Text(), "Done");
    }
}

// An angle above a full turn, typed or read from a settings file, is a full
// turn: the field shows "360" before the move is computed.
TEST_F(CaptureRun, AnAngleAbove360BecomesAFullTurn) {
    for (const char* angle : {"400", "0361", " 720 ", "99999999999999999999"}) {
        SCOPED_TRACE(angle);
        setUp("04", angle);
        s.dialogs.clear();
        s.sim.clearReceived();
        start();
        EXPECT_EQ(s.app.form2().Combo3.Text(), "360");
        ASSERT_TRUE(waitDone());
        EXPECT_TRUE(s.dialogs.messages().empty());
        EXPECT_EQ(s.sent("-1600S"), 4);
    }
    // Four runs of four pictures, numbered on from run to run.
    EXPECT_TRUE(fs::exists(pictures / "Vase0304.jpg"));
}

// The shoot delay waited before every shot after the first is checked with
// the other settings: a delay the list cannot mean is refused before
// anything is sent, "Manual" and either decimal form are taken.
TEST_F(CaptureRun, AShootDelayTheListCannotMeanIsRefusedBeforeAnythingIsSent) {
    const struct {
        const char* delay;
        bool taken;
    } cases[] = {
        {"-5", false},   {"abc", false}, {"", false},   {"99999", false},
        {"1.5s", false}, {",25", true},  {" 0 ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        setUp("02", "360");
        s.app.form2().Combo1.SetText(c.delay);
        s.sim.clearReceived();
        s.dialogs.clear();
        start();
        if (c.taken) {
            ASSERT_TRUE(waitDone());
            EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{});
            EXPECT_EQ(s.sent("-3200S"), 2);
            continue;
        }
        EXPECT_EQ(s.dialogs.messages(),
                  std::vector<std::string>{"Shoot Delay \"" + std::string(c.delay) +
                                           "\" is not a number of seconds from 0 to 600 or "
                                           "\"Manual\""});
        EXPECT_EQ(s.sim.received(), "");
        EXPECT_EQ(calls("ReleaseShutter"), 0);
        EXPECT_EQ(s.app.form2().Text21.Text(), "Done");
    }
}

// A motion file the loader refuses ends the run with the row and field named,
// before anything is sent, and leaves the table as it was.
TEST_F(CaptureRun, AMotionFileThatWouldBeMisreadEndsTheRunBeforeAnythingIsSent) {
    setUp("04", "360");
    const fs::path file = s.folder.path() / "Seq404.txt";
    std::string good;
    ASSERT_TRUE(core::ReadWholeFile(file, &good, nullptr));
    const size_t row2 = good.find("\"2V\"");  // the second row's command
    ASSERT_NE(row2, std::string::npos);
    const struct {
        std::string cell;
        const char* error;
    } cases[] = {
        {"2\"V\",,\"x\"y\"", "Row 2, command: it holds a stray double quote"},
        {std::string(5000, '9') + "S", "Row 2, command: it is 5001 characters long"},
        {"-99999999999999999999P", "Row 2, command: the number 99999999999999999999"},
        {std::string("\"2\0V\"", 5), "Row 2, command: it holds the control character 0x00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string bad = good;
        bad.replace(row2, 4, c.cell);
        std::string error;
        ASSERT_TRUE(core::WriteFileAtomically(file, bad, &error)) << error;
        s.app.form1().Text4[1]->SetText("kept");
        s.sim.clearReceived();
        s.dialogs.clear();
        start();
        ASSERT_EQ(s.dialogs.messages().size(), 1u);
        EXPECT_NE(s.dialogs.messages()[0].find(c.error), std::string::npos)
            << s.dialogs.messages()[0];
        EXPECT_EQ(s.sim.received(), "");
        EXPECT_EQ(s.app.form2().Text21.Text(), "Done");
        EXPECT_EQ(s.app.form1().Text4[1]->Text(), "kept");
    }
    EXPECT_EQ(calls("ReleaseShutter"), 0);
}

TEST_F(CaptureRun, AnExistingSequenceIsOnlyOverwrittenWhenTheOperatorSaysYes) {
    // "No", and a question nobody answers (its default changes nothing).
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "No" : "unanswered");
        setUp("04", "360");
        s.app.form2().Text6.SetText("7");
        std::ofstream(pictures / "Vase0007.JPG") << "old";
        s.dialogs.clear();
        s.sim.clearReceived();
        if (answered) s.dialogs.queue(core::MsgResult::No);
        start();
        EXPECT_EQ(s.app.form2().Text11.Text(), "Vase0007.JPG");
        EXPECT_EQ(s.app.form2().Text12.Text(), "Vase0007.JPG");
        ASSERT_EQ(s.dialogs.messages().size(), 1u);
        EXPECT_EQ(s.dialogs.messages()[0],
                  "That File Name Sequence Already Exists. Continue and Overwrite the Files?");
        EXPECT_EQ(s.app.form2().Text21.Text(), "Done");  // nothing ran
        EXPECT_EQ(s.sim.received(), "");
        std::string kept;
        EXPECT_TRUE(core::ReadWholeFile(pictures / "Vase0007.JPG", &kept, nullptr));
        EXPECT_EQ(kept, "old");
        EXPECT_FALSE(fs::exists(pictures / "Vase0008.jpg"));
    }
}

TEST_F(CaptureRun, TheOverwriteQuestionLooksInTheImageFolderNotTheWorkingFolder) {
    setUp("04", "360");
    s.app.form2().Text6.SetText("7");
    std::ofstream(pictures / "Vase0007.JPG") << "old";
    // Another window's folder list has moved the working folder elsewhere.
    fs::current_path(s.folder.path());
    s.dialogs.clear();
    s.sim.clearReceived();
    s.dialogs.queue(core::MsgResult::No);
    start();
    EXPECT_EQ(s.dialogs.messages(),
              std::vector<std::string>{
                  "That File Name Sequence Already Exists. Continue and Overwrite the Files?"});
    EXPECT_EQ(s.app.form2().Text11.Text(), "Vase0007.JPG");
    EXPECT_EQ(s.sim.received(), "");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(CaptureRun, AViewerFirstMadeAfterTheImageFolderWasDeletedStartsEmpty) {
    setUp("04", "360");
    // Choosing the image folder made it the working folder; then it goes.
    ASSERT_EQ(fs::current_path(), fs::canonical(pictures));
    fs::remove_all(pictures);
    ASSERT_FALSE(s.app.hasForm4());
    // Made on first use, as a picture's announcement does.
    EXPECT_EQ(s.app.form4().File1.count(), 0);
}

TEST_F(CaptureRun, PixelReductionRewritesEveryStoredPictureSmaller) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Check22.SetValue(1);
    f2.Text31.SetText("14");  // read at 1/2
    f2.Text32.SetText("2");   // write at 1/2
    start();
    ASSERT_TRUE(waitDone()) << f2.Text2.Text();
    for (int i = 1; i <= 4; ++i) {
        imaging::JpegInfo info;
        ASSERT_TRUE(imaging::ReadJpegInfo(
            (pictures / ("Vase000" + std::to_string(i) + ".jpg")).string(), info));
        // The last picture is finished when the run ends, the others before the next shot.
        EXPECT_EQ(info.width, 150) << i;
        EXPECT_EQ(info.height, 100) << i;
    }
}

}  // namespace
}  // namespace korva
