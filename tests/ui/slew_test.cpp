// Turning the table by hand from the main window's "Left" and "Right", the
// live-view buttons and the picture windows, on the controller simulator, and
// the speed rules of the "Gyra-D" model.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QThread>

#include "support/studio.h"
#include "turntable/commands.h"
#include "ui/camera/frm_live.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main_window_fixture.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

class JogTest : public ::testing::Test {
  protected:
    JogTest() {
        s.connect();
        f.Combo5.SetText("Gyra-A");
        s.sim.clearReceived();
    }
    // The commands of the slew set-up rows 1 to 7 of the loaded table.
    std::vector<std::string> slewRows() {
        std::vector<std::string> rows;
        for (int r = 1; r <= 7; ++r)
            rows.push_back(turntable::CellCommand(s.app.form1().Text4[r]->Text()));
        return rows;
    }
    void settle() { QThread::msleep(100); }

    Studio s;
    ui::Form2& f = s.app.form2();
};

TEST_F(JogTest, PressSendsTheSlewRowsThenTheSpeedThenStarts) {
    // For this model 18 RPM becomes the rate command "1920R", which is also written to row 17 of
    // the form's table.
    f.Combo4.SetText("18");
    f.Command1.Press(1);
    std::vector<std::string> expected = slewRows();
    expected.push_back("1920R");
    expected.push_back("+S");
    EXPECT_EQ(s.sim.commands(), expected);
    EXPECT_EQ(s.app.form1().Text4[17]->Text(), "1920R");
    EXPECT_EQ(s.sim.stage().continuousDirection, 1);

    s.sim.clearReceived();
    f.Command1.Release(1);
    expected = slewRows();
    // Letting go sends the set-up rows and the speed a second time before the stop, so the
    // expected list starts afresh from slewRows() and ends with the three closing commands.
    expected.insert(expected.end(), {"1920R", "Z", "I", "1H"});
    EXPECT_EQ(s.sim.commands(), expected);
    EXPECT_EQ(s.sim.stage().continuousDirection, 0);
}

TEST_F(JogTest, RightButtonKeepsTurningUntilALaterLeftClick) {
    f.Command1.Press(2);
    f.Command1.Release(2);
    settle();
    // Checked after the pause, so that a stop sent late by the release would be noticed. "+S" as
    // the last command shows that none was sent.
    EXPECT_EQ(s.sim.stage().continuousDirection, 1);
    EXPECT_EQ(s.sim.commands().back(), "+S");
    EXPECT_TRUE(f.Jogging());

    // A right click on the other button turns the other way, and still on.
    f.Command3.Press(2);
    f.Command3.Release(2);
    settle();
    EXPECT_EQ(s.sim.stage().continuousDirection, -1);

    f.Command1.Press(1);
    f.Command1.Release(1);
    const std::vector<std::string> sent = s.sim.commands();
    ASSERT_GE(sent.size(), 3u);
    // Only the last three commands are compared, because the press and the release each send their
    // set-up rows before them. The size check above keeps end() - 3 inside the vector.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
              (std::vector<std::string>{"Z", "I", "1H"}));
    EXPECT_EQ(s.sim.stage().continuousDirection, 0);
    EXPECT_FALSE(f.Jogging());
}

TEST_F(JogTest, ReleaseStopsTheTableEvenWhenTheSlewRowsCannotBeLoaded) {
    f.Command3.Press(2);
    f.Command3.Release(2);
    ASSERT_EQ(s.sim.stage().continuousDirection, -1);
    // The slew rows come from this file. With it gone the release can send neither rows nor speed,
    // yet the three stop commands must still go out.
    std::filesystem::remove(s.folder.path() / "Seq404.txt");
    s.sim.clearReceived();
    // A left release without a press before it, so the commands seen come from the release alone.
    f.Command3.Release(1);
    EXPECT_EQ(s.sim.commands(), (std::vector<std::string>{"Z", "I", "1H"}));
    EXPECT_EQ(s.sim.stage().continuousDirection, 0);
}

TEST_F(JogTest, LiveViewButtonsStartAndStopWithoutWaiting) {
    ui::frmLive& live = s.app.liveWindow();
    live.Command2.Press(1);
    std::vector<std::string> expected = slewRows();
    expected.insert(expected.end(), {"1920R", "-S"});
    ASSERT_TRUE(s.sim.waitForCommands(expected.size(), std::chrono::seconds(2)));
    EXPECT_EQ(s.sim.commands(), expected);
    live.Command2.Release(2);
    live.Command2.Release(1);
    expected.push_back("Z");
    ASSERT_TRUE(s.sim.waitForCommands(expected.size(), std::chrono::seconds(2)));
    EXPECT_EQ(s.sim.commands(), expected);
}

// A mouse button going down or up over `target`, as the window system delivers it.
void Mouse(QWidget& target, QEvent::Type type, Qt::MouseButton button) {
    const QPointF at(10, 10);
    // The last button argument is the state after the event: a press includes its own button, a
    // release no longer does.
    QMouseEvent e(type, at, target.mapToGlobal(at), button,
                  type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    // sendEvent handles the event before it returns and does not take ownership, so the event can
    // live on the stack.
    QCoreApplication::sendEvent(&target, &e);
}

TEST_F(JogTest, ThePictureWindowsTurnTheTableWhileTheMouseIsDownOnThem) {
    std::vector<std::string> rows = slewRows();
    rows.push_back("1920R");
    const auto with = [&rows](std::initializer_list<const char*> tail) {
        std::vector<std::string> v = rows;
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    // The analysis window's pictures are disabled, so a press on them is the window's.
    ui::Form6& analysis = s.app.form6();
    analysis.Image1.setEnabled(false);
    const struct {
        QWidget* target;
        Qt::MouseButton button;
        std::vector<std::string> press, release;
        int direction;
    } cases[] = {
        {&s.app.form4(), Qt::LeftButton, with({"+S"}), {"Z"}, 1},
        {&s.app.form4(), Qt::RightButton, with({"-S"}), {"Z"}, -1},
        {&analysis.Image1, Qt::LeftButton, with({"+S"}), with({"Z", "I", "1H"}), 1},
        {&analysis.Image1, Qt::RightButton, with({"-S"}), with({"Z", "I", "1H"}), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString() + " " + std::to_string(c.button));
        s.sim.clearReceived();
        Mouse(*c.target, QEvent::MouseButtonPress, c.button);
        ASSERT_TRUE(s.sim.waitForCommands(c.press.size(), std::chrono::seconds(2)));
        EXPECT_EQ(s.sim.commands(), c.press);
        settle();
        EXPECT_EQ(s.sim.stage().continuousDirection, c.direction);

        s.sim.clearReceived();
        Mouse(*c.target, QEvent::MouseButtonRelease, c.button);
        ASSERT_TRUE(s.sim.waitForCommands(c.release.size(), std::chrono::seconds(2)));
        EXPECT_EQ(s.sim.commands(), c.release);
        settle();
        EXPECT_EQ(s.sim.stage().continuousDirection, 0);
    }
}

// The rate of the "Slew Rate RPM" list is checked before anything is sent:
// only the list's whole rates, 1 to 20 and 1 to 5 on "Gyra-D", make a speed.
// A refused press sends nothing and starts nothing; its release still stops
// the table (it may be turning from an earlier right-button press), without
// the slew rows and the speed.
TEST(SlewSpeedTest, ARateTheListDoesNotOfferIsRefusedBeforeAnythingIsSent) {
    Studio s(FastBoard(sim::BoardKind::Gyra1200));
    s.connect();
    ui::Form2& f = s.app.form2();
    ASSERT_EQ(f.Text1.Text(), "Gyra Found");
    const auto rows = [&s] {
        std::string sent;
        for (int r = 1; r <= 7; ++r) sent += turntable::CellCommand(s.app.form1().Text4[r]->Text());
        return sent;
    };
    const struct {
        const char* model;
        const char* rpm;
        const char* speed;  // the speed command sent; nullptr: refused
        const char* refusal;
    } cases[] = {
        {"Gyra-A", "-5", nullptr, "Slew Rate \"-5\" is not a whole number of RPM from 1 to 20"},
        {"Gyra-A", "0", nullptr, "Slew Rate \"0\" is not a whole number of RPM from 1 to 20"},
        {"Gyra-A", "0.001", nullptr,
         "Slew Rate \"0.001\" is not a whole number of RPM from 1 to 20"},
        {"Gyra-A", "abc", nullptr, "Slew Rate \"abc\" is not a whole number of RPM from 1 to 20"},
        {"Gyra-A", "", nullptr, "Slew Rate \"\" is not a whole number of RPM from 1 to 20"},
        {"Gyra-C", "21", nullptr, "Slew Rate \"21\" is not a whole number of RPM from 1 to 20"},
        {"Gyra-A", "99999", nullptr,
         "Slew Rate \"99999\" is not a whole number of RPM from 1 to 20"},
        {"Gyra-D", "6", nullptr,
         "Slew Rate \"6\" is not a whole number of RPM from 1 to 5 on Gyra-D"},
        {"Gyra-D", "40", nullptr,
         "Slew Rate \"40\" is not a whole number of RPM from 1 to 5 on Gyra-D"},
        {"Gyra-A", "1", "107R", nullptr},
        {"Gyra-A", "20", "2133R", nullptr},
        {"Gyra-C", "20", "1067R", nullptr},
        {"Gyra-D", "5", "4080R", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " \"" + c.rpm + "\"");
        f.Combo5.SetText(c.model);
        ASSERT_EQ(f.Combo5.Text(), c.model);
        f.Combo4.SetText(c.rpm);
        f.Text2.SetText("");
        s.sim.clearReceived();
        f.Command1.Press(1);
        if (!c.speed) {
            EXPECT_EQ(f.Text2.Text(), c.refusal);
            EXPECT_EQ(s.sim.received(), "");
            EXPECT_FALSE(f.Jogging());
            f.Command1.Release(1);
            EXPECT_EQ(s.sim.received(), "ZI1H");
        } else {
            EXPECT_EQ(s.sim.received(), rows() + c.speed + "+S");
            EXPECT_EQ(s.app.form1().Text4[17]->Text(), c.speed);
            f.Command1.Release(1);
        }
        EXPECT_EQ(s.sim.stage().continuousDirection, 0);
    }
}

// The other windows' jogs go through the same check: nothing is sent.
TEST_F(JogTest, TheOtherWindowsSendNothingForARateTheListDoesNotOffer) {
    f.Combo4.SetText("-5");
    s.app.liveWindow().Command1.Press(1);
    Mouse(s.app.form4(), QEvent::MouseButtonPress, Qt::LeftButton);
    settle();
    EXPECT_EQ(s.sim.received(), "");
    EXPECT_EQ(f.Text2.Text(), "Slew Rate \"-5\" is not a whole number of RPM from 1 to 20");
    EXPECT_EQ(s.sim.stage().continuousDirection, 0);
}

using ModelTest = MainWindowTest;

TEST_F(ModelTest, GyraDLimitsTheSpeedAndTakesFastModeAway) {
    f.Combo5.SetList(3, "Gyra-D");
    // Above the limit of 5 for "Gyra-D", so choosing that model has to bring it down.
    f.Combo4.SetText("12");
    f.Check2.SetValue(1);
    f.Combo5.SetText("Gyra-D");
    EXPECT_EQ(f.Combo4.Text(), "5");
    // The list keeps its 20 entries: the first five read 1 to 5 and the rest are blank. Code that
    // goes through the list has to expect empty items.
    ASSERT_EQ(f.Combo4.ListCount(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(f.Combo4.List(i), i < 5 ? std::to_string(i + 1) : "") << i;
    EXPECT_EQ(f.Check2.Value(), 0);
    EXPECT_FALSE(f.Check2.isEnabled());

    // A slower speed is kept as it is.
    f.Combo5.SetText("Gyra-A");
    f.Combo4.SetText("3");
    f.Combo5.SetText("Gyra-D");
    EXPECT_EQ(f.Combo4.Text(), "3");

    // Another model gives "Fast Mode" and the faster speeds back.
    f.Combo5.SetText("Gyra-B");
    EXPECT_TRUE(f.Check2.isEnabled());
    // The speed stays at 3 although faster ones are on offer again; only the list is refilled.
    EXPECT_EQ(f.Combo4.Text(), "3");
    EXPECT_EQ(f.Combo4.List(19), "20");
}

}  // namespace
}  // namespace korva
