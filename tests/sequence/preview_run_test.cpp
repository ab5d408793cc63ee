// A run's pictures get their previews behind the finishing, the spin preview
// reads them instead of the pictures and shows the same frames, a picture
// changed since falls back to itself; the camera session readies the kept
// buffers for the body's picture size before the first shot.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "capture_fixture.h"
#include "core/atomic_file.h"
#include "imaging/cover_decode.h"
#include "imaging/picture_preview.h"
#include "imaging/qt_pictures.h"
#include "ui/main/form2.h"
#include "ui/rotation/frame_reader.h"
#include "ui/rotation/rotation.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

TEST_F(CaptureRun, ARunKeepsPreviewsTheSpinPreviewReadsAndAChangedPictureFallsBack) {
    s.app.rotation().ScreenSize = [] { return QSize(600, 400); };  // the view: 600 × 400
    setUp("04", "360");
    start();
    ASSERT_TRUE(waitDone());
    s.app.previews().WaitUntilIdle();
    const QSize view = s.app.rotation().LargestView();
    std::vector<fs::path> files;
    for (int i = 1; i <= 4; ++i)
        files.push_back(pictures / ("Vase000" + std::to_string(i) + ".jpg"));
    for (const fs::path& f : files) {
        QImage preview;
        EXPECT_TRUE(imaging::ReadPreviewFor(f, view, preview)) << f;
    }
    // The second picture changes after its preview was made.
    QImage changed(300, 200, QImage::Format_RGB32);
    changed.fill(QColor(10, 200, 30));
    ASSERT_TRUE(changed.save(QString::fromStdString(files[1].string()), "JPG", 95));

    ui::FrameReader reader(view, 1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ui::ReadFrame frame = reader.Read(files[i].string(), {});
        ASSERT_TRUE(frame.ok) << frame.error;
        EXPECT_EQ(frame.fromPreview, i != 1) << files[i];
        // What the picture itself gives, as the full-screen view shows it.
        QImage whole;
        std::string error;
        ASSERT_TRUE(imaging::ReadPictureToCover(files[i], view, whole, &error)) << error;
        const QSize shown = imaging::PreviewSizeFor({300, 200}, view);
        EXPECT_EQ(imaging::test::LargestDifference(ui::FrameBox::Fit(frame.picture, shown),
                                                   ui::FrameBox::Fit(whole, shown)),
                  0)
            << files[i];
    }

    // The spin preview's own load from the main list shows the changed picture as it is now.
    ui::Form2& f2 = s.app.form2();
    f2.File1.SetPath(pictures.string());
    f2.File1.SetListIndex(0);
    f2.Combo2.SetText("4");
    f2.Command27.Click();
    ASSERT_EQ(s.app.rotation().FrameCount(), 4);
    const QColor middle = s.app.rotation().Image1[2]->Picture().pixelColor(150, 100);
    EXPECT_NEAR(middle.green(), 200, 4);
    // Read whole, it has its preview made again.
    s.app.previews().WaitUntilIdle();
    QImage again;
    EXPECT_TRUE(imaging::ReadPreviewFor(files[1], view, again));
}

TEST_F(CaptureRun, TheCameraSessionReadiesTheKeptBuffersForTheBodysPictures) {
    setUp("02", "360");
    std::vector<QSize> asked;
    ui::FinishingTools& t = s.app.finishing();
    const auto keep = t.KeepBuffersFor;
    ASSERT_TRUE(keep);
    t.KeepBuffersFor = [&](int w, int h) {
        asked.emplace_back(w, h);
        keep(w, h);
    };
    // With "Auto Histogram" the histogram's and hot spots' scratch bitmaps
    // are readied too, each with its spare.
    ui::Form2& f2 = s.app.form2();
    f2.Check12.SetValue(1);
    s.app.form1().CameraSetup();
    EXPECT_EQ(asked, std::vector<QSize>{QSize(300, 200)});
    const fs::path folder = f2.Text7.Text();
    constexpr std::uintmax_t kBmp = 54 + 900 * 200;  // header and 300 × 200 pixels
    for (const char* name : {"Dump2.bmp", "Dump3.bmp", "Dump4.bmp"}) {
        std::error_code none;
        EXPECT_EQ(fs::file_size(folder / name, none), kBmp) << name;
        EXPECT_EQ(fs::file_size(core::ScratchSpare(folder / name), none), kBmp) << name;
    }
}

}  // namespace
}  // namespace korva
