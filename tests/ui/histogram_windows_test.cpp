// The histogram windows on a picture of known exposure: the statistics and
// their number format, the chart's overlay, the hot spots at thresholds, the
// threshold buttons and slider, "Restore Image", "Auto Paint", the resets of
// the shared kind and method, and what is refused.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/temp_dir.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/main/form2.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// The text keeps seven significant digits, so rounding starts once a count needs eight: 9999999
// prints in full, 10000000 becomes 1E+07 with no trailing zeros, and 16777216 is rounded to
// 1.677722E+07.
TEST(HistogramReadoutTest, CountsShowUpToSevenDigitsThenExponentForm) {
    const struct {
        float count;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {2.0f, "2"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {16777216.0f, "1.677722E+07"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::CountText(c.count), c.text) << c.count;
}

// Blanks at either end and a sign are accepted, but text left over after the number is not. Halves
// go to the even neighbour, so 200.5 gives 200 while 201.5 gives 202. 1e20 is a number but does
// not fit 32 bits, so it counts as no value.
TEST(HistogramReadoutTest, ThresholdTextIsAWholeNumberOrNothing) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"350", 350}, {" 201 ", 201}, {"-5", -5},  {"+7", 7},    {"200.5", 200}, {"201.5", 202},
        {"", {}},     {"abc", {}},    {"12x", {}}, {"1e20", {}}, {" ", {}},      {"3 5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::ThresholdValue(c.text), c.value) << c.text;
}

// Eight pixels of known exposure luminance (222·R + 707·G + 71·B) \ 1000.
const QRgb kPixels[8] = {
    qRgb(255, 255, 255),  // 255
    qRgb(250, 250, 250),  // 250
    qRgb(0, 255, 0),      // 180
    qRgb(255, 0, 0),      // 56
    qRgb(0, 0, 255),      // 18
    qRgb(10, 20, 30),     // 18
    qRgb(231, 231, 231),  // 231
    qRgb(229, 229, 229),  // 229
};

// Pixel i lies at column i % 4 and row i / 4, so index 6 is at (2, 1). The tests name pixels by
// this index, and painted() uses the same mapping to find them again.
QImage knownPicture() {
    QImage image(4, 2, QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i) image.setPixel(i % 4, i / 4, kPixels[i]);
    return image.convertToFormat(QImage::Format_RGBX8888);
}

// Indexes of the pixels shown in the hot-spot colour (red).
std::set<int> painted(const QImage& picture) {
    // Pixel 3 is red to begin with, so its colour cannot tell whether it was painted. It is left
    // out of the result, even at thresholds at or below its luminance of 56.
    std::set<int> out;
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i)
        if (p.pixel(i % 4, i / 4) == qRgb(255, 0, 0) && kPixels[i] != qRgb(255, 0, 0))
            out.insert(i);
    return out;
}

bool samePixels(const QImage& a, const QImage& b) {
    // Both sides are brought to one format first, because a picture read back from a bitmap may be
    // stored differently from the one in a view although its colours are the same.
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

QImage readFile(const fs::path& path) {
    // A file that is absent or unreadable gives a null image, which does not compare equal to the
    // known picture, so a missing scratch file fails a samePixels() check.
    return QImage(QString::fromStdString(path.string()));
}

// Each test gets a fresh application, scripted dialogs and an own scratch folder. The order of the
// fields matters: app takes references to dialogs and clock, and f2 refers into app, so they are
// built in that order and destroyed in reverse, with the folder going last.
class HistogramWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Text7 holds the folder the scratch bitmaps go to, so it has to point at the temporary
        // folder before a test presses any button.
        f2.Text7.SetText(folder.path().string());
        f2.Image1.SetPicture(knownPicture());
    }
    fs::path dump3() const { return folder.path() / "Dump3.bmp"; }
    // Runs `step` while every file write of the process stops after 20 bytes,
    // not even a bitmap's headers (the writes behind included).
    bool whileTheDiskRefuses(const std::function<bool()>& step) {
        // The limit covers the whole process, which is why a write running behind the step is
        // stopped too. SIGXFSZ has to be ignored before the limit drops, as its default action
        // ends the process; when ignored, the write fails with an error instead. Afterwards the
        // limit is raised first and the signal put back second, for the same reason.
        struct rlimit limit {};
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = limit;
        // Just the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process may raise the soft one again.
        small.rlim_cur = 20;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool result = step();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        return result;
    }
    fs::path dump4() const { return folder.path() / "Dump4.bmp"; }
    // This may be called before the first click and still gives a window to work on. A test that
    // asks whether the window has been loaded therefore uses app.hasHistogramWindow() instead.
    ui::frmHistogram& h() { return app.histogramWindow(); }

    TempDir folder;
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    app::App app{dialogs, clock};
    ui::Form2& f2 = app.form2();
};

TEST_F(HistogramWindowsTest, HistogramButtonWritesBothScratchFilesAndShowsTheStatistics) {
    f2.Command25.Click();
    ASSERT_TRUE(app.hasHistogramWindow());
    EXPECT_TRUE(h().isVisible());
    EXPECT_EQ(h().windowTitle().toStdString(), " Histogram");
    EXPECT_TRUE(samePixels(readFile(dump3()), knownPicture()));
    // "350" paints nothing: the painted file is the picture as taken.
    EXPECT_EQ(h().txtThreshold.Text(), "350");
    EXPECT_TRUE(samePixels(readFile(dump4()), knownPicture()));
    EXPECT_EQ(h().lblTotalPixels.Caption(), "Total pixels: 8");
    // The main window's lists: "lum" and "Bars". Luminances 255, 250, 85, 85,
    // 85, 20, 231, 229: level 85 is the highest with 3.
    EXPECT_EQ(h().lblMaxCount.Caption(), "3");
    // The pointer's x is the level itself. The chart's luminance matches the plain mean of the
    // channels, so pure green counts at 255 / 3 = 85, whereas the hot spots weigh it as 180. Pure
    // red, green and blue together make the 3 at level 85.
    h().picH_MouseMove(85);
    EXPECT_EQ(h().lblLevel.Caption(), "85");
    EXPECT_EQ(h().lblCount.Caption(), "3");
}

// A "Dump3.bmp" the disk refused is told on the status line, and the hot
// spots are never painted from the earlier picture the file still holds.
TEST_F(HistogramWindowsTest, AScratchWriteTheDiskRefusesPaintsNothingFromTheOldFile) {
    f2.Command25.Click();
    ASSERT_TRUE(samePixels(readFile(dump3()), knownPicture()));
    const QImage before = h().Image1.Picture();
    // Mirroring moves the red pixel from column 3 to column 0, so the new picture cannot be
    // mistaken for the one still in the file.
    f2.Image1.SetPicture(knownPicture().mirrored(true, false));

    const bool counted = whileTheDiskRefuses([&] { return ui::HistoGram(app, f2); });
    EXPECT_FALSE(counted);
    EXPECT_NE(f2.Text2.Text().find("Dump3.bmp not written"), std::string::npos) << f2.Text2.Text();

    h().txtThreshold.SetText("0");  // every pixel would be painted
    h().cmdOverExposure.Click();
    // The file is still there, as the check below shows, but after the refused write it is treated
    // as missing, because it no longer matches the picture on display.
    EXPECT_NE(f2.Text2.Text().find("Dump3.bmp is missing"), std::string::npos) << f2.Text2.Text();
    EXPECT_EQ(h().Image1.Picture(), before);
    EXPECT_TRUE(samePixels(readFile(dump3()), knownPicture()));  // the old file, untouched

    // Written again, it is shown again.
    f2.Command25.Click();
    EXPECT_TRUE(samePixels(readFile(dump3()), knownPicture().mirrored(true, false)));
    EXPECT_FALSE(painted(h().Image1.Picture()).empty());
}

// The finishing's hot spots: the views show the painted picture at once and
// "Dump4.bmp" holds it once the file is finished; a write the disk refused is
// told on the status line then, and the next painting starts afresh.
TEST_F(HistogramWindowsTest, TheFinishingsHotSpotsFileIsCompleteWhenFinished) {
    // Set before HistoGram() on purpose: unlike the kind and method, the threshold text is not
    // reset by it. At 230 the pixels with 255, 250 and 231 are hot, and 229 just misses.
    h().txtThreshold.SetText("230");
    ASSERT_TRUE(ui::HistoGram(app, f2));
    h().PaintHotSpotsWritingBehind();
    EXPECT_EQ(painted(h().Image1.Picture()), (std::set<int>{0, 1, 6}));
    // The view is complete before this call, but the file can be relied on only after it.
    h().FinishHotSpotsFile();
    EXPECT_EQ(painted(readFile(dump4())), (std::set<int>{0, 1, 6}));
    EXPECT_EQ(f2.Text2.Text().find("not written"), std::string::npos) << f2.Text2.Text();

    // The main view may show painted pixels by now, and HistoGram() takes its picture from there,
    // so the second round is given an unpainted one.
    f2.Image1.SetPicture(knownPicture());
    h().txtThreshold.SetText("180");
    // Run outside the limit so that "Dump3.bmp" is written normally and the refusal below hits
    // "Dump4.bmp" alone.
    ASSERT_TRUE(ui::HistoGram(app, f2));
    // Painting and finishing both run under the limit, since the write behind may happen at any
    // moment between the two.
    whileTheDiskRefuses([&] {
        h().PaintHotSpotsWritingBehind();
        h().FinishHotSpotsFile();
        return true;
    });
    EXPECT_NE(f2.Text2.Text().find("Dump4.bmp not written"), std::string::npos) << f2.Text2.Text();
    // The set still belongs to threshold 230. At 180 it would also hold 2 and 7, so the refused
    // write neither replaced nor cut short the earlier file.
    EXPECT_EQ(painted(readFile(dump4())), (std::set<int>{0, 1, 6})) << "the old file, whole";

    // The status line is emptied so that a repeat of the earlier failure would show. The same
    // threshold of 180 now reaches the file.
    f2.Text2.SetText("");
    h().cmdOverExposure.Click();
    EXPECT_EQ(painted(readFile(dump4())), (std::set<int>{0, 1, 2, 6, 7}));
    EXPECT_EQ(f2.Text2.Text(), "") << "a failure is told once";
}

TEST_F(HistogramWindowsTest, PointerOffTheChartBlanksTheReadout) {
    f2.Command25.Click();
    const struct {
        double x;
        const char* level;
        // The blank cases come after the valid ones, so the labels hold text that has to be
        // cleared. Level 0 is on the chart and reads "0" for an empty count, which is different
        // from no reading at all; 256 is the first position past the right end.
        const char* count;
    } cases[] = {{20, "20", "1"}, {0, "0", "0"}, {255, "255", "1"},
                 {-3, "", ""},    {256, "", ""}, {900, "", ""}};
    for (const auto& c : cases) {
        h().picH_MouseMove(c.x);
        EXPECT_EQ(h().lblLevel.Caption(), c.level) << c.x;
        EXPECT_EQ(h().lblCount.Caption(), c.count) << c.x;
    }
}

TEST_F(HistogramWindowsTest, HotSpotsArePaintedFromTheThreshold) {
    // A pixel is hot when its luminance is equal to or above the threshold: 255 takes the white
    // pixel and 180 takes pure green. 256 and 350 are beyond the highest luminance, so they paint
    // nothing.
    const struct {
        const char* threshold;
        std::set<int> painted;
    } cases[] = {
        {"350", {}}, {"256", {}}, {"255", {0}}, {"230", {0, 1, 6}}, {"180", {0, 1, 2, 6, 7}},
    };
    f2.Command25.Click();
    for (const auto& c : cases) {
        h().txtThreshold.SetText(c.threshold);
        h().cmdOverExposure.Click();
        EXPECT_EQ(painted(readFile(dump4())), c.painted) << c.threshold;
        EXPECT_EQ(painted(h().Image1.Picture()), c.painted) << c.threshold;
        // Each run starts from the picture as taken.
        EXPECT_TRUE(samePixels(readFile(dump3()), knownPicture()));
    }
}

TEST_F(HistogramWindowsTest, ThresholdButtonsAndSliderStepAndRepaint) {
    f2.Command25.Click();
    h().txtThreshold.SetText("230");
    // Each press changes the text by one and paints again without a click on cmdOverExposure.
    // Pixel 6 has luminance 231, so it is still hot at 231 and drops out at 232.
    h().Plus.Click();
    EXPECT_EQ(h().txtThreshold.Text(), "231");
    EXPECT_EQ(painted(readFile(dump4())), (std::set<int>{0, 1, 6}));
    h().Plus.Click();
    EXPECT_EQ(h().txtThreshold.Text(), "232");
    EXPECT_EQ(painted(readFile(dump4())), (std::set<int>{0, 1}));
    // The buttons work on the text and are not held to the slider's range, which ends at 256.
    h().txtThreshold.SetText("350");
    h().Minus.Click();
    EXPECT_EQ(h().txtThreshold.Text(), "349");
    h().txtThreshold.SetText("200");
    h().Plus.Click();
    EXPECT_EQ(h().txtThreshold.Text(), "201");
    // Moving the slider writes the text and repaints as well; 229 brings in pixel 7. Its top value
    // of 256 lies one above the highest luminance, so the slider can also turn the painting off.
    h().Slider1.SetValue(229);
    EXPECT_EQ(h().txtThreshold.Text(), "229");
    EXPECT_EQ(painted(readFile(dump4())), (std::set<int>{0, 1, 6, 7}));
    EXPECT_EQ(h().Slider1.minimum(), 200);
    EXPECT_EQ(h().Slider1.maximum(), 256);
}

TEST_F(HistogramWindowsTest, AutoPaintDecidesWhichViewsShowTheHotSpots) {
    for (const int autoPaint : {0, 1}) {
        f2.Check21.SetValue(autoPaint);
        // All three views are given the unpainted picture in each pass, so hot spots found in them
        // later come from this pass.
        f2.Image1.SetPicture(knownPicture());
        app.form4().Image1.SetPicture(knownPicture());
        app.form6().Image1.SetPicture(knownPicture());
        f2.Command25.Click();
        h().txtThreshold.SetText("230");
        h().cmdOverExposure.Click();
        const std::set<int> hot = {0, 1, 6};
        const std::set<int> expected = autoPaint ? hot : std::set<int>{};
        EXPECT_EQ(painted(f2.Image1.Picture()), expected) << autoPaint;
        EXPECT_EQ(painted(app.form4().Image1.Picture()), expected) << autoPaint;
        EXPECT_EQ(painted(app.form6().Image1.Picture()), expected) << autoPaint;
        // The histogram window's own view shows the hot spots whether "Auto Paint" is on or not.
        EXPECT_EQ(painted(h().Image1.Picture()), hot) << autoPaint;
    }
}

TEST_F(HistogramWindowsTest, RestoreImagePutsTheUnpaintedPictureIntoAllFourViews) {
    f2.Check21.SetValue(1);
    f2.Command25.Click();
    h().txtThreshold.SetText("230");
    h().cmdOverExposure.Click();
    // Without painted pixels in the main view the restore below would have nothing to undo and
    // would prove little.
    ASSERT_FALSE(painted(f2.Image1.Picture()).empty());
    h().Restore.Click();
    // Restoring also puts the threshold back to 350, a value that paints nothing.
    EXPECT_EQ(h().txtThreshold.Text(), "350");
    const ui::PictureBox* views[] = {&f2.Image1, &app.form4().Image1, &app.form6().Image1,
                                     &h().Image1};
    for (const ui::PictureBox* view : views)
        EXPECT_TRUE(samePixels(view->Picture(), knownPicture()))
            << view->objectName().toStdString();
}

// The chart colours present in picH.
std::set<QRgb> chartColours(const ui::PictureBox& chart) {
    // Only exact pure colours count, so blended edge pixels are ignored. The inner break leaves
    // the row, and the count test in the outer loop then ends the search for that colour.
    std::set<QRgb> out;
    const QImage image = chart.Image().convertToFormat(QImage::Format_RGB32);
    for (const QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})
        for (int y = 0; y < image.height() && !out.count(c); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == c) {
                    out.insert(c);
                    break;
                }
    return out;
}

TEST_F(HistogramWindowsTest, OverlayKeepsEveryChartOtherwiseEachReplacesTheLast) {
    for (const int overlay : {1, 0}) {
        f2.Check19.SetValue(overlay);
        f2.Command25.Click();
        // Choosing an entry draws its chart at once: 0 is red, 1 green and 2 blue. With the
        // overlay off, just the last one, blue, is left.
        for (const int kind : {0, 1, 2}) h().cmbHistSource.SetListIndex(kind);
        const std::set<QRgb> expected =
            overlay ? std::set<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}
                    : std::set<QRgb>{qRgb(0, 0, 255)};
        EXPECT_EQ(chartColours(h().picH), expected) << overlay;
        EXPECT_EQ(app.histogramChoice().HistogramSource, 2);
        // The chart is emptied so that the colours gathered with the overlay on do not carry over
        // into the pass without it.
        h().picH.Cls();
    }
}

TEST_F(HistogramWindowsTest, LoadingTheImageWindowAndHistoGramResetKindAndMethod) {
    // Both values start away from the defaults, so the reset to source 3, "Luminance", and method
    // 0, "Connecting lines", can be seen in the shared choice and in the window's lists.
    app.histogramChoice().HistogramSource = 0;
    app.histogramChoice().HistogramMethod = 1;
    f2.Image1.SetPicture(knownPicture());
    ui::HistoGram(app, f2);
    EXPECT_EQ(app.histogramChoice().HistogramSource, 3);
    EXPECT_EQ(app.histogramChoice().HistogramMethod, 0);
    EXPECT_EQ(h().cmbHistSource.Text(), "Luminance");
    EXPECT_EQ(h().cmbHistMethod.Text(), "Connecting lines");
    // The operator's choice lasts until the next HistoGram.
    h().cmbHistMethod.SetListIndex(1);
    EXPECT_EQ(app.histogramChoice().HistogramMethod, 1);
    ui::HistoGram(app, f2);
    EXPECT_EQ(app.histogramChoice().HistogramMethod, 0);
}

TEST_F(HistogramWindowsTest, PromptWordsRefuseTheButtonAndAutoHistogram) {
    const struct {
        const char* type;
        const char* display;
        // The accepted case has to come last: once the window is loaded, hasHistogramWindow()
        // would no longer be false for a refused case.
        bool refused;
    } cases[] = {{"Type", "Bars", true}, {"lum", "Display", true}, {"red", "lines", false}};
    for (const auto& c : cases) {
        dialogs.clear();
        f2.Combo6.SetText(c.type);
        f2.Combo8.SetText(c.display);
        f2.Check12.SetValue(1);
        EXPECT_EQ(f2.Check12.Value(), c.refused ? 0 : 1) << c.type << c.display;
        // A refused tick springs back to 0, so this second one is a new attempt with its own
        // message. Two ticks and the button below make the three messages expected.
        f2.Check12.SetValue(1);
        f2.Command25.Click();
        EXPECT_EQ(f2.Check12.Value(), c.refused ? 0 : 1);
        const std::vector<std::string> expected =
            c.refused ? std::vector<std::string>(3, "You must choose a Histogram Type and Display")
                      : std::vector<std::string>{};
        EXPECT_EQ(dialogs.messages(), expected) << c.type << c.display;
        EXPECT_EQ(app.hasHistogramWindow(), !c.refused);
        f2.Check12.SetValue(0);
    }
}

TEST_F(HistogramWindowsTest, ABadThresholdOrAMissingPictureFileLeavesThePictureUnpainted) {
    f2.Command25.Click();
    h().txtThreshold.SetText("230");
    h().cmdOverExposure.Click();
    const QImage before = readFile(dump4());
    const std::set<int> hot = {0, 1, 6};
    ASSERT_EQ(painted(before), hot);

    // "hot" is not a number, so the painting and the Plus button each show a message and leave the
    // text as typed.
    h().txtThreshold.SetText("hot");
    h().cmdOverExposure.Click();
    h().Plus.Click();
    EXPECT_EQ(h().txtThreshold.Text(), "hot");
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_TRUE(samePixels(readFile(dump4()), before));

    // 180 would add pixels 2 and 7, so a painting that went ahead without the file would be
    // noticed in "Dump4.bmp" and in the view.
    h().txtThreshold.SetText("180");
    fs::remove(dump3());
    h().cmdOverExposure.Click();
    EXPECT_NE(f2.Text2.Text().find("Dump3.bmp is missing"), std::string::npos) << f2.Text2.Text();
    EXPECT_TRUE(samePixels(readFile(dump4()), before));
    EXPECT_EQ(painted(h().Image1.Picture()), hot);
}

TEST_F(HistogramWindowsTest, AListWithoutASelectionDrawsNoChart) {
    f2.Command25.Click();
    // The click has already drawn a chart and filled the labels. The chart is emptied here, while
    // the highest count is left for GenerateHistogram() to blank.
    h().picH.Cls();
    f2.Combo8.setCurrentIndex(-1);
    h().GenerateHistogram();
    EXPECT_TRUE(chartColours(h().picH).empty());
    EXPECT_EQ(h().lblMaxCount.Caption(), "");
    EXPECT_NE(f2.Text2.Text().find("Histogram not drawn"), std::string::npos);
}

// The first click loads the histogram window; its own lists are filled and
// chosen then, and the chart drawn is the one the status line speaks of.
TEST_F(HistogramWindowsTest, TheFirstClickDrawsAndLeavesTheStatusLineAlone) {
    f2.Text2.SetText("Status");
    ASSERT_FALSE(app.hasHistogramWindow());
    f2.Command25.Click();
    EXPECT_EQ(f2.Text2.Text(), "Status");
    const QImage chart = h().picH.Image().convertToFormat(QImage::Format_RGB32);
    int drawn = 0;
    // The chart's background is white, so every pixel of another colour counts as drawn.
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) drawn += chart.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(h().lblMaxCount.Caption(), "3");
    EXPECT_EQ(h().cmbHistSource.Text(), "Luminance");
    EXPECT_EQ(h().cmbHistMethod.Text(), "Connecting lines");
}

// Without a picture on display the button does nothing: no window, no file,
// no box and no status text.
TEST_F(HistogramWindowsTest, WithoutAPictureTheButtonDoesNothing) {
    f2.Image1.ClearPicture();
    f2.Text2.SetText("Status");
    f2.Command25.Click();
    EXPECT_EQ(f2.Text2.Text(), "Status");
    EXPECT_FALSE(app.hasHistogramWindow());
    EXPECT_FALSE(fs::exists(dump3()));
    EXPECT_FALSE(fs::exists(dump4()));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(HistogramWindowsTest, HotSpotColourComesFromTheColourDialog) {
    f2.Command25.Click();
    // The colour number keeps red in the lowest byte and blue in the third, so 255 * 65536 is pure
    // blue, the reverse of the byte order in QRgb.
    const std::int32_t blue = 255 * 65536;
    dialogs.queueColour(blue);
    h().picColor_Click();
    EXPECT_EQ(h().picColor.BackColor(), blue);
    // A cancelled dialog must leave the colour chosen before it.
    dialogs.queueColourCancel();
    h().picColor_Click();
    EXPECT_EQ(h().picColor.BackColor(), blue);
    h().txtThreshold.SetText("255");
    h().cmdOverExposure.Click();
    // The pixel is read directly because painted() looks for red. At 255 the white pixel at (0, 0)
    // is the hot one.
    EXPECT_EQ(readFile(dump4()).pixel(0, 0), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace korva
