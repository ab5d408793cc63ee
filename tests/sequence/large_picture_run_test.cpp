// A run whose pictures are larger than Qt's image reader allows: the program
// takes pictures by its own bound, so the run neither depends on that limit (a
// setting of the whole process) nor stops at each shot.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture_fixture.h"
#include "imaging/jpeg_file.h"
#include "support/file_bytes.h"
#include "support/qt_reader_limit.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/run_recorder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using korva::test::ReadBytes;

camera::SimulatedCameraOptions BodyOfLargePictures() {
    camera::SimulatedCameraOptions o = QuickCamera();
    o.pictureSize = {800, 600};  // 1.8 MB at four bytes a pixel
    return o;
}

class LargePictureRun : public CaptureRun {
  protected:
    LargePictureRun() : CaptureRun(BodyOfLargePictures()) {}
};

// With Qt's reader allowed 1 MB, as a camera of 48 MP meets its default of 128
// MB: every picture is shown, counted and painted, rewritten at quality 100,
// reduced, and its frame checked, and no message box waits for the operator.
TEST_F(LargePictureRun, EveryFinishingStepRunsOnPicturesPastQtsReaderLimit) {
    const test::QtReaderLimit limit(1);
    setUp("03", "360");
    ui::Form2& f2 = s.app.form2();
    f2.Check21.SetValue(1);  // "Auto Paint", which checks "Auto Histogram"
    s.app.histogramWindow().txtThreshold.SetText("230");
    f2.Check22.SetValue(1);
    f2.Text31.SetText("14");  // read at 1/2
    f2.Text32.SetText("2");   // write at 1/2
    ui::FinishingTools& t = s.app.finishing();
    const auto rewrite = t.SaveStdPic;
    int rewritten = 0;
    t.SaveStdPic = [&](std::int32_t divisor) {
        const fs::path stored = pictures / ("Vase" + f2.Text8.Text() + ".jpg");
        const std::string camera = ReadBytes(stored);
        rewrite(divisor);
        imaging::JpegInfo info;
        if (imaging::ReadJpegInfo(stored, info) && info.width == 800 && ReadBytes(stored) != camera)
            ++rewritten;
        EXPECT_EQ(s.app.histogramWindow().lblTotalPixels.Caption(), "Total pixels: 480000");
    };
    start();
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{});
    EXPECT_EQ(rewritten, 3);
    const camera::rec::RunRecord& r = s.app.form1().Recorder().Record();
    ASSERT_EQ(r.frames.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        imaging::JpegInfo info;
        ASSERT_TRUE(
            imaging::ReadJpegInfo(pictures / ("Vase000" + std::to_string(i) + ".jpg"), info));
        EXPECT_EQ(info.width, 400);
        EXPECT_EQ(info.height, 300);
        EXPECT_TRUE(r.frames[static_cast<std::size_t>(i - 1)].check.measured);
    }
}

}  // namespace
}  // namespace korva
