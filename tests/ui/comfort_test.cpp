// What the main window and live view offer around their designed layout: the
// zoom of the whole window and its memory between starts, the keys, prompt
// words drawn as prompts, the crop notice and the question at START, the
// live view's size and magnifier, and the viewer and the analysis window at
// the zoom (their readouts and their surfaces' jog).

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "main_window_fixture.h"
#include "pointer_events.h"
#include "support/mouse.h"
#include "support/studio.h"
#include "support/temp_dir.h"
#include "ui/camera/frm_live.h"
#include "ui/crop/select_file.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main/form3.h"
#include "ui/widgets/twips.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x * y + x) & 255));
    return image;
}

// --- The zoom choices --------------------------------------------------------

TEST(ZoomChoiceTest, ReadsPercentagesAndFitAndRefusesTheRest) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"100", 100}, {"125 %", 125}, {"150%", 150}, {"200", 200}, {"50", 50},
        {"400", 400}, {"fit", 0},     {"49", {}},    {"401", {}},  {"", {}},
        {"1.5", {}},  {"big", {}},    {"-100", {}},
    };
    for (const auto& [text, percent] : cases) {
        const std::optional<ui::ZoomChoice> z = ui::ParseZoom(text);
        EXPECT_EQ(z.has_value(), percent.has_value()) << text;
        if (z && percent) {
            EXPECT_EQ(z->percent, *percent) << text;
        }
    }
    for (const ui::ZoomChoice z : ui::OfferedZooms()) EXPECT_EQ(ui::ParseZoom(ui::ZoomText(z)), z);
}

TEST(ZoomChoiceTest, FitTakesTheLargestStepThatFitsTheScreen) {
    const QSize window(974, 590);  // the main window with its frame, at 100 %
    const struct {
        QRect screen;
        double factor;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), 1.75},  // 1040 / 590 = 1.76
        {QRect(0, 0, 3840, 2120), 3.55}, {QRect(0, 0, 1366, 728), 1.20},
        {QRect(0, 0, 800, 600), 0.80},   {QRect(0, 0, 300, 200), 0.50},  // never smaller than half
        {QRect(0, 0, 9000, 9000), 4.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ui::ZoomFactor(ui::ZoomChoice{0}, window, c.screen), c.factor, 1e-9)
            << c.screen.width() << "x" << c.screen.height();
    EXPECT_DOUBLE_EQ(ui::ZoomFactor(ui::ZoomChoice{150}, window, QRect(0, 0, 800, 600)), 1.5);
}

// --- The main window at a zoom ----------------------------------------------

class ZoomTest : public MainWindowTest {
  protected:
    // Every named control of the window, and the preview's overlays, where they are now.
    std::map<std::string, QRect> places() {
        std::map<std::string, QRect> out;
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->window() != &f) continue;
            if (w->parentWidget() != &f && w->parentWidget() != &f.Frame3) continue;
            out[w->objectName().toStdString()] = QRect(w->mapTo(&f, QPoint(0, 0)), w->size());
        }
        return out;
    }
};

TEST_F(ZoomTest, EveryPositionAndSizeKeepsItsProportion) {
    // A crop drawn and the frame widened first, so what moves at run time is
    // scaled too.
    f.Image1.SetPicture(pattern(600, 400));
    test::Mouse(f).drag(5040, 3690, 7440, 5190);
    f.Slider2.SetValue(300);
    const std::map<std::string, QRect> designed = places();
    const QSize designedSize = f.size();
    for (const int percent : {125, 150, 200, 100}) {
        SCOPED_TRACE(percent);
        f.SetZoom(ui::ZoomChoice{percent}, false);
        const double z = percent / 100.0;
        EXPECT_DOUBLE_EQ(f.Zoom(), z);
        EXPECT_NEAR(f.width(), designedSize.width() * z, 1);
        EXPECT_NEAR(f.height(), designedSize.height() * z, 1);
        EXPECT_NEAR(f.font().pointSizeF(), 8 * z, 1e-9);
        const std::map<std::string, QRect> now = places();
        ASSERT_EQ(now.size(), designed.size());
        for (const auto& [name, at] : designed) {
            const QRect& r = now.at(name);
            // Lines carry a pad of their pen's width around them.
            const double slack = name.starts_with("Line") ? 1 + 5 * z : 1;
            EXPECT_NEAR(r.x(), at.x() * z, slack) << name;
            EXPECT_NEAR(r.y(), at.y() * z, slack) << name;
            EXPECT_NEAR(r.width(), at.width() * z, 2 * slack) << name;
            EXPECT_NEAR(r.height(), at.height() * z, 2 * slack) << name;
        }
    }
}

TEST_F(ZoomTest, TheCropDragsMouseAreaScalesWithTheWindow) {
    f.SetZoom(ui::ZoomChoice{200}, false);
    f.Image1.SetPicture(pattern(600, 400));
    // The frame's edges at 200 %: pixels 592 to 1126 across, 432 to 788 down.
    const struct {
        QPointF pixel;
        bool inside;
    } presses[] = {
        {{592, 432}, true},  {{1126, 788}, true}, {{1127, 600}, false}, {{800, 789}, false},
        {{591, 600}, false}, {{800, 431}, false}, {{296, 216}, false},  // the frame's corner at 100
                                                                        // %
    };
    for (const auto& p : presses) {
        f.Shape1.hide();
        QMouseEvent down(QEvent::MouseButtonPress, p.pixel, f.mapToGlobal(p.pixel), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p.pixel, f.mapToGlobal(p.pixel), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &up);
        EXPECT_EQ(!f.Shape1.isHidden(), p.inside) << p.pixel.x() << ", " << p.pixel.y();
    }
    // The same drag in the layout's twips cuts the same rectangle as at 100 %.
    test::Mouse(f).drag(5040, 3690, 7440, 5190);
    EXPECT_EQ(f.Text37.Text(), "5040");
    EXPECT_EQ(f.Text33.Text(), "7440");
    EXPECT_EQ(app.cropWorker().SelectionPixels(), QRect(90, 67, 359, 225));
    EXPECT_EQ(f.Shape1.geometry(), ui::ZoomRect(5040, 3690, 2400, 1500, 2.0));
}

TEST_F(ZoomTest, TheAspectButtonsWidenTheFrameAtTheZoom) {
    f.SetZoom(ui::ZoomChoice{150}, false);
    f.Command14.Click();  // "1.5"
    EXPECT_EQ(f.Image1.geometry(), ui::ZoomRect(4440, 3240, 4005, 2670, 1.5));
    f.Command15.Click();  // "1.3"
    EXPECT_EQ(f.Image1.geometry(), ui::ZoomRect(4440, 3240, 3560, 2670, 1.5));
    f.SetZoom(ui::ZoomChoice{100}, false);
    EXPECT_EQ(f.Image1.geometry(), QRect(296, 216, 237, 178));
    EXPECT_EQ(f.PreviewWidth(), 3555);
}

TEST_F(ZoomTest, LiveViewAndTheSmallWindowFollowTheZoom) {
    ui::frmLive& live = app.liveWindow();
    ui::Form3& small = app.form3();
    const QSize liveAt100 = live.size(), smallAt100 = small.size();
    f.SetZoom(ui::ZoomChoice{200}, false);
    EXPECT_EQ(live.size(), liveAt100 * 2);
    EXPECT_EQ(small.size(), smallAt100 * 2);
    EXPECT_EQ(live.Image1.geometry(), QRect(16, 16, 534, 356));
}

// The choice in the window is kept for the next start; the command line's is not.
TEST(ZoomMemoryTest, TheChosenZoomIsKeptForTheNextStartAndTheCommandLineWins) {
    TempDir folder;
    const std::string file = (folder.path() / "config" / "view.conf").string();
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::AppSettings settings;
    settings.viewSettingsFile = file;
    {
        app::App first(dialogs, clock, settings);
        EXPECT_EQ(first.form2().Zoom(), 1.0);
        ui::Form2& f = first.form2();
        f.ZoomList.SetListIndex(2);  // "150 %"
        EXPECT_EQ(f.Zoom(), 1.5);
        first.liveWindow().cmbSize.SetListIndex(2);  // "200 %"
    }
    ASSERT_TRUE(fs::exists(file));
    {
        app::App second(dialogs, clock, settings);
        EXPECT_EQ(second.form2().Zoom(), 1.5);
        EXPECT_EQ(second.form2().ZoomList.Text(), "150 %");
        EXPECT_EQ(second.liveWindow().ViewPercent(), 200);
        EXPECT_DOUBLE_EQ(ui::WindowZoom(&second.liveWindow()), 3.0);
    }
    settings.zoom = ui::ZoomChoice{125};
    {
        app::App third(dialogs, clock, settings);
        EXPECT_EQ(third.form2().Zoom(), 1.25);
    }
    settings.zoom.reset();
    app::App fourth(dialogs, clock, settings);
    EXPECT_EQ(fourth.form2().Zoom(), 1.5);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST(ZoomMemoryTest, AnUnreadableOrForeignValueStartsAtTheDesignedSize) {
    TempDir folder;
    const fs::path file = folder.path() / "view.conf";
    for (const char* text : {"[windows]\nzoom=huge\n", "[windows]\nzoom=1000\n", "garbage\x01"}) {
        std::ofstream(file) << text;
        core::ScriptedDialogs dialogs;
        core::TestClock clock;
        app::AppSettings settings;
        settings.viewSettingsFile = file.string();
        app::App app(dialogs, clock, settings);
        EXPECT_EQ(app.form2().Zoom(), 1.0) << text;
    }
}

// --- The viewer and the analysis window at a zoom -----------------------------

TEST(ZoomChoiceTest, APixelsFirstTwipLiesInThatPixelAtEveryZoom) {
    // Every zoom the windows can be at: the fit's steps of 5 % and the live
    // view's products.
    for (int percent = ui::kMinZoomPercent; percent <= ui::kMaxZoomPercent; percent += 5) {
        const double zoom = percent / 100.0;
        for (int pixel = -2; pixel <= 3000; ++pixel) {
            const int twip = ui::TwipOfPixel(pixel, zoom);
            ASSERT_EQ(ui::PixelOfTwip(twip, zoom), pixel) << percent << " % pixel " << pixel;
            // The twip before it lies in the pixel before.
            ASSERT_EQ(ui::PixelOfTwip(twip - 1, zoom), pixel - 1)
                << percent << " % pixel " << pixel;
        }
    }
    EXPECT_EQ(ui::TwipOfPixel(20, 1.0), 300);
    EXPECT_EQ(ui::PixelOfTwip(-1, 1.0), -1);
}

// Named controls of a window, where they are now.
std::map<std::string, QRect> placesOf(QWidget& window) {
    std::map<std::string, QRect> out;
    for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty() && !w->isHidden())
            out[w->objectName().toStdString()] = w->geometry();
    return out;
}

// Blocks of one colour each, large enough that the smoothing of a stretched
// picture leaves their insides as they are.
QImage blocks(QColor tint) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y,
                           qRgb((x / 8 * 37 + tint.red()) & 255, (y / 8 * 41 + tint.green()) & 255,
                                (x / 8 * y / 8 * 13 + tint.blue()) & 255));
    return image;
}

class PictureWindowZoomTest : public MainWindowTest {
  protected:
    // The analysis window covers the screen; here a screen that holds it at 200 %.
    void SetUp() override {
        analysis.resize(2100, 1300);
        viewer.Image1.SetPicture(blocks(QColor(0, 0, 0)));
        analysis.Image1.SetPicture(blocks(QColor(0, 0, 0)));
        analysis.Image2.SetPicture(blocks(QColor(90, 20, 160)));
    }
    ui::Form4& viewer = app.form4();
    ui::Form6& analysis = app.form6();
};

TEST_F(PictureWindowZoomTest, EveryPositionAndSizeKeepsItsProportion) {
    // The picture sized by the slider and the indicator moved first, so what
    // moves at run time is scaled too.
    viewer.Slider1.SetFieldValue("8");
    MovePointer(analysis, {200, 250});
    const QFont font = QApplication::font();
    for (QWidget* window : {static_cast<QWidget*>(&viewer), static_cast<QWidget*>(&analysis)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        f.SetZoom(ui::ZoomChoice{100}, false);
        const std::map<std::string, QRect> designed = placesOf(*window);
        ASSERT_GT(designed.size(), 15u);
        const QSize designedSize = window->size();
        for (const int percent : {125, 150, 200, 100}) {
            SCOPED_TRACE(percent);
            f.SetZoom(ui::ZoomChoice{percent}, false);
            const double z = percent / 100.0;
            EXPECT_DOUBLE_EQ(ui::WindowZoom(window), z);
            EXPECT_NEAR(window->font().pointSizeF(), font.pointSizeF() * z, 1e-9);
            // The viewer is sized with its layout; the analysis window keeps the screen's size.
            const QSize size = window == &viewer ? designedSize * z : designedSize;
            EXPECT_NEAR(window->width(), size.width(), 1);
            EXPECT_NEAR(window->height(), size.height(), 1);
            const std::map<std::string, QRect> now = placesOf(*window);
            ASSERT_EQ(now.size(), designed.size());
            for (const auto& [name, at] : designed) {
                const QRect& r = now.at(name);
                EXPECT_NEAR(r.x(), at.x() * z, 1) << name;
                EXPECT_NEAR(r.y(), at.y() * z, 1) << name;
                EXPECT_NEAR(r.width(), at.width() * z, 2) << name;
                EXPECT_NEAR(r.height(), at.height() * z, 2) << name;
            }
        }
    }
    // The picture is drawn at its box's larger size.
    f.SetZoom(ui::ZoomChoice{200}, false);
    EXPECT_EQ(viewer.Image1.Image().size(), viewer.Image1.size());
    EXPECT_EQ(viewer.Image1.size(), QSize(1600, 1067));
}

// A pointer at a zoom reads the layout's point it shows: the same readout as
// the same spot at 100 %, colours alike. A point a multiple of 300 twips from
// the corner lies on a pixel's edge at every zoom offered, so it reads back to
// the twip; elsewhere the readout gives the first twip of the pixel under the
// pointer, less than a pixel of the zoom before the point.
TEST_F(PictureWindowZoomTest, AReadoutAtAZoomReadsWhatTheSameSpotReadsAt100) {
    const struct {
        const char* what;
        QWidget* window;
        QPoint pixel;  // at 100 %, inside a block of the picture
    } cases[] = {
        {"analysis over the current picture", &analysis, {100, 140}},
        {"analysis near the current picture's corner", &analysis, {20, 120}},
        // Its second samples, 7440 twips further right, still on the window at 200 %.
        {"analysis over the previous picture", &analysis, {540, 300}},
        {"analysis between the grid's points", &analysis, {53, 131}},
        {"viewer over its picture", &viewer, {280, 180}},
        {"viewer near its picture's corner", &viewer, {20, 80}},
        {"viewer between the grid's points", &viewer, {291, 173}},
    };
    const std::vector<ui::TextField*> analysisBoxes = {
        &analysis.Text2,  &analysis.Text3,  &analysis.Text4,  &analysis.Text5,  &analysis.Text6,
        &analysis.Text7,  &analysis.Text8,  &analysis.Text9,  &analysis.Text10, &analysis.Text11,
        &analysis.Text12, &analysis.Text13, &analysis.Text14, &analysis.Text15};
    const std::vector<ui::TextField*> viewerBoxes = {&viewer.Text2, &viewer.Text3, &viewer.Text4,
                                                     &viewer.Text5, &viewer.Text6, &viewer.Text7};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ui::TextField*>& boxes =
            c.window == &viewer ? viewerBoxes : analysisBoxes;
        f.SetZoom(ui::ZoomChoice{100}, false);
        MovePointer(*c.window, c.pixel);
        std::vector<std::string> at100;
        for (ui::TextField* box : boxes) at100.push_back(box->Text());
        const QPoint twips(ui::Twips(c.pixel.x()), ui::Twips(c.pixel.y()));
        ASSERT_EQ(boxes[0]->Text(), std::to_string(twips.x() - 120));
        const bool onGrid = twips.x() % 300 == 0 && twips.y() % 300 == 0;
        for (const int percent : {125, 150, 175, 200}) {
            SCOPED_TRACE(percent);
            const double z = percent / 100.0;
            f.SetZoom(ui::ZoomChoice{percent}, false);
            for (ui::TextField* box : boxes) box->SetText("");
            MovePointer(*c.window, {ui::PixelOfTwip(twips.x(), z), ui::PixelOfTwip(twips.y(), z)});
            // X and Y first, then the colours.
            for (size_t i = onGrid ? 0 : 2; i < boxes.size(); ++i)
                EXPECT_EQ(boxes[i]->Text(), at100[i]) << boxes[i]->objectName().toStdString();
            for (size_t i = 0; i < 2; ++i) {
                const double before = std::stod(at100[i]) - std::stod(boxes[i]->Text());
                EXPECT_GE(before, 0) << boxes[i]->objectName().toStdString();
                EXPECT_LT(before, ui::kTwipsPerPixel / z) << boxes[i]->objectName().toStdString();
            }
            if (onGrid && c.window == &analysis) {
                EXPECT_EQ(analysis.Shape1.geometry(),
                          ui::ZoomRect(twips.x() + 7390, twips.y() - 130, 135, 255, z));
            }
        }
    }
}

TEST_F(PictureWindowZoomTest, TheAnalysisWindowZoomsNoFurtherThanItsScreenHolds) {
    const struct {
        QSize screen;
        int percent;
        double zoom;
    } cases[] = {
        {{2100, 1300}, 200, 2.0}, {{1920, 1080}, 200, 1.7}, {{1920, 1080}, 150, 1.5},
        {{1366, 768}, 125, 1.2},  {{800, 600}, 200, 1.0},   {{800, 600}, 100, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()) +
                     " at " + std::to_string(c.percent));
        analysis.resize(c.screen);
        f.SetZoom(ui::ZoomChoice{c.percent}, false);
        EXPECT_NEAR(ui::WindowZoom(&analysis), c.zoom, 1e-9);
        if (c.zoom > 1) {
            // The lowest and the rightmost of its controls are on the screen.
            EXPECT_LE(analysis.Text14.geometry().bottom(), c.screen.height());
            EXPECT_LE(analysis.Image2.geometry().right(), c.screen.width());
        }
    }
}

TEST_F(PictureWindowZoomTest, TheViewersPictureKeepsItsSizeInTwipsAndFullScreenTheScreens) {
    f.SetZoom(ui::ZoomChoice{150}, false);
    viewer.Slider1.SetFieldValue("8");  // 12000 × 8000 twips at the ratio 1.5
    EXPECT_EQ(viewer.Image1.geometry(), QRect(12, 96, 1200, 800));
    f.SetZoom(ui::ZoomChoice{200}, false);
    EXPECT_EQ(viewer.Image1.geometry(), QRect(16, 128, 1600, 1067));
    viewer.Command4.Click();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QRect full(0, 0, screen.height() * 3 / 2, screen.height());
    EXPECT_EQ(viewer.Image1.geometry(), full);
    EXPECT_EQ(viewer.size(), screen);
    // Full screen stays full screen at another zoom; the controls follow the zoom.
    f.SetZoom(ui::ZoomChoice{125}, false);
    EXPECT_EQ(viewer.Image1.geometry(), full);
    EXPECT_EQ(viewer.size(), screen);
    EXPECT_EQ(viewer.Command4.geometry(), ui::ZoomRect(9840, 4320, 2400, 495, 1.25));
}

// The windows' surfaces turn the table wherever no control lies, at the zoom.
class PictureWindowJogTest : public ::testing::Test {
  protected:
    PictureWindowJogTest() {
        s.connect();
        f.Combo5.SetText("Gyra-A");
        s.app.form6().resize(2100, 1300);
        f.SetZoom(ui::ZoomChoice{200}, false);
        s.sim.clearReceived();
    }
    // A press and a release at a pixel of `window`, delivered as the window
    // system delivers them: to the control under the pointer.
    void click(QWidget& window, QPoint pixel) {
        QWidget* target = window.childAt(pixel);
        if (!target) target = &window;
        const QPointF local = target->mapFrom(&window, QPointF(pixel));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, local, target->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        }
    }
    // What the controller was sent by then: once it has the stop, or after a
    // while when nothing comes.
    std::vector<std::string> sentAfterClick() {
        for (int i = 0; i < 40; ++i) {
            const std::vector<std::string> sent = s.sim.commands();
            if (std::find(sent.begin(), sent.end(), "Z") != sent.end()) break;
            QThread::msleep(50);
        }
        QThread::msleep(50);
        return s.sim.commands();
    }
    Studio s;
    ui::Form2& f = s.app.form2();
};

TEST_F(PictureWindowJogTest, ThePictureTurnsTheTableAndAControlDoesNot) {
    ui::Form4& viewer = s.app.form4();
    ui::Form6& analysis = s.app.form6();
    const struct {
        const char* what;
        QWidget* window;
        QPoint pixel;  // at 200 %
        bool turns;
    } cases[] = {
        {"viewer's picture", &viewer, viewer.Image1.geometry().center(), true},
        {"viewer's size slider", &viewer, viewer.Slider1.geometry().center(), false},
        // Where the slider lies at 100 %, the zoomed window shows its bare surface.
        {"viewer's slider's place at 100 %", &viewer, ui::TwipsRect(9840, 1260, 2400, 375).center(),
         true},
        {"analysis window's current picture", &analysis, analysis.Image1.geometry().center(), true},
        {"analysis window's rate slider", &analysis, analysis.Slider1.geometry().center(), false},
        {"analysis window's slider's place at 100 %", &analysis,
         ui::TwipsRect(7560, 480, 3600, 375).center(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.sim.clearReceived();
        click(*c.window, c.pixel);
        const std::vector<std::string> sent = sentAfterClick();
        const bool started = std::find(sent.begin(), sent.end(), "+S") != sent.end();
        const bool stopped = std::find(sent.begin(), sent.end(), "Z") != sent.end();
        EXPECT_EQ(started, c.turns);
        EXPECT_EQ(stopped, c.turns);
        if (!c.turns) {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(s.sim.stage().continuousDirection, 0);
    }
}

// --- Prompt words -------------------------------------------------------------

TEST_F(MainWindowTest, PromptWordsAreDrawnAsPromptsUntilTheFieldHoldsAValue) {
    const QColor prompt = QApplication::palette().color(QPalette::PlaceholderText);
    const QColor value = QApplication::palette().color(QPalette::Text);
    const std::vector<ui::TextField*> texts = {
        &f.Text2,  &f.Text3,  &f.Text4,  &f.Text5,  &f.Text10, &f.Text11, &f.Text12, &f.Text13,
        &f.Text14, &f.Text15, &f.Text16, &f.Text18, &f.Text25, &f.Text27, &f.Text29, &f.Text30};
    for (ui::TextField* t : texts) {
        const std::string word = t->Text();
        SCOPED_TRACE(word);
        EXPECT_TRUE(t->ShowsPrompt());
        EXPECT_EQ(t->palette().color(QPalette::Text), prompt);
        t->SetText("Vase");
        EXPECT_FALSE(t->ShowsPrompt());
        EXPECT_EQ(t->palette().color(QPalette::Text), value);
        t->SetText(word);  // a Part writing the word back makes it a prompt again
        EXPECT_EQ(t->palette().color(QPalette::Text), prompt);
    }
    for (ui::ListField* l : {&f.Combo2, &f.Combo3, &f.Combo9}) {
        SCOPED_TRACE(l->Text());
        EXPECT_EQ(l->lineEdit()->palette().color(QPalette::Text), prompt);
        l->SetFieldValue(l->List(1));
        EXPECT_EQ(l->lineEdit()->palette().color(QPalette::Text), value);
    }
    // A field with a value from the start is drawn as a value.
    EXPECT_EQ(f.Text6.palette().color(QPalette::Text), value);
}

TEST_F(MainWindowTest, TheUnlabelledReadBacksSayWhatTheyAre) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{&f.Text41, &f.Text42, &f.Text43, &f.Text27, &f.Text44,
                                         &f.Text17, &f.Text45, &f.Check20, &f.Check24})
        EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    EXPECT_NE(f.Text41.toolTip().indexOf("model"), -1);
    EXPECT_NE(f.Text27.toolTip().indexOf("memory card"), -1);
}

// --- The crop the next pictures get --------------------------------------------

class CropNoticeTest : public MainWindowTest {
  protected:
    test::Mouse mouse{f};
};

TEST_F(CropNoticeTest, BesideThePreviewWhileACropApplies) {
    EXPECT_TRUE(f.CropNotice.isHidden());
    f.Image1.SetPicture(pattern(600, 400));
    // A press and release without moving cuts nothing: no notice.
    mouse.drag(5040, 3690, 5040, 3690);
    EXPECT_EQ(f.Check23.Value(), 1);
    EXPECT_TRUE(f.CropNotice.isHidden());
    mouse.drag(5040, 3690, 7440, 5190);
    EXPECT_FALSE(f.CropNotice.isHidden());
    EXPECT_EQ(f.CropNotice.Caption(), "Crop 359 × 225 px");
    // "1.3" hides the outline, not the crop: the notice stays.
    f.Command15.Click();
    EXPECT_TRUE(f.Shape1.isHidden());
    EXPECT_FALSE(f.CropNotice.isHidden());
    // A second rectangle, and the size follows.
    mouse.drag(4440, 3240, 4890, 3540);
    EXPECT_EQ(f.CropNotice.Caption(), "Crop 76 × 45 px");
    f.Check23.SetValue(0);
    EXPECT_TRUE(f.CropNotice.isHidden());
    f.Check23.SetValue(1);
    EXPECT_FALSE(f.CropNotice.isHidden());
}

struct SmallCropCase {
    const char* what;
    double x2, y2;  // end of the drag from (4440, 3240), twips
    core::MsgResult answer;
    bool asked;
    bool starts;
    int cropAfter;  // "Crop Image" after START
};
void PrintTo(const SmallCropCase& c, std::ostream* os) {
    *os << c.what;
}
class SmallCropTest : public CropNoticeTest, public ::testing::WithParamInterface<SmallCropCase> {};

TEST_P(SmallCropTest, StartAsksOnceAboutACutOutUnderATenthOfThePicture) {
    const SmallCropCase& c = GetParam();
    f.Image1.SetPicture(pattern(600, 400));
    mouse.drag(4440, 3240, c.x2, c.y2);
    if (c.asked) dialogs.queue(c.answer);
    EXPECT_EQ(f.ConfirmSmallCrop(), c.starts);
    ASSERT_EQ(dialogs.messages().size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(dialogs.messages()[0].rfind("Every picture of this run will be cut to ", 0), 0u)
            << dialogs.messages()[0];
    }
    EXPECT_EQ(f.Check23.Value(), c.cropAfter);
    // Answered once, the same rectangle is not asked about again.
    if (c.starts) {
        EXPECT_TRUE(f.ConfirmSmallCrop());
        EXPECT_EQ(dialogs.messages().size(), c.asked ? 1u : 0u);
    }
}

const SmallCropCase kSmallCrops[] = {
    // 24 × 14 pixels of the frame: 54 × 31 picture pixels, 0.7 %.
    {"TinyCropYesCuts", 4440 + 360, 3240 + 210, core::MsgResult::Yes, true, true, 1},
    {"TinyCropNoStoresWholePictures", 4440 + 360, 3240 + 210, core::MsgResult::No, true, true, 0},
    {"TinyCropCancelDoesNotStart", 4440 + 360, 3240 + 210, core::MsgResult::Cancel, true, false, 1},
    // Half the frame each way: a quarter of the picture, not asked about.
    {"QuarterIsNotAsked", 4440 + 2003, 3240 + 1335, core::MsgResult::Yes, false, true, 1},
};
INSTANTIATE_TEST_SUITE_P(Crops, SmallCropTest, ::testing::ValuesIn(kSmallCrops),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(CropNoticeTest, StartWithACancelledCropQuestionStartsNothing) {
    f.Image1.SetPicture(pattern(600, 400));
    mouse.drag(4440, 3240, 4800, 3450);
    f.Check3.SetValue(1);
    dialogs.queue(core::MsgResult::Cancel);
    f.Command4.Click();  // "START"
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(f.Text21.Text(), "Done");
    // A test shot is no run: not asked.
    dialogs.clear();
    f.Command13.Click();
    for (const std::string& m : dialogs.messages())
        EXPECT_EQ(m.find("cut to"), std::string::npos) << m;
}

// --- Keys -------------------------------------------------------------------------

class KeyTest : public ::testing::Test {
  protected:
    KeyTest() {
        s.connect();
        f.Combo5.SetText("Gyra-A");
        s.sim.clearReceived();
    }
    // A key as the window system sends it: to the field with the focus.
    void key(QEvent::Type type, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
             bool repeat = false, QWidget* to = nullptr) {
        QWidget* target = to ? to : &f;
        QKeyEvent e(type, k, mods, QString(), repeat);
        QApplication::sendEvent(target, &e);
    }
    void tap(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        key(QEvent::KeyPress, k, mods);
        key(QEvent::KeyRelease, k, mods);
    }
    Studio s;
    ui::Form2& f = s.app.form2();
};

TEST_F(KeyTest, HeldJogKeysTurnTheTableAsTheHeldButtonsDo) {
    const struct {
        int key;
        ui::ButtonField* button;
        const char* start;
    } cases[] = {{Qt::Key_Left, &f.Command1, "+S"}, {Qt::Key_Right, &f.Command3, "-S"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // What the button sends, held and let go.
        s.sim.clearReceived();
        c.button->Press(1);
        const std::vector<std::string> pressed = s.sim.commands();
        c.button->Release(1);
        const std::vector<std::string> held = s.sim.commands();

        s.sim.clearReceived();
        key(QEvent::KeyPress, c.key, Qt::AltModifier);
        // The keyboard repeats a held key: the table is already turning.
        for (int i = 0; i < 3; ++i) {
            key(QEvent::KeyRelease, c.key, Qt::AltModifier, true);
            key(QEvent::KeyPress, c.key, Qt::AltModifier, true);
        }
        EXPECT_EQ(s.sim.commands(), pressed);
        EXPECT_EQ(s.sent(c.start), 1);
        EXPECT_TRUE(f.Jogging());
        EXPECT_NE(s.sim.stage().continuousDirection, 0);
        // Alt let go first: the arrow's release still stops the table.
        key(QEvent::KeyRelease, c.key, Qt::NoModifier);
        EXPECT_EQ(s.sim.commands(), held);
        EXPECT_FALSE(f.Jogging());
        EXPECT_EQ(s.sim.stage().continuousDirection, 0);
    }
    // An arrow without Alt is the field's, not a jog.
    s.sim.clearReceived();
    key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, false, &f.Text5);
    key(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, false, &f.Text5);
    EXPECT_TRUE(s.sim.commands().empty());
}

TEST_F(KeyTest, RunKeysDoWhatTheirButtonsDo) {
    // "Stop for Animation": the stop request, and the step buttons come on.
    tap(Qt::Key_Escape);
    EXPECT_EQ(f.Check10.Value(), 1);
    EXPECT_TRUE(f.Command18.isEnabled());
    // "Test Shot" and "START" without a place for the pictures: refused as the buttons are.
    s.dialogs.clear();
    tap(Qt::Key_F5);
    EXPECT_EQ(f.Check7.Value(), 1);
    tap(Qt::Key_Return);  // without Ctrl: nothing
    EXPECT_EQ(f.Check7.Value(), 1);
    tap(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.Check7.Value(), 0);
    EXPECT_EQ(s.dialogs.messages(),
              (std::vector<std::string>{"Choose Auto Save and/or CF Card to save your images",
                                        "Choose Auto Save and/or CF Card to save your images"}));
    // A key in a field is the window's too.
    s.dialogs.clear();
    key(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, false, &f.Text5);
    EXPECT_EQ(s.dialogs.messages().size(), 1u);
}

TEST_F(KeyTest, TheLiveViewKeySwitchesLiveViewOnAndOff) {
    Studio cam(FastBoard(), std::make_unique<camera::SimulatedCamera>());
    ui::Form2& f2 = cam.app.form2();
    f2.Combo2.SetText("08");
    f2.Command10.Click();  // "Camera On"
    ASSERT_TRUE(f2.Option1.Value()) << f2.Text2.Text();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(&f2, &press);
    EXPECT_EQ(f2.Check24.Value(), 1) << f2.Text2.Text();
    EXPECT_TRUE(cam.app.liveWindow().isVisible());
    QApplication::sendEvent(&f2, &press);
    EXPECT_EQ(f2.Check24.Value(), 0);
    EXPECT_FALSE(cam.app.liveWindow().isVisible());
}

TEST_F(KeyTest, TheButtonsTooltipsNameTheirKeys) {
    const std::pair<ui::ButtonField*, const char*> cases[] = {
        {&f.Command4, "Ctrl+Return"}, {&f.Command13, "F5"}, {&f.Command17, "Esc"},
        {&f.Command22, "F8"},         {&f.Command23, "F8"}, {&f.Command1, "Alt+Left"},
        {&f.Command3, "Alt+Right"},
    };
    for (const auto& [button, name] : cases)
        EXPECT_NE(button->toolTip().indexOf(name), -1)
            << button->objectName().toStdString() << ": " << button->toolTip().toStdString();
}

// --- Live view: its size and the magnifier ---------------------------------------

class MagnifierTest : public MainWindowTest {
  protected:
    MagnifierTest() {
        frame = pattern(600, 400);
        path = (folder.path() / "frame.png").string();
        frame.save(QString::fromStdString(path));
        live.ShowFrame(path);
    }
    // A click at a share across and down the picture box.
    void click(double x, double y, int button = 1) {
        live.Image1_MouseDown(button, QPointF(x * live.Image1.width(), y * live.Image1.height()));
    }
    QImage shown() { return live.Image1.Picture().convertToFormat(QImage::Format_RGB32); }
    QImage part(QRect r) { return frame.copy(r).convertToFormat(QImage::Format_RGB32); }

    TempDir folder;
    QImage frame;
    std::string path;
    ui::frmLive& live = app.liveWindow();
};

TEST_F(MagnifierTest, ShowsAPartOfTheFrameAboutTheClickedPoint) {
    const struct {
        int factor;
        double x, y;
        QRect part;
    } cases[] = {
        {2, 0.5, 0.5, QRect(150, 100, 300, 200)},
        {5, 0.75, 0.25, QRect(390, 60, 120, 80)},
        {10, 0.5, 0.5, QRect(270, 180, 60, 40)},
        // Near an edge the part stays on the frame.
        {5, 0.0, 0.0, QRect(0, 0, 120, 80)},
        {10, 1.0, 1.0, QRect(540, 360, 60, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        live.SetMagnification(1);
        click(c.x, c.y);
        live.SetMagnification(c.factor);
        EXPECT_EQ(live.MagnifiedPart(frame.size()), c.part);
        EXPECT_EQ(shown(), part(c.part));
        // Every new frame is shown magnified the same way.
        live.ShowFrame(path);
        EXPECT_EQ(shown(), part(c.part));
    }
}

TEST_F(MagnifierTest, AClickOnTheMagnifiedPartMovesThePointWithinIt) {
    click(0.5, 0.5);
    live.SetMagnification(2);  // part (150, 100) 300 × 200
    click(1.0, 0.0);           // its top right corner: frame (450, 100)
    EXPECT_NEAR(live.MagnifiedPoint().x(), 0.75, 1e-9);
    EXPECT_NEAR(live.MagnifiedPoint().y(), 0.25, 1e-9);
    EXPECT_EQ(live.MagnifiedPart(frame.size()), QRect(300, 0, 300, 200));
    // A right click shows the whole frame again.
    click(0.5, 0.5, 2);
    EXPECT_EQ(live.Magnification(), 1);
    EXPECT_EQ(shown(), part(frame.rect()));
}

TEST_F(MagnifierTest, TheGuidesAndTheCropOutlineLeaveWhileMagnified) {
    live.Shape1.show();
    live.cmbMagnifier.SetListIndex(3);  // "10×"
    EXPECT_EQ(live.Magnification(), 10);
    EXPECT_TRUE(live.Line1.isHidden());
    EXPECT_TRUE(live.Shape1.isHidden());
    EXPECT_FALSE(live.lblInfo.Caption().empty());
    live.cmbMagnifier.SetListIndex(0);  // "Off"
    EXPECT_FALSE(live.Line1.isHidden());
    EXPECT_FALSE(live.Shape1.isHidden());
}

TEST_F(MagnifierTest, ALargerViewShowsTheWholeWindowLarger) {
    const QSize before = live.size();
    live.cmbSize.SetListIndex(2);  // "200 %"
    EXPECT_EQ(live.ViewPercent(), 200);
    EXPECT_EQ(live.size(), before * 2);
    EXPECT_EQ(live.Image1.size(), QSize(534, 356));
    // On top of the main window's zoom.
    f.SetZoom(ui::ZoomChoice{150}, false);
    EXPECT_EQ(live.Image1.geometry(), ui::ZoomRect(120, 120, 4005, 2670, 3.0));
}

}  // namespace
}  // namespace korva
