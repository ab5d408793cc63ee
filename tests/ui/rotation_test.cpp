// The spin preview: frames taken from the main window's file list, the spin,
// the slider, full screen, and "Load" by the sequence's numbered names.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "support/temp_dir.h"
#include "ui/main/form2.h"
#include "ui/rotation/frame_reader.h"
#include "ui/rotation/rotation.h"
#include "ui/rotation/spin_export_dialog.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// A test clock that also notes which frame the view shows whenever the spin waits.
class FrameClock final : public core::Clock {
  public:
    double secondsOfDay() const override { return inner.secondsOfDay(); }
    double monotonic() const override { return inner.monotonic(); }
    void sleep(double seconds) override {
        if (onSleep) onSleep();
        inner.sleep(seconds);
    }
    core::TestClock inner;
    std::function<void()> onSleep;
};

// Frame n of a sequence is a small picture of a colour of its own.
QColor frameColour(int n) {
    return QColor((n * 37) % 256, (n * 91) % 256, (n * 53 + 7) % 256);
}
QRgb centreOf(const QImage& picture) {
    return picture.isNull() ? 0
                            : picture.pixel(picture.width() / 2, picture.height() / 2) | 0xFF000000;
}
bool near(QRgb a, QColor want) {
    const QColor c(a);
    return std::abs(c.red() - want.red()) <= 3 && std::abs(c.green() - want.green()) <= 3 &&
           std::abs(c.blue() - want.blue()) <= 3;
}

class RotationTest : public ::testing::Test {
  protected:
    // Pictures base + number part + ".jpg" for the numbers given.
    void makeSequence(const std::string& base, int first, int count, QSize size = {48, 32}) {
        for (int n = first; n < first + count; ++n) {
            QImage i(size, QImage::Format_RGB32);
            i.fill(frameColour(n));
            char name[64];
            std::snprintf(name, sizeof name, "%s%04d.jpg", base.c_str(), n);
            ASSERT_TRUE(i.save(QString::fromStdString((folder.path() / name).string()), "JPG", 95));
        }
        f2.File1.SetPath(folder.path().string());
    }
    // The frame slot i holds, by its colour: the file number it came from.
    bool slotHolds(int slot, int number) {
        return near(centreOf(r.Image1[slot]->Picture()), frameColour(number));
    }

    core::ScriptedDialogs dialogs;
    FrameClock clock;
    app::App app{dialogs, clock};
    ui::Form2& f2 = app.form2();
    ui::Rotation& r = app.rotation();
    TempDir folder;
};

TEST_F(RotationTest, LoadsFromTheSelectedEntryAndMovesTheMainSelection) {
    makeSequence("Vase", 1, 8);
    f2.Combo2.SetText("4");
    f2.File1.SetListIndex(2);
    std::vector<std::string> indexes;
    r.Text1.onChange = [&] { indexes.push_back(r.Text1.Text()); };
    std::vector<int> reactions;
    f2.File1.onClick = [&] { reactions.push_back(f2.File1.ListIndex()); };
    f2.Command27.Click();
    EXPECT_EQ(indexes, (std::vector<std::string>{"2", "3", "4", "5"}));
    EXPECT_EQ(f2.File1.ListIndex(), 5);
    // The main window reacted as to a click once, on the last frame's entry:
    // each earlier reaction's picture would have been replaced unseen.
    EXPECT_EQ(reactions, (std::vector<int>{5}));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(slotHolds(i, i + 2)) << "slot " << i;
    EXPECT_FALSE(r.Image1[5]->HasPicture());
    EXPECT_EQ(r.FrameCount(), 4);
    EXPECT_TRUE(near(centreOf(r.Image2.Picture()), frameColour(3)));
}

TEST_F(RotationTest, FewerEntriesThanFramesLoadsWhatThereIsAndSaysSo) {
    makeSequence("Vase", 1, 6);
    f2.Combo2.SetText("8");
    f2.File1.SetListIndex(3);
    f2.Command27.Click();
    EXPECT_EQ(r.FrameCount(), 3);
    EXPECT_EQ(r.Text1.Text(), "5");
    EXPECT_EQ(r.Slider1.maximum(), 3);
    EXPECT_NE(r.Label1.Caption().find("3 of 8"), std::string::npos) << r.Label1.Caption();
    EXPECT_TRUE(slotHolds(3, 6));
}

TEST_F(RotationTest, MoreFramesThanTheDesignedSlotsGetSlotsOfTheirOwn) {
    makeSequence("Vase", 1, 60);
    f2.Combo2.SetText("60");
    f2.File1.SetListIndex(0);
    f2.Command27.Click();
    EXPECT_EQ(r.SlotCount(), 80);  // the most the shot list offers
    EXPECT_EQ(r.FrameCount(), 60);
    EXPECT_TRUE(slotHolds(45, 45));
    EXPECT_TRUE(slotHolds(60, 60));
    EXPECT_TRUE(r.Image1[60]->isVisible());
}

TEST_F(RotationTest, SpinShowsEveryFrameInTurnForAtLeastItsStep) {
    makeSequence("Vase", 1, 36);
    f2.Combo2.SetText("36");
    f2.File1.SetListIndex(0);
    f2.Command27.Click();
    ASSERT_EQ(r.FrameCount(), 36);
    std::vector<int> shown;
    clock.onSleep = [&] {
        for (int i = 1; i <= 36; ++i)
            if (near(centreOf(r.Image2.Picture()), frameColour(i))) {
                if (shown.empty() || shown.back() != i) shown.push_back(i);
                return;
            }
    };
    const double start = clock.monotonic();
    r.Command2.Click();
    EXPECT_GE(clock.monotonic() - start, 36 * 0.05 - 1e-6);
    std::vector<int> all(36);
    for (int i = 0; i < 36; ++i) all[i] = i + 1;
    EXPECT_EQ(shown, all);
    // A click on the view spins too, with the slider hidden meanwhile.
    bool sliderHidden = false;
    clock.onSleep = [&] { sliderHidden = sliderHidden || r.Slider1.isHidden(); };
    r.Image2.onClick();
    EXPECT_TRUE(sliderHidden);
    EXPECT_FALSE(r.Slider1.isHidden());
}

TEST_F(RotationTest, SliderShowsItsFrame) {
    makeSequence("Vase", 1, 12);
    f2.Combo2.SetText("12");
    f2.File1.SetListIndex(0);
    f2.Command27.Click();
    r.Slider1.SetFieldValue("7");
    EXPECT_TRUE(near(centreOf(r.Image2.Picture()), frameColour(7)));
    EXPECT_EQ(r.Slider1.maximum(), 12);
    r.Slider1.SetFieldValue("12");
    EXPECT_TRUE(near(centreOf(r.Image2.Picture()), frameColour(12)));
}

// The slider's maximum is "Number of Shots" each time the slider moves, as it
// is read then, whatever was loaded: a frame beyond those loaded shows no
// picture and says so.
TEST_F(RotationTest, TheSliderReachesNumberOfShotsEachTimeItMoves) {
    makeSequence("Vase", 1, 4);
    f2.Combo2.SetText("4");
    f2.File1.SetListIndex(0);
    f2.Command27.Click();
    ASSERT_EQ(r.Slider1.maximum(), 4);
    f2.Combo2.SetText("8");
    r.Slider1.SetFieldValue("2");
    EXPECT_EQ(r.Slider1.maximum(), 8);
    EXPECT_TRUE(near(centreOf(r.Image2.Picture()), frameColour(2)));
    r.Slider1.SetFieldValue("8");
    EXPECT_EQ(r.Slider1.Value(), 8);
    EXPECT_FALSE(r.Image2.HasPicture());
    EXPECT_EQ(r.Label1.Caption(), "Frame 8 holds no picture");
    // Fewer shots: the slider comes back within them, on a frame that is there.
    f2.Combo2.SetText("3");
    r.Slider1.SetFieldValue("1");
    EXPECT_EQ(r.Slider1.maximum(), 3);
    EXPECT_TRUE(near(centreOf(r.Image2.Picture()), frameColour(1)));
    EXPECT_EQ(r.Label1.Caption(), "Click on Image to Rotate");
    // Taking hold of the handle sets the range before it moves, so one move
    // reaches the new count.
    f2.Combo2.SetText("6");
    r.Slider1.onMoveStart();
    EXPECT_EQ(r.Slider1.maximum(), 6);
    // Never beyond the slots the window has.
    f2.Combo2.SetText("500");
    r.Slider1.onMoveStart();
    EXPECT_EQ(r.Slider1.maximum(), r.SlotCount());
    // A range that shrinks under the handle moves it back, and the view follows.
    r.Slider1.SetFieldValue("8");
    f2.Combo2.SetText("4");
    r.Slider1.onMoveStart();
    EXPECT_EQ(r.Slider1.Value(), 4);
    EXPECT_TRUE(near(centreOf(r.Image2.Picture()), frameColour(4)));
    EXPECT_EQ(r.Label1.Caption(), "Click on Image to Rotate");
}

TEST_F(RotationTest, FullScreenViewIsOneAndAHalfScreenHeightsWide) {
    r.ScreenSize = [] { return QSize(1280, 1024); };
    r.Command3.Click();
    EXPECT_EQ(r.pos(), QPoint(0, 0));
    EXPECT_EQ(r.size(), QSize(1280, 1024));
    EXPECT_EQ(r.Image2.geometry(), QRect(0, 0, 1536, 1024));
    for (int i = 0; i <= r.SlotCount(); ++i) EXPECT_TRUE(r.Image1[i]->isHidden()) << i;
    for (QWidget* w :
         std::initializer_list<QWidget*>{&r.Command1, &r.Command2, &r.Command3, &r.Label1})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(r.Slider1.isHidden());
    EXPECT_FALSE(r.Text1.isHidden());
}

TEST_F(RotationTest, FramesAreHeldJustLargeEnoughForTheFullScreenView) {
    QImage big(1200, 800, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    const fs::path file = folder.path() / "Big0001.jpg";
    ASSERT_TRUE(big.save(QString::fromStdString(file.string()), "JPG"));
    const auto sizeOnDisk = fs::file_size(file);
    f2.File1.SetPath(folder.path().string());
    f2.File1.SetListIndex(0);
    f2.Combo2.SetText("1");
    // A 216-pixel screen: the full-screen view is 324 × 216, which 3/8 of
    // 1200 × 800 covers and 2/8 does not.
    r.ScreenSize = [] { return QSize(400, 216); };
    f2.Command27.Click();
    EXPECT_EQ(r.Image1[1]->Picture().size(), QSize(450, 300));
    EXPECT_EQ(fs::file_size(file), sizeOnDisk);
}

TEST_F(RotationTest, LoadReadsTheSelectedSequenceByItsNumbers) {
    makeSequence("Vase", 1, 6);
    makeSequence("Vase", 101, 6);
    f2.Combo2.SetText("4");
    struct Case {
        const char* selected;
        int first;
    };
    // Whichever frame is selected, Load starts at its sequence's first.
    for (const Case& c : {Case{"Vase0005.jpg", 1}, Case{"Vase0103.jpg", 101}}) {
        SCOPED_TRACE(c.selected);
        ASSERT_TRUE(f2.File1.Select(c.selected));
        r.Command1.Click();
        EXPECT_EQ(r.FrameCount(), 4);
        for (int i = 1; i <= 4; ++i) EXPECT_TRUE(slotHolds(i, c.first + i - 1)) << "slot " << i;
        EXPECT_EQ(f2.File1.FileName(), c.selected);  // the list stays where it was
    }
}

TEST_F(RotationTest, ClosingReleasesTheFramesAndPreviewLoadsAgain) {
    makeSequence("Vase", 1, 3);
    f2.Combo2.SetText("3");
    f2.File1.SetListIndex(0);
    f2.Command27.Click();
    ASSERT_TRUE(r.Image1[3]->HasPicture());
    r.close();
    EXPECT_FALSE(r.Image1[3]->HasPicture());
    EXPECT_FALSE(r.Loaded());
    f2.File1.SetListIndex(0);
    f2.Command27.Click();
    EXPECT_TRUE(r.Image1[3]->HasPicture());
}

// Frames are read two at a time, one on a helper thread: a frame that cannot
// be read leaves only its own slot empty, whichever thread read it.
TEST_F(RotationTest, AnUnreadableFrameLeavesOnlyItsSlotEmpty) {
    for (const int broken : {1, 2, 3, 4}) {
        SCOPED_TRACE("broken frame " + std::to_string(broken));
        makeSequence("Vase", 1, 4);  // whole again, but for the one broken below
        std::ofstream(folder.path() / ("Vase000" + std::to_string(broken) + ".jpg"),
                      std::ios::trunc)
            << "not a picture";
        f2.File1.SetPath(folder.path().string());
        f2.Combo2.SetText("4");
        for (const bool byNumbers : {false, true}) {
            r.close();  // "Preview" loads a window that is not loaded
            f2.File1.SetListIndex(0);
            if (byNumbers)
                r.Command1.Click();
            else
                f2.Command27.Click();
            for (int i = 1; i <= 4; ++i) {
                if (i == broken)
                    EXPECT_FALSE(r.Image1[i]->HasPicture()) << "slot " << i;
                else
                    EXPECT_TRUE(slotHolds(i, i))
                        << "slot " << i << (byNumbers ? " by numbers" : "");
            }
        }
    }
}

// The reader hands over a frame read ahead only for the file it was read
// from; asked for another, it reads that one. With one helper and with three,
// whichever frames are still upcoming, in flight or dropped.
TEST_F(RotationTest, FrameReaderHandsOverAFrameReadAheadOnlyForItsFile) {
    makeSequence("Vase", 1, 6);
    auto file = [&](int n) {
        return (folder.path() / ("Vase000" + std::to_string(n) + ".jpg")).string();
    };
    struct Step {
        int file;
        std::vector<int> upcoming;
    };
    const std::vector<std::vector<Step>> runs = {
        // the sequence in order
        {{1, {2, 3, 4}}, {2, {3, 4, 5}}, {3, {4, 5, 6}}, {4, {5, 6}}, {5, {6}}, {6, {}}},
        // frames read ahead skipped, then asked for after being dropped
        {{1, {2, 3, 4}}, {5, {6}}, {2, {}}, {4, {3}}, {3, {}}},
        // the same file twice, and a file upcoming twice
        {{1, {2, 2}}, {1, {2}}, {2, {}}},
        // asked for out of the order announced
        {{1, {2, 3, 4}}, {4, {3, 2}}, {2, {3}}, {3, {}}},
    };
    for (const int helpers : {1, 3})
        for (std::size_t run = 0; run < runs.size(); ++run) {
            ui::FrameReader reader(QSize(16, 16), helpers);
            for (const Step& s : runs[run]) {
                std::vector<std::string> upcoming;
                for (const int n : s.upcoming) upcoming.push_back(file(n));
                const ui::ReadFrame f = reader.Read(file(s.file), upcoming);
                ASSERT_TRUE(f.ok) << f.error;
                EXPECT_TRUE(near(centreOf(f.picture), frameColour(s.file)))
                    << helpers << " helpers, run " << run << ", file " << s.file;
            }
        }
    ui::FrameReader reader(QSize(16, 16), 3);
    const ui::ReadFrame missing = reader.Read(file(1) + ".gone", {file(2), file(3) + ".gone"});
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    const ui::ReadFrame missingAhead = reader.Read(file(3) + ".gone", {});
    EXPECT_FALSE(missingAhead.ok);
    EXPECT_FALSE(missingAhead.error.empty());
    // Destroyed with a frame read ahead and never asked for: the helpers are joined.
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(RotationTest, ExportWindowExportsTheFramesCancelsAndRefusesAMissingRectangle) {
    // Pictures larger than the frames, so each frame takes a while to make and
    // the cancel below comes while the export is going on.
    makeSequence("Jug", 1, 12, {2400, 1600});
    f2.Combo2.SetText("12");
    f2.File1.SetListIndex(0);
    r.Form_Load();
    r.cmdExport.Click();
    ui::SpinExportDialog& d = r.exportDialog();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.txtBase.Text(), "Jug");
    EXPECT_EQ(d.lblStatus.Caption(), "12 frames to export");
    const fs::path out = folder.path() / "web";
    d.txtFolder.SetText(out.string());

    // Cancelled at once: nothing is left, not even the working folder.
    d.cmdExport.Click();
    EXPECT_TRUE(d.Running());
    d.cmdCancel.Click();
    d.WaitForExport();
    EXPECT_EQ(d.lblStatus.Caption(), "Cancelled: nothing was written");
    EXPECT_TRUE(fs::is_empty(out));

    d.cmdExport.Click();
    d.WaitForExport();
    EXPECT_EQ(d.lblStatus.Caption(), "Exported 12 frames to " + (out / "Jug").string());
    EXPECT_EQ(d.prgExport.Value(), 12);
    EXPECT_TRUE(fs::is_regular_file(out / "Jug" / "Jug_01_012.jpg"));
    EXPECT_TRUE(d.cmdExport.isEnabled());

    // The run's rectangle is asked for, but none was drawn over the preview.
    d.cmbCrop.SetText("Crop rectangle");
    d.cmdExport.Click();
    EXPECT_FALSE(d.Running());
    EXPECT_EQ(d.lblStatus.Caption(),
              "draw the crop rectangle over the main window's preview first");
}

}  // namespace
}  // namespace korva
