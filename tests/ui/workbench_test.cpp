// The main window's picture workbench: the file list and folder chooser, the
// guide lines, the crop rectangle dragged over the preview with the mouse,
// the cut-out in "Cropped Image", and the crop step of the picture finishing.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "main_window_fixture.h"
#include "support/mouse.h"
#include "support/temp_dir.h"
#include "ui/camera/frm_live.h"
#include "ui/crop/form8.h"
#include "ui/crop/select_file.h"
#include "ui/imaging/form4.h"
#include "ui/sequence/picture_finishing.h"
#include "working_folder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// The preview frame's top left in screen pixels (4440, 3240 twips); a frame
// pixel is 15 twips.
constexpr int kLeft = 296, kTop = 216;
// Turns a frame pixel into a window position in twips: X(89) is (296 + 89) * 15 = 5775. The
// argument may be a fraction, so Y(44.5) gives 3907.5.
double X(double framePixel) {
    return (kLeft + framePixel) * 15;
}
double Y(double framePixel) {
    return (kTop + framePixel) * 15;
}

// A picture whose every pixel differs from its neighbours, so a cut-out
// shifted by one pixel does not compare equal.
QImage pattern(int width, int height) {
    // Each channel is cut to 0..255 and so repeats over the picture, red across and green down,
    // while blue mixes both. Pixel (1, 1) is 7, 13, 2 and its right neighbour 14, 13, 4.
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x * y + x) & 255));
    return image;
}

QImage rgb(const QImage& image) {
    // QImage compares unequal when the pixel formats differ, so both sides are brought to one
    // format and only their colours count.
    return image.convertToFormat(QImage::Format_RGB32);
}

class WorkbenchTest : public MainWindowTest {
  protected:
    test::Mouse mouse{f};
    ui::SelectFile& worker() { return app.cropWorker(); }
};

// --- The crop drag -----------------------------------------------------------

TEST_F(WorkbenchTest, DragOverThePreviewCutsThatRectangleAtFullResolution) {
    // 600 × 400 on a frame of 267 × 178 pixels: frame pixel 89 is picture
    // pixel 200, frame pixel 178 picture pixel 400.
    const QImage picture = pattern(600, 400);
    f.Image1.SetPicture(picture);
    mouse.drag(X(89), Y(0), X(178), Y(89));

    ASSERT_TRUE(app.hasForm8());
    ui::Form8& f8 = app.form8();
    EXPECT_TRUE(f8.isVisible());
    EXPECT_EQ(rgb(f8.Image1.Picture()), rgb(picture.copy(200, 0, 200, 200)));
    // The size fields show the selection a little under its pixels.
    EXPECT_EQ(f.Text36.Text(), "199");
    EXPECT_EQ(f.Text35.Text(), "199");
    EXPECT_EQ(f.Text37.Text(), "5775");
    EXPECT_EQ(f.Text38.Text(), "3240");
    EXPECT_EQ(f.Text33.Text(), "7110");
    EXPECT_EQ(f.Text34.Text(), "4575");
    EXPECT_EQ(f.Text39.Text(), "6000");  // picture pixel 400, in twips
    EXPECT_EQ(f.Text40.Text(), "3000");
    EXPECT_EQ(f.Check23.Value(), 1);

    // The outline over the preview and its mirror on the live view window.
    EXPECT_FALSE(f.Shape1.isHidden());
    EXPECT_EQ(f.Shape1.geometry(), QRect(kLeft + 89, kTop, 89, 89));
    ui::ShapeField& live = app.liveWindow().Shape1;
    EXPECT_FALSE(live.isHidden());
    EXPECT_EQ(live.geometry(), QRect(kLeft + 89 - 284, kTop - 208, 89, 89));

    // The worker shares the preview's picture: no full-size copy, and the
    // outline has not touched its pixels.
    EXPECT_EQ(worker().picOriginal.Picture().constBits(), f.Image1.Picture().constBits());
    EXPECT_EQ(rgb(f.Image1.Picture()), rgb(picture));
}

struct AreaCase {
    const char* what;
    double x, y;  // twips
    bool inside;
};
void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.what;
}
// WorkbenchTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class MouseAreaTest : public WorkbenchTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(MouseAreaTest, OnlyPressesOverTheFrameStartACrop) {
    const AreaCase& c = GetParam();
    f.Image1.SetPicture(pattern(600, 400));
    mouse.press(c.x, c.y);
    EXPECT_EQ(!f.Shape1.isHidden(), c.inside);
    EXPECT_EQ(worker().Selecting(), c.inside);
    // "5370" is what the field holds before any press. A press inside writes its own position over
    // it, and no case uses 5370 as x, so the text tells the two apart.
    EXPECT_EQ(f.Text37.Text() != "5370", c.inside) << f.Text37.Text();
}

// The frame of 267 × 178 pixels is 4005 × 2670 twips, so it ends at 4440 + 4005 = 8445 and 3240 +
// 2670 = 5910. Both ends still belong to it; one twip more is outside.
const AreaCase kAreaCases[] = {
    {"TopLeftCorner", 4440, 3240, true},     {"BottomRightCorner", 8445, 5910, true},
    {"PastTheRightEdge", 8446, 4000, false}, {"PastTheBottomEdge", 6000, 5911, false},
    {"LeftOfTheFrame", 4425, 4000, false},   {"AboveTheFrame", 6000, 3225, false},
};
INSTANTIATE_TEST_SUITE_P(Edges, MouseAreaTest, ::testing::ValuesIn(kAreaCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct BackwardsCase {
    const char* what;
    double dx, dy;  // frame pixels from the press, the second move
};
void PrintTo(const BackwardsCase& c, std::ostream* os) {
    *os << c.what;
}
class BackwardsDragTest : public WorkbenchTest,
                          public ::testing::WithParamInterface<BackwardsCase> {};

TEST_P(BackwardsDragTest, KeepsTheLastValidSizeAndLeavesTheWorkerAlone) {
    f.Image1.SetPicture(pattern(600, 400));
    mouse.press(X(100), Y(50));
    // A first valid move of 30 × 40 pixels gives the size that has to survive the backwards move.
    mouse.move(X(130), Y(90));
    const QRect drawn = f.Shape1.geometry();
    const float x2 = worker().X2(), y2 = worker().Y2();
    const std::string width = f.Text36.Text(), height = f.Text35.Text();
    ASSERT_EQ(drawn.size(), QSize(30, 40));

    // For "Left" this is (90, 110) against a press at (100, 50): one direction grows and the other
    // turns negative. One negative direction is enough to refuse the whole move.
    mouse.move(X(100 + GetParam().dx), Y(50 + GetParam().dy));
    EXPECT_EQ(f.Shape1.geometry(), drawn);
    EXPECT_EQ(app.liveWindow().Shape1.size(), drawn.size());
    // The worker keeps its own corner. If it followed the refused move, the cut-out would no
    // longer match the outline on the screen.
    EXPECT_EQ(worker().X2(), x2);
    EXPECT_EQ(worker().Y2(), y2);
    EXPECT_EQ(f.Text36.Text(), width);
    EXPECT_EQ(f.Text35.Text(), height);
}

const BackwardsCase kBackwards[] = {
    {"Left", -10, 60},
    {"Up", 60, -5},
};
INSTANTIATE_TEST_SUITE_P(Drags, BackwardsDragTest, ::testing::ValuesIn(kBackwards),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WorkbenchTest, ReleaseWithoutAPictureOnDisplayOnlySaysSo) {
    mouse.drag(X(10), Y(10), X(100), Y(100));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"You must have an image on display"});
    EXPECT_EQ(f.Check23.Value(), 0);
    EXPECT_FALSE(app.hasForm8());
    // Still the value from before the drag; the release point would have been (296 + 100) * 15 =
    // 5940.
    EXPECT_EQ(f.Text33.Text(), "6915");
}

TEST_F(WorkbenchTest, PressAndReleaseWithoutMovingCutsNothingAndKeepsTheLastCutOut) {
    f.Image1.SetPicture(pattern(600, 400));
    mouse.press(X(50), Y(50));
    mouse.release(X(50), Y(50));
    // A click without movement does not even create the window for the cut-out.
    EXPECT_FALSE(app.hasForm8());

    mouse.drag(X(0), Y(0), X(89), Y(89));
    const QImage first = app.form8().Image1.Picture();
    ASSERT_EQ(first.size(), QSize(200, 200));
    // Hidden so that the check below can tell whether the second click brings the window back.
    app.form8().hide();
    mouse.press(X(120), Y(120));
    mouse.release(X(120), Y(120));
    // The key belongs to the image data and not to its look, so even a new cut-out with the same
    // pixels would differ.
    EXPECT_EQ(app.form8().Image1.Picture().cacheKey(), first.cacheKey());
    EXPECT_FALSE(app.form8().isVisible());
    EXPECT_TRUE(dialogs.messages().empty());
}

// The view of "Cropped Image" (twips): a cut-out wider than the preview is
// shown at the preview's width, one taller at its height, both keeping their
// proportions; one that fits keeps the view as it was. The window is always
// 1000 twips larger.
struct FitCase {
    const char* what;
    // With whole factors no rounding enters the expected cut: 1068 pixels on 267 give 4 picture
    // pixels to a frame pixel.
    QSize picture;          // a whole number of frame pixels each way
    double x1, y1, x2, y2;  // frame pixels
    QSize cut;              // picture pixels
    double width, height;   // the view, twips
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.what;
}
class FitTest : public WorkbenchTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTest, SizesTheViewAndTheWindow) {
    const FitCase& c = GetParam();
    f.Image1.SetPicture(pattern(c.picture.width(), c.picture.height()));
    mouse.drag(X(c.x1), Y(c.y1), X(c.x2), Y(c.y2));
    ui::Form8& f8 = app.form8();
    EXPECT_EQ(f8.Image1.Picture().size(), c.cut);
    EXPECT_NEAR(f8.ViewWidth(), c.width, 0.01);
    EXPECT_NEAR(f8.ViewHeight(), c.height, 0.01);
    EXPECT_EQ(f8.Image1.size(), QSize(static_cast<int>(std::lround(c.width)) / 15,
                                      static_cast<int>(std::lround(c.height)) / 15));
    EXPECT_EQ(f8.size(), QSize((static_cast<int>(std::lround(c.width)) + 1000) / 15,
                               (static_cast<int>(std::lround(c.height)) + 1000) / 15));
}

// The longer side is brought to the preview's size and the other follows by the same factor. In
// the second case 2670 / 10680 is a quarter, so 900 becomes 225. In the third, 1500 twips each way
// are below 4005 and 2670.
const FitCase kFits[] = {
    // 1068 × 356 pixels: 16020 twips wide, shown 4005 wide, a third as high.
    {"WiderThanThePreview", {1068, 712}, 0, 0, 267, 89, {1068, 356}, 4005, 1335},
    // 60 × 712 pixels: 900 twips wide, 10680 high, shown 2670 high.
    {"TallerThanThePreview", {267, 712}, 0, 0, 60, 178, {60, 712}, 225, 2670},
    // 100 × 100 pixels fit: the designed view stays.
    {"FitsThePreview", {600, 400}, 0, 0, 44.5, 44.5, {100, 100}, 2775, 2055},
};
INSTANTIATE_TEST_SUITE_P(Views, FitTest, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WorkbenchTest, SmallCutOutAfterALargeOneKeepsTheLargerView) {
    f.Image1.SetPicture(pattern(1068, 712));
    mouse.drag(X(0), Y(0), X(267), Y(89));
    ui::Form8& f8 = app.form8();
    ASSERT_NEAR(f8.ViewWidth(), 4005, 0.01);
    mouse.drag(X(10), Y(10), X(20), Y(20));
    EXPECT_EQ(f8.Image1.Picture().size(), QSize(40, 40));
    EXPECT_NEAR(f8.ViewWidth(), 4005, 0.01);
    EXPECT_NEAR(f8.ViewHeight(), 1335, 0.01);
}

// After "1.3" the frame is narrower; what is cut must still be what was drawn
// over, and the mouse area ends at the frame's new right edge.
TEST_F(WorkbenchTest, AfterOnePointThreeTheCropFollowsTheNarrowerFrame) {
    f.Command15.Click();
    ASSERT_EQ(f.Image1.width(), 237);
    // Twice the narrowed frame of 237 × 178, so a drag over the whole frame has to return exactly
    // the whole picture.
    const QImage picture = pattern(474, 356);
    f.Image1.SetPicture(picture);
    mouse.drag(X(0), Y(0), X(237), Y(178));
    EXPECT_EQ(rgb(app.form8().Image1.Picture()), rgb(picture));

    // One pixel past the new right edge, though still inside the former width of 267. If the press
    // were taken, the field would read (296 + 238) * 15 = 8010.
    mouse.press(X(238), Y(50));
    EXPECT_EQ(f.Text37.Text(), "4440");  // still the last drag's start
    mouse.release(X(238), Y(50));

    // Back at 1.5 the designed frame and its numbers return.
    f.Command14.Click();
    EXPECT_EQ(f.Image1.width() * 15, 4005);
    mouse.drag(X(0), Y(0), X(267), Y(178));
    // The same picture now lies under a frame 267 pixels wide, and the full drag gives all of it
    // again, so the scale comes from the current width of the frame.
    EXPECT_EQ(app.form8().Image1.Picture().size(), QSize(474, 356));
}

// --- The crop step of the picture finishing ----------------------------------

struct FinishCase {
    const char* what;
    bool draw;       // a rectangle is drawn first, on a 600 × 400 picture
    QSize stored;    // the new picture
    QSize expected;  // the stored picture afterwards
    const char* status;
};
void PrintTo(const FinishCase& c, std::ostream* os) {
    *os << c.what;
}
class CropFinishingTest : public WorkbenchTest, public ::testing::WithParamInterface<FinishCase> {
  protected:
    TempDir dir;
    WorkingFolderGuard cwd;
};

TEST_P(CropFinishingTest, RewritesTheStoredPictureAsTheCutOutOrLeavesIt) {
    const FinishCase& c = GetParam();
    if (c.draw) {
        f.Image1.SetPicture(pattern(600, 400));
        // Picture pixels 200..400 × 100..300.
        mouse.drag(X(89), Y(44.5), X(178), Y(133.5));
        ASSERT_EQ(app.form8().Image1.Picture().size(), QSize(200, 200));
    }
    f.Check23.SetValue(1);
    f.Text4.SetText(dir.path().string());
    f.Text5.SetText("Vase");
    f.Text8.SetText("0001");
    const fs::path stored = dir.path() / "Vase0001.jpg";
    const QImage taken = pattern(c.stored.width(), c.stored.height());
    ASSERT_TRUE(taken.save(QString::fromStdString(stored.string()), "JPEG", 95));
    const auto before = fs::last_write_time(stored);
    ASSERT_TRUE(f.Image1.LoadPicture(stored.string()));
    app.shotPictures().Stored(stored.string());

    ui::FinishPicture(app);
    const QImage after(QString::fromStdString(stored.string()));
    EXPECT_EQ(after.size(), c.expected);
    EXPECT_EQ(f.Text2.Text(), c.status);
    if (c.expected == c.stored) {
        EXPECT_EQ(fs::last_write_time(stored), before);
    }
}

// The rectangle stays at picture pixels 200..400 × 100..300 and is not scaled to the new picture.
// On 300 × 250 it is clipped to 200..300 × 100..250, which leaves 100 × 150; on 150 × 90 nothing
// is left. "Status" is the line without a report.
const FinishCase kFinishCases[] = {
    {"SameSize", true, {600, 400}, {200, 200}, "Status"},
    {"SmallerPictureClipsTheRectangle", true, {300, 250}, {100, 150}, "Status"},
    {"RectangleWhollyOutside",
     true,
     {150, 90},
     {150, 90},
     "Not cropped: the crop rectangle lies outside the picture"},
    {"NothingDrawn",
     false,
     {300, 200},
     {300, 200},
     "Not cropped: no crop rectangle has been drawn"},
};
INSTANTIATE_TEST_SUITE_P(Pictures, CropFinishingTest, ::testing::ValuesIn(kFinishCases),
                         [](const auto& info) { return std::string(info.param.what); });

// --- Guide lines -------------------------------------------------------------

TEST_F(WorkbenchTest, SlidersOpenTheGuideLinesSymmetricallyAndSetTheirWidth) {
    f.Slider2.SetValue(300);
    EXPECT_EQ(QPoint(f.Line1.X1(), f.Line1.X2()), QPoint(6720, 6720));
    EXPECT_EQ(QPoint(f.Line3.X1(), f.Line3.X2()), QPoint(6120, 6120));
    EXPECT_EQ(QPoint(f.Line1.Y1(), f.Line1.Y2()), QPoint(3240, 5880));
    f.Slider3.SetValue(-200);
    EXPECT_EQ(QPoint(f.Line2.Y1(), f.Line2.Y2()), QPoint(4360, 4360));
    EXPECT_EQ(QPoint(f.Line6.Y1(), f.Line6.Y2()), QPoint(4760, 4760));
    EXPECT_EQ(QPoint(f.Line2.X1(), f.Line2.X2()), QPoint(4440, 8400));

    f.Slider4.SetValue(0);
    for (QWidget* w : std::initializer_list<QWidget*>{&f.Line1, &f.Line2, &f.Line3, &f.Line4,
                                                      &f.Line5, &f.Line6, &f.Shape1})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    f.Slider4.SetValue(4);
    for (ui::LineField* line : {&f.Line1, &f.Line2, &f.Line3, &f.Line4, &f.Line5, &f.Line6}) {
        EXPECT_FALSE(line->isHidden());
        EXPECT_EQ(line->BorderWidth(), 4);
    }
    EXPECT_FALSE(f.Shape1.isHidden());
    EXPECT_EQ(f.Shape1.BorderWidth(), 4);
}

struct CrosshairCase {
    int whiteLines;
    QColor colour;
};
class CrosshairTest : public WorkbenchTest, public ::testing::WithParamInterface<CrosshairCase> {};

TEST_P(CrosshairTest, CentresTheLinesInTheChosenColour) {
    f.Check17.SetValue(GetParam().whiteLines);
    f.Slider2.SetValue(500);
    f.Slider3.SetValue(300);
    f.Command21.Click();
    EXPECT_EQ(f.Slider2.Value(), 0);
    EXPECT_EQ(f.Slider3.Value(), 0);
    for (ui::LineField* line : {&f.Line1, &f.Line3}) EXPECT_EQ(line->X1(), 6420);
    for (ui::LineField* line : {&f.Line2, &f.Line6}) EXPECT_EQ(line->Y1(), 4560);
    for (ui::LineField* line : {&f.Line1, &f.Line2, &f.Line3, &f.Line4, &f.Line5, &f.Line6})
        EXPECT_EQ(line->BorderColor(), GetParam().colour);
    EXPECT_EQ(f.Shape1.BorderColor(), GetParam().colour);
}
INSTANTIATE_TEST_SUITE_P(Colours, CrosshairTest,
                         ::testing::Values(CrosshairCase{1, Qt::white},
                                           CrosshairCase{0, Qt::black}));

TEST_F(WorkbenchTest, AspectButtonsResizeThePreview) {
    EXPECT_EQ(f.Command14.toolTip().toStdString(), "EOS Camera Aspect Ratio");
    EXPECT_EQ(f.Command15.toolTip().toStdString(), "PowerShot Aspect Ratio");
    f.Command15.Click();
    // A height of 2670 at 4:3 asks for 3560 twips, which is not a whole number of pixels. The
    // frame takes 237 pixels, or 3555, hence the tolerance of one pixel.
    EXPECT_NEAR(f.Image1.width() * 15, 3560, 15);
    EXPECT_EQ(f.Image1.height() * 15, 2670);
    // Changing the shape of the frame also sets the line width to zero, so the guide lines drawn
    // for the old frame disappear.
    EXPECT_EQ(f.Slider4.Value(), 0);
    for (QWidget* w : std::initializer_list<QWidget*>{&f.Line1, &f.Line2, &f.Line3, &f.Line4,
                                                      &f.Line5, &f.Line6, &f.Shape1})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    f.Command14.Click();
    // 1.5 times the height of 2670.
    EXPECT_EQ(f.Image1.width() * 15, 4005);
}

// --- Browsing and the tool buttons -------------------------------------------

class FileListTest : public WorkbenchTest {
  protected:
    FileListTest() {
        for (const char* name : {"a.JPG", "b.jpg", "c.Jpg"})
            pattern(30 + name[0] - 'a', 20)
                .save(QString::fromStdString((dir.path() / name).string()), "JPEG");
        std::ofstream(dir.path() / "broken.jpg") << "not a picture";
        f.Dir1.SetPath(dir.path().string());
        // An 8 × 8 picture marks the preview as untouched, since none of the files is that wide.
        f.Image1.SetPicture(pattern(8, 8));
    }
    TempDir dir;
    WorkingFolderGuard cwd;
};

TEST_F(FileListTest, OnlyNamesEndingInJpgOrJPGAreShown) {
    struct Case {
        const char* name;
        int width;  // of the preview afterwards; 8 when nothing was loaded
    };
    // The order matters: the two names that load nothing come first, while the preview still has
    // its mark of 8. After a.JPG it would be 30.
    const Case cases[] = {{"c.Jpg", 8}, {"broken.jpg", 8}, {"a.JPG", 30}, {"b.jpg", 31}};
    for (const Case& c : cases) {
        ASSERT_TRUE(f.File1.Select(c.name)) << c.name;
        EXPECT_EQ(f.Image1.Picture().width(), c.width) << c.name;
        if (c.width != 8) {
            // A picture that loads also goes to the second picture window; one that does not load
            // changes neither.
            EXPECT_EQ(app.form4().Picture1.Picture().width(), c.width) << c.name;
            EXPECT_EQ(f.Image1.FileName(), (dir.path() / c.name).string());
        }
    }
}

// A camera picture is 96 MB in the views: the picture a click replaces lets
// its memory go before the new one is read, which then takes that memory,
// instead of both being held at once. The size is this test's alone, so no
// memory another picture left behind can stand in for it.
TEST_F(FileListTest, ANewPictureIsReadIntoTheMemoryOfThePictureItReplaces) {
    constexpr int kW = 41, kH = 29;
    for (const char* name : {"first.jpg", "second.jpg"})
        pattern(kW, kH)
            .mirrored(name[0] == 's', false)
            .save(QString::fromStdString((dir.path() / name).string()), "JPEG", 100);
    f.File1.SetPath(dir.path().string());
    ASSERT_TRUE(f.File1.Select("first.jpg"));
    const uchar* memory = f.Image1.Picture().constBits();
    ASSERT_EQ(app.form4().Picture1.Picture().constBits(), memory);  // one picture, shown twice

    ASSERT_TRUE(f.File1.Select("second.jpg"));
    EXPECT_EQ(f.Image1.Picture().constBits(), memory);
    EXPECT_EQ(app.form4().Picture1.Picture().constBits(), memory);
    EXPECT_EQ(f.Image1.FileName(), (dir.path() / "second.jpg").string());
    const QImage expected(QString::fromStdString((dir.path() / "second.jpg").string()));
    EXPECT_EQ(rgb(f.Image1.Picture()), rgb(expected));

    // A file that is no picture still leaves the one shown where it was.
    ASSERT_TRUE(f.File1.Select("broken.jpg"));
    EXPECT_EQ(f.Image1.Picture().constBits(), memory);
    EXPECT_EQ(f.Image1.FileName(), (dir.path() / "second.jpg").string());
}

TEST_F(FileListTest, TheFolderListFeedsTheTestFolderOnlyWhenSavingTestShots) {
    struct Case {
        int testMode, saveTests;
        bool testFolder;
    };
    for (const Case c : {Case{1, 1, true}, Case{1, 0, false}, Case{0, 1, false}}) {
        TempDir next;
        // Both fields get a marker text first, so that it shows which one the folder list wrote to
        // and that the other was left alone.
        f.Text4.SetText("image");
        f.Text30.SetText("test");
        f.Check7.SetValue(c.testMode);
        f.Check18.SetValue(c.saveTests);
        f.Dir1.SetPath(next.path().string());
        EXPECT_EQ(f.Text30.Text(), c.testFolder ? next.path().string() : "test");
        EXPECT_EQ(f.Text4.Text(), c.testFolder ? "image" : next.path().string());
        // The working folder and the file list follow the choice in all three cases, whichever
        // field receives the path. equivalent() compares the folders themselves, so a different
        // spelling of the path does not matter.
        EXPECT_TRUE(fs::equivalent(fs::current_path(), next.path()));
        EXPECT_EQ(f.File1.Path(), next.path().string());
    }
}

TEST_F(FileListTest, RootDriveFolderTakesTheFolderTheDialogWasLeftIn) {
    TempDir chosen;
    dialogs.queueFile((chosen.path() / "Open").string());
    f.Command16.Click();
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    const core::OpenFileRequest& asked = dialogs.fileDialogs()[0];
    EXPECT_EQ(asked.fileName, "Open");
    const std::vector<core::FileFilter> filters{{" All Files (*.*)", " *.*"},
                                                {"JPEG Files (*.jpg) ", " *.jpg"},
                                                {"Raw Files (*.cr2)", "*.cr2"}};
    EXPECT_EQ(asked.filters, filters);
    const std::string folder = chosen.path().string();
    EXPECT_EQ(f.Dir1.Path(), folder);
    EXPECT_EQ(f.Text4.Text(), folder);
    EXPECT_EQ(f.Text25.Text(), folder);
    EXPECT_EQ(f.File1.Path(), folder);
    EXPECT_EQ(app.form4().File1.Path(), folder);

    // Saving test shots: the test folder changes, and the working folder is
    // the one from before the dialog.
    f.Check7.SetValue(1);
    f.Check18.SetValue(1);
    TempDir tests;
    dialogs.queueFile((tests.path() / "Open").string());
    f.Command16.Click();
    EXPECT_EQ(f.Text30.Text(), tests.path().string());
    EXPECT_EQ(f.Text4.Text(), folder);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), chosen.path()));

    // Cancel keeps the folder that is current.
    f.Check7.SetValue(0);
    dialogs.queueFileCancel();
    f.Command16.Click();
    EXPECT_EQ(f.Text4.Text(), folder);
    EXPECT_EQ(f.Dir1.Path(), folder);
}

TEST_F(WorkbenchTest, PixelReductionChoiceSetsReadModeAndDivisor) {
    const struct {
        const char* item;
        const char* mode;
        const char* divisor;
    } cases[] = {{"1/2", "14", "2"}, {"1/4", "16", "4"}, {"1/8", "18", "8"}, {"1", "2", "1"}};
    for (const auto& c : cases) {
        // findText matches the whole text by default, so "1" does not find "1/2" or another entry
        // that starts with it.
        f.Combo9.SetListIndex(f.Combo9.findText(c.item));
        EXPECT_EQ(f.Text31.Text(), c.mode) << c.item;
        EXPECT_EQ(f.Text32.Text(), c.divisor) << c.item;
    }
}

TEST_F(WorkbenchTest, ToolButtonsOpenTheirWindows) {
    // No port has been chosen, so the button only shows its message, and the analysis window is
    // not even created.
    f.Command24.Click();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Select Com Port"});
    EXPECT_FALSE(app.hasForm6());
    f.Command5.Click();
    EXPECT_TRUE(app.form4().isVisible());
    app.form4().hide();
}

}  // namespace
}  // namespace korva
