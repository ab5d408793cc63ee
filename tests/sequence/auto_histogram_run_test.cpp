// A run with "Auto Histogram" and "Auto Paint": every picture is counted and
// its hot spots painted before the next shot, and the scratch bitmaps hold
// that picture, as taken and painted.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "capture_fixture.h"
#include "imaging/bmp_file.h"
#include "imaging/dib_section.h"
#include "imaging/jpeg_adapter.h"
#include "support/file_bytes.h"
#include "ui/imaging/form6.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/imaging/frm_vbjpeg.h"
#include "ui/main/form2.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using korva::test::ReadBytes;

QImage rgb32(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// The picture with every pixel of exposure luminance at least `threshold` red.
QImage paintedAt(const QImage& picture, int threshold, long* count) {
    QImage out = rgb32(picture);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            if ((222 * qRed(p) + 707 * qGreen(p) + 71 * qBlue(p)) / 1000 >= threshold) {
                out.setPixel(x, y, qRgb(255, 0, 0));
                ++*count;
            }
        }
    return out;
}

TEST_F(CaptureRun, AutoHistogramPaintsEveryPictureAndItsScratchFilesFollowIt) {
    setUp("04", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Check21.SetValue(1);  // "Auto Paint", which checks "Auto Histogram"
    ASSERT_EQ(f2.Check12.Value(), 1);
    constexpr int kThreshold = 200;
    s.app.histogramWindow().txtThreshold.SetText(std::to_string(kThreshold));

    ui::FinishingTools& t = s.app.finishing();
    ASSERT_TRUE(t.HistoGram && t.cmdOverExposure_Click);
    QImage shown;  // what the main window showed when the histogram was made
    std::set<std::string> finished;
    long hot = 0;
    const auto histogram = t.HistoGram;
    int previousShown = 0;
    t.HistoGram = [&] {
        shown = f2.Image1.Picture();
        // The analysis window's previous picture, the painted one before this,
        // is byte for byte the bitmap written for it.
        const ui::PictureBox& previous = s.app.form6().Image2;
        if (previous.HasPicture()) {
            ++previousShown;
            EXPECT_EQ(ReadBytes(s.folder.path() / "Dump2.bmp"),
                      std::string(imaging::BmpFileBytes(previous.Picture(), nullptr)));
        }
        histogram();
    };
    const auto hotSpots = t.cmdOverExposure_Click;
    t.cmdOverExposure_Click = [&] {
        const std::string stored = fs::path(f2.Text4.Text()) / ("Vase" + f2.Text8.Text() + ".jpg");
        finished.insert(stored);
        hotSpots();
    };
    // The hot spots' file is complete once the finishing has finished it.
    const auto hotSpotsFile = t.FinishHotSpotsFile;
    ASSERT_TRUE(hotSpotsFile);
    int filesFinished = 0;
    t.FinishHotSpotsFile = [&] {
        ++filesFinished;
        const std::string stored = fs::path(f2.Text4.Text()) / ("Vase" + f2.Text8.Text() + ".jpg");
        hotSpotsFile();
        const fs::path dump3 = s.folder.path() / "Dump3.bmp";
        const fs::path dump4 = s.folder.path() / "Dump4.bmp";
        const QImage taken(QString::fromStdString(dump3.string()));
        const QImage painted(QString::fromStdString(dump4.string()));
        EXPECT_EQ(rgb32(taken), rgb32(shown)) << stored;
        EXPECT_EQ(rgb32(painted), paintedAt(shown, kThreshold, &hot)) << stored;
        // "Auto Paint": the main window now shows the painted picture.
        EXPECT_EQ(rgb32(f2.Image1.Picture()), rgb32(painted)) << stored;
        // Byte for byte the bitmaps of what the views show, however they were made.
        EXPECT_EQ(ReadBytes(dump3), std::string(imaging::BmpFileBytes(shown, nullptr))) << stored;
        EXPECT_EQ(ReadBytes(dump4),
                  std::string(imaging::BmpFileBytes(f2.Image1.Picture(), nullptr)))
            << stored;
    };
    // The rewrite stores the painted picture as the view shows it: byte for
    // byte the file its conversion into the codec's layout would make.
    const auto rewrite = t.SaveStdPic;
    int rewritten = 0;
    t.SaveStdPic = [&](std::int32_t divisor) {
        // The finishing's rewrite is always at full size.
        EXPECT_EQ(divisor, 1);
        ui::frmVBJPEG& w = s.app.jpegWindow();
        const std::string stored = w.TargetPath();
        const fs::path expected = s.folder.path() / "expected.jpg";
        fs::copy_file(stored, expected, fs::copy_options::overwrite_existing);
        imaging::cDIBSection converted;
        ASSERT_TRUE(converted.CreateFromPicture(w.picTest.Picture()));
        ASSERT_TRUE(imaging::WriteJpegFile(converted, expected.string(), 100, 1));
        rewrite(divisor);
        EXPECT_EQ(ReadBytes(stored), ReadBytes(expected)) << stored;
        ++rewritten;
    };
    start();
    ASSERT_TRUE(waitDone()) << f2.Text2.Text();
    EXPECT_EQ(rewritten, 4);
    EXPECT_EQ(filesFinished, 4);
    EXPECT_EQ(finished.size(), 4u);
    EXPECT_GT(hot, 0);  // the threshold finds hot spots in the studio
    EXPECT_GE(previousShown, 3);
}

}  // namespace
}  // namespace korva
