// The image analysis window and the image viewer: colour readouts driven by
// pointer movements over what the windows show, their sliders and buttons,
// and the viewer's file list.

#include <QImage>
#include <filesystem>
#include <string>

#include "main_window_fixture.h"
#include "pointer_events.h"
#include "support/temp_dir.h"
#include "ui/imaging/colour_readout.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/widgets/twips.h"
#include "working_folder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// Every pixel has the same colour, so a readout does not depend on which pixel is hit or on how
// the picture is scaled.
QImage uniform(QColor c, QSize size = {64, 48}) {
    QImage i(size, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// Packs a colour with red in the lowest byte, the form the windows report. For example (1, 2, 3)
// gives 1 + 512 + 196608 = 197121.
std::int32_t value(QColor c) {
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

TEST(ColourSplitTest, SplitsAsTheReadoutsDo) {
    struct Case {
        std::int32_t colour;
        ui::ColourChannels want;
    };
    // The channels must add up to the packed value again, even for −1: 255 + 256 · 255 − 65536 =
    // −1, which is why red and green read 255 there and blue −1.
    const Case cases[] = {
        {0, {0, 0, 0}},
        {value(QColor(128, 128, 128)), {128, 128, 128}},
        {value(QColor(1, 2, 3)), {1, 2, 3}},
        {16777215, {255, 255, 255}},
        // A point outside the window.
        {-1, {255, 255, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::SplitColour(c.colour), c.want) << c.colour;
}

// The analysis window, made wide enough on the test screen for both pictures
// and the blank strip to their right.
class AnalysisWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        w.resize(1400, 700);
        setBackground(QColor(10, 20, 30));
    }
    // Colours the bare window. Its three channels differ by default, so a sample that misses both
    // pictures can be recognised in the readouts.
    void setBackground(QColor c) {
        QPalette p = w.palette();
        p.setColor(QPalette::Window, c);
        w.setPalette(p);
    }
    // A pixel of Image1 and the twips the window reads it at.
    static constexpr QPoint kOverCurrent{200, 250};
    ui::Form6& w = app.form6();
};

TEST_F(AnalysisWindowTest, ComparesTheTwoPicturesUnderThePointer) {
    // The expected texts come in groups: the current picture's channels, the previous picture's,
    // their differences as current minus previous, and the luminescence, the mean of the current
    // channels. A difference may be negative: green 0 over 1 gives -1.
    struct Case {
        const char* what;
        QColor current, previous;
        const char *r, *g, *b, *pr, *pg, *pb, *dr, *dg, *db, *lum;
    };
    const Case cases[] = {
        {"uniform grey", QColor(128, 128, 128), QColor(128, 128, 128), "128", "128", "128", "128",
         "128", "128", "0", "0", "0", "128"},
        {"white over black", Qt::white, Qt::black, "255", "255", "255", "0", "0", "0", "255", "255",
         "255", "255"},
        // Shares that are not whole: each sum is rounded to 15 digits as it is
        // written back, so the luminescence ends 85.3333333333335, not the
        // 85.3333333333333 of the exact sum.
        {"colour over grey", QColor(255, 0, 1), QColor(1, 1, 1), "255", "0", "1", "1", "1", "1",
         "254", "-1", "0", "85.3333333333335"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.Image1.SetPicture(uniform(c.current));
        w.Image2.SetPicture(uniform(c.previous));
        // The readouts are filled when the pointer moves, so both pictures have to be in place
        // before this call.
        MovePointer(w, kOverCurrent);
        EXPECT_EQ(w.Text5.Text(), c.r);
        EXPECT_EQ(w.Text6.Text(), c.g);
        EXPECT_EQ(w.Text7.Text(), c.b);
        EXPECT_EQ(w.Text9.Text(), c.pr);
        EXPECT_EQ(w.Text10.Text(), c.pg);
        EXPECT_EQ(w.Text11.Text(), c.pb);
        EXPECT_EQ(w.Text12.Text(), c.dr);
        EXPECT_EQ(w.Text13.Text(), c.dg);
        EXPECT_EQ(w.Text14.Text(), c.db);
        EXPECT_EQ(w.Text15.Text(), c.lum);
        // Text4 and Text8 show the whole packed colours, next to the separate channels checked
        // above.
        EXPECT_EQ(w.Text4.Text(), std::to_string(value(c.current)));
        EXPECT_EQ(w.Text8.Text(), std::to_string(value(c.previous)));
        EXPECT_EQ(w.Shape2.FillColor(), value(c.current));
    }
}

TEST_F(AnalysisWindowTest, PositionAndIndicatorFollowThePointer) {
    MovePointer(w, kOverCurrent);
    // The readouts are the pointer's place in twips less a fixed offset, 120 across and 1560 down.
    // The indicator is moved by offsets of its own, 7390 to the right and 130 up, and then
    // converted to pixels.
    EXPECT_EQ(w.Text2.Text(), std::to_string(ui::Twips(kOverCurrent.x()) - 120));
    EXPECT_EQ(w.Text3.Text(), std::to_string(ui::Twips(kOverCurrent.y()) - 1560));
    EXPECT_EQ(w.Shape1.pos(), QPoint(ui::Px(ui::Twips(kOverCurrent.x()) + 7390),
                                     ui::Px(ui::Twips(kOverCurrent.y()) - 130)));
}

TEST_F(AnalysisWindowTest, BlackKeepsTheLastSwatchColour) {
    const QColor grey(90, 90, 90);
    w.Image1.SetPicture(uniform(Qt::white));
    w.Image2.SetPicture(uniform(grey));
    MovePointer(w, kOverCurrent);
    // Must hold before going on: if the swatch had not turned grey, finding it grey at the end
    // would prove nothing.
    ASSERT_EQ(w.Shape3.FillColor(), value(grey));
    w.Image2.SetPicture(uniform(Qt::black));
    // Moves to the same pixel again so that the new picture is read. The text then says 0 while
    // the swatch keeps its grey.
    MovePointer(w, kOverCurrent);
    EXPECT_EQ(w.Text8.Text(), "0");
    EXPECT_EQ(w.Shape3.FillColor(), value(grey));
    EXPECT_EQ(w.Shape2.FillColor(), value(Qt::white));
}

TEST_F(AnalysisWindowTest, ASampleLeftOfTheWindowCountsAsMinusOne) {
    setBackground(Qt::black);
    // At the window's left edge the sample one twip to the left lies outside:
    // four black samples and one −1 (255, 255, −1).
    MovePointer(w, {0, 50});
    // The channels are means of five samples: (4 · 0 + 255) / 5 = 51 for red and green, and (4 · 0
    // − 1) / 5 = −0.2 for blue.
    EXPECT_EQ(w.Text5.Text(), "51");
    EXPECT_EQ(w.Text6.Text(), "51");
    EXPECT_EQ(w.Text7.Text(), "-0.2");
    // The packed colour shows no share of the outside sample: it stays at 0, the black under the
    // pointer.
    EXPECT_EQ(w.Text4.Text(), "0");
}

TEST_F(AnalysisWindowTest, OverThePreviousPictureTheSecondSamplesMissBothPictures) {
    w.Image1.SetPicture(uniform(Qt::green));
    w.Image2.SetPicture(uniform(Qt::red));
    MovePointer(w, {700, 250});  // over Image2
    // The first set of readouts follows the pointer, not a particular picture: over Image2 it
    // shows that picture's red.
    EXPECT_EQ(w.Text5.Text(), "255");
    EXPECT_EQ(w.Text6.Text(), "0");
    // The window's own background, 7440 twips further right.
    EXPECT_EQ(w.Text9.Text(), "10");
    EXPECT_EQ(w.Text10.Text(), "20");
    EXPECT_EQ(w.Text11.Text(), "30");
}

TEST_F(AnalysisWindowTest, PicturesStayDisabledAndLetThePointerThrough) {
    w.Image1.SetPicture(uniform(Qt::blue));
    EXPECT_FALSE(w.Image1.isEnabled());
    EXPECT_FALSE(w.Image2.isEnabled());
    // No child is found under the pointer, so the move reaches the window itself, which does the
    // reading. Setting a picture must not enable the control and change that.
    EXPECT_EQ(w.childAt(kOverCurrent), nullptr);
}

TEST(AnalysisWindowLoadTest, CoversTheScreenAndTakesTheSlewRate) {
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app{dialogs, clock};
    // The rate is put into the main window before the analysis window is first asked for, so the
    // checks below see what that window picks up as it loads.
    app.form2().Combo4.SetText("7");
    ui::Form6& w = app.form6();
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.size(), QGuiApplication::primaryScreen()->size());
    EXPECT_EQ(w.Slider1.Value(), 7);
    EXPECT_EQ(w.Text1.Text(), "7");
    EXPECT_EQ(app.form2().Combo4.Text(), "7");
    // The other direction: moving the slider updates the window's own text and the main window's
    // rate.
    w.Slider1.SetFieldValue("12");
    EXPECT_EQ(w.Text1.Text(), "12");
    EXPECT_EQ(app.form2().Combo4.Text(), "12");
}

// "Start" is a run whatever the main window was set to; "Test Shot" a test shot.
TEST_F(MainWindowTest, PictureWindowsStartRunsAndTestShots) {
    struct Case {
        const char* what;
        ui::ButtonField* button;
        int testShotMode;
    };
    ui::Form4& viewer = app.form4();
    ui::Form6& analysis = app.form6();
    const Case cases[] = {{"analysis Start", &analysis.Command3, 0},
                          {"analysis Test Shot", &analysis.Command1, 1},
                          {"viewer Start", &viewer.Command1, 0},
                          {"viewer Test Shot", &viewer.Command2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the opposite setting, so the check below passes only if the click itself
        // changed it.
        f.Check7.SetValue(1 - c.testShotMode);
        // The list of dialogs keeps growing over the laps, so the count from before the click is
        // what shows a new one.
        const std::size_t before = dialogs.shown().size();
        c.button->Click();
        EXPECT_EQ(f.Check7.Value(), c.testShotMode);
        // The main window's start ran: with no storage chosen it says so.
        ASSERT_GT(dialogs.shown().size(), before);
    }
}

TEST_F(MainWindowTest, ViewerStartUsesItsFileName) {
    ui::Form4& viewer = app.form4();
    viewer.Text8.SetText("Teapot");
    viewer.Command1.Click();
    // The name typed in the viewer has to reach the main window's own field as the run is started.
    EXPECT_EQ(f.Text5.Text(), "Teapot");
}

// The viewer with a folder of pictures and other files.
class ViewerTest : public MainWindowTest {
  protected:
    // The pixels are left unset because only the sizes matter here; the colour test sets a picture
    // of its own. notes.txt holds real JPEG data, so its refusal depends on its name and not on
    // its content.
    void SetUp() override {
        QImage(3000, 2000, QImage::Format_RGB32).save(q("wide.jpg"), "JPG");
        QImage(400, 300, QImage::Format_RGB32).save(q("four-three.JPG"), "JPG");
        QImage(100, 100, QImage::Format_RGB32).save(q("square.Jpg"), "JPG");
        QImage(100, 100, QImage::Format_RGB32).save(q("notes.txt"), "JPG");
        // The folder is chosen in the main window, and the viewer's file list has to follow it for
        // the selections below to work.
        f.Dir1.SetPath(folder.path().string());
        // Lists every kind of file, so that names the viewer does not load can be clicked as well.
        v.File1.SetPattern("*.*");
    }
    QString q(const char* name) const {
        return QString::fromStdString((folder.path() / name).string());
    }
    WorkingFolderGuard keep;
    TempDir folder;
    ui::Form4& v = app.form4();
};

TEST_F(ViewerTest, ClickedJpegIsShownAndMeasured) {
    struct Case {
        const char* name;
        bool loads;
        const char *ratio, *width, *height;
    };
    // The refused files follow loaded ones on purpose: the old measurements are then real values
    // that must stay. ".jpg" and ".JPG" load, but the mixed ".Jpg" does not. A refused case leaves
    // its expected texts null, and the loop moves on before using them.
    const Case cases[] = {
        {"wide.jpg", true, "1.5", "3000", "2000"},
        {"notes.txt", false},
        {"four-three.JPG", true, "1.33333333333333", "400", "300"},
        {"square.Jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before[] = {v.Text1.Text(), v.Text2.Text(), v.Text3.Text(),
                                      v.Image1.FileName()};
        // Selecting succeeds for refused files too: being in the list and being loaded are
        // separate things.
        ASSERT_TRUE(v.File1.Select(c.name));
        if (!c.loads) {
            EXPECT_EQ(v.Text1.Text(), before[0]);
            EXPECT_EQ(v.Text2.Text(), before[1]);
            EXPECT_EQ(v.Text3.Text(), before[2]);
            EXPECT_EQ(v.Image1.FileName(), before[3]);
            continue;
        }
        // The ratio is width over height, written with 15 significant digits: 400 / 300 gives
        // 1.33333333333333.
        EXPECT_EQ(v.Text1.Text(), c.ratio);
        EXPECT_EQ(v.Text2.Text(), c.width);
        EXPECT_EQ(v.Text3.Text(), c.height);
        EXPECT_EQ(v.Picture1.Picture().size(), v.Image1.Picture().size());
        // The view keeps the picture's proportions at its height.
        EXPECT_NEAR(v.Image1.width(), v.Image1.height() * std::stod(c.ratio), 1.0);
    }
}

TEST_F(ViewerTest, ImageSizeSliderScalesByTheRatio) {
    ASSERT_TRUE(v.File1.Select("wide.jpg"));
    v.Slider1.SetFieldValue("8");
    // The slider's 8 stands for a height of 8000 twips. The picture's ratio of 1.5 makes the width
    // 12000.
    EXPECT_EQ(v.Image1.size(), QSize(ui::Px(12000), ui::Px(8000)));
}

TEST_F(ViewerTest, FullScreenFillsTheScreenHeight) {
    ASSERT_TRUE(v.File1.Select("wide.jpg"));
    v.Command4.Click();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(v.pos(), QPoint(0, 0));
    EXPECT_EQ(v.size(), screen);
    // The height decides the size and the width follows from 3000 : 2000, so a screen 1080 pixels
    // high gives a view 1620 wide, starting at the left edge.
    EXPECT_EQ(v.Image1.geometry(), QRect(0, 0, screen.height() * 3 / 2, screen.height()));
}

TEST_F(ViewerTest, ReadsTheColourUnderThePointer) {
    v.Image1.SetPicture(uniform(QColor(40, 80, 120)));
    const QPoint over = v.Image1.geometry().center();
    MovePointer(v, over);
    EXPECT_EQ(v.Text5.Text(), "40");
    EXPECT_EQ(v.Text6.Text(), "80");
    EXPECT_EQ(v.Text7.Text(), "120");
    EXPECT_EQ(v.Shape1.FillColor(), value(QColor(40, 80, 120)));
    // Text2 and Text3 serve twice: after a file is clicked they hold the picture's width and
    // height, and once the pointer moves over the view they hold its position in twips, less 120
    // across and 960 down.
    EXPECT_EQ(v.Text2.Text(), std::to_string(ui::Twips(over.x()) - 120));
    EXPECT_EQ(v.Text3.Text(), std::to_string(ui::Twips(over.y()) - 960));
}

TEST_F(ViewerTest, SlewSliderSetsTheMainWindowsRate) {
    // The viewer has a slew slider of its own, separate from the size slider, and it writes
    // straight through to the main window's field.
    v.Slider2.SetFieldValue("5");
    EXPECT_EQ(f.Combo4.Text(), "5");
}

}  // namespace
}  // namespace korva
