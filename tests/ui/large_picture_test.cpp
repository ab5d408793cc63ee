// Camera pictures of every size the program takes, shown and finished whatever
// Qt's reader allows, and a picture larger than it takes named on the status
// line and left as it is.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/jpeg_file.h"
#include "imaging/pictures.h"
#include "main_window_fixture.h"
#include "support/file_bytes.h"
#include "support/mouse.h"
#include "support/qt_reader_limit.h"
#include "support/temp_dir.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/rotation/rotation.h"
#include "ui/sequence/picture_finishing.h"
#include "working_folder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;
using korva::test::ReadBytes;

void store(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A camera-like JPEG (quality 95, 4:2:2) of a flat grey with a white band
// across its top tenth, which the hot spots at 230 paint: flat colour keeps a
// large picture quick to encode and decode.
std::vector<std::uint8_t> bandedJpeg(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, 110);
    std::fill(rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(width) * (height / 10) * 3,
              255);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc =
        tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_422, 95, 0);
    std::vector<std::uint8_t> jpeg;
    if (rc == 0) jpeg.assign(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

// A bitmap's size from its header, checked against the file's length.
QSize bitmapSize(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    if (bytes.size() < 54) return {};
    const auto field = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return static_cast<int>(v);
    };
    const QSize size(field(18), field(22));
    const std::size_t line = (static_cast<std::size_t>(size.width()) * 3 + 3) / 4 * 4;
    return bytes.size() == 54 + line * static_cast<std::size_t>(size.height()) ? size : QSize();
}

// The main window's preview frame starts 296 × 216 pixels into the window;
// the mouse is given twips (15 a pixel).
double X(double framePixel) {
    return (296 + framePixel) * 15;
}
double Y(double framePixel) {
    return (216 + framePixel) * 15;
}

imaging::JpegInfo infoOf(const fs::path& file) {
    imaging::JpegInfo info;
    EXPECT_TRUE(imaging::ReadJpegInfo(file, info)) << file;
    return info;
}

class LargePictureTest : public MainWindowTest {
  protected:
    LargePictureTest() {
        f.Text7.SetText(dir.path().string());  // the scratch pictures' folder
        f.Text4.SetText(dir.path().string());
        f.Text5.SetText("Vase");
        // Every finishing step: "Auto Paint" (with "Auto Histogram"), the hot
        // spots at 230, the quality-100 rewrite, the reduction read and
        // written at 1/2.
        f.Check21.SetValue(1);
        app.histogramWindow().txtThreshold.SetText("230");
        f.Check22.SetValue(1);
        f.Text31.SetText("14");
        f.Text32.SetText("2");
        f.Dir1.SetPath(dir.path().string());
    }
    TempDir dir;
    WorkingFolderGuard cwd;
};

// 7000 × 4800 is 134 MB at four bytes a pixel, past the 128 MB Qt 6.4's reader
// allows by default: it is shown in the preview, the viewer and the spin
// preview, and every finishing step does its work on it.
TEST_F(LargePictureTest, APicturePastQtsReaderLimitIsShownAndFinished) {
    constexpr int kW = 7000, kH = 4800;
    const test::QtReaderLimit qt64(128);
    const fs::path stored = dir.path() / "Vase0001.jpg";
    store(stored, bandedJpeg(kW, kH));
    f.File1.SetPath(dir.path().string());
    ASSERT_TRUE(f.File1.Select("Vase0001.jpg"));
    ASSERT_EQ(f.Image1.Picture().size(), QSize(kW, kH)) << f.Text2.Text();
    EXPECT_EQ(app.form4().Picture1.Picture().size(), QSize(kW, kH));

    ui::FinishingTools& t = app.finishing();
    const auto rewrite = t.SaveStdPic;
    const std::string camera = ReadBytes(stored);
    bool rewritten = false;
    t.SaveStdPic = [&](std::int32_t divisor) {
        rewrite(divisor);
        // The whole picture, written anew at quality 100.
        const imaging::JpegInfo info = infoOf(stored);
        rewritten = info.width == kW && info.height == kH && ReadBytes(stored) != camera;
    };
    f.Text8.SetText("0001");
    app.shotPictures().Stored(stored.string());
    ui::FinishPicture(app);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});

    EXPECT_EQ(app.histogramWindow().lblTotalPixels.Caption(), "Total pixels: 33600000");
    // The band is painted red in the preview and the analysis window.
    for (const QImage& painted : {f.Image1.Picture(), app.form6().Image1.Picture()}) {
        ASSERT_EQ(painted.size(), QSize(kW, kH));
        EXPECT_EQ(painted.pixel(kW / 2, kH / 20) | 0xFF000000, qRgb(255, 0, 0));
        EXPECT_NE(painted.pixel(kW / 2, kH / 2) | 0xFF000000, qRgb(255, 0, 0));
    }
    for (const char* scratch : {"Dump3.bmp", "Dump4.bmp"})
        EXPECT_EQ(bitmapSize(dir.path() / scratch), QSize(kW, kH)) << scratch;
    EXPECT_TRUE(rewritten);
    const imaging::JpegInfo reduced = infoOf(stored);
    EXPECT_EQ(QSize(reduced.width, reduced.height), QSize(kW / 2, kH / 2));

    // The spin preview takes the picture at the scale its view needs.
    store(stored, bandedJpeg(kW, kH));
    f.File1.Refresh();
    ASSERT_TRUE(f.File1.Select("Vase0001.jpg"));
    f.Combo2.SetText("1");
    f.Command27.Click();
    EXPECT_FALSE(app.rotation().Image1[1]->Picture().isNull());
}

// A picture larger than the program takes is refused from its header: the main
// window's list and the viewer's name it on the status line and keep the
// picture they showed, and the finishing, whole or as a halted run has it,
// leaves the stored file as the camera wrote it (the earlier picture's pixels
// are not written over it) without a message box.
TEST_F(LargePictureTest, APictureAboveTheBoundIsNamedOnTheStatusLineAndLeftAsItIs) {
    store(dir.path() / "Vase0001.jpg", bandedJpeg(300, 200));
    const fs::path large = dir.path() / "Vase0002.jpg";
    store(large, imaging::test::WithClaimedSize(bandedJpeg(300, 200), 20000, 12000));
    const std::string before = ReadBytes(large);
    const std::string size =
        ", 240.0 MP (20000 × 12000 pixels), more than the 200 MP the program takes";
    f.File1.SetPath(dir.path().string());
    ASSERT_TRUE(f.File1.Select("Vase0001.jpg"));
    ASSERT_EQ(f.Image1.Picture().size(), QSize(300, 200));

    ASSERT_TRUE(f.File1.Select("Vase0002.jpg"));
    EXPECT_EQ(f.Text2.Text(), "Not shown: Vase0002.jpg" + size);
    EXPECT_EQ(f.Image1.FileName(), (dir.path() / "Vase0001.jpg").string());
    f.Text2.SetText("");
    ui::Form4& viewer = app.form4();
    viewer.File1.SetPath(dir.path().string());
    ASSERT_TRUE(viewer.File1.Select("Vase0002.jpg"));
    EXPECT_EQ(f.Text2.Text(), "Not shown: Vase0002.jpg" + size);

    f.Text8.SetText("0002");
    app.shotPictures().Stored(large.string());
    FinishPicture(app);
    EXPECT_EQ(f.Text2.Text(), "Not finished: Vase0002.jpg" + size);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});
    EXPECT_TRUE(ReadBytes(large) == before) << "the stored picture was written over";

    // A halted run finishes its picture in the short form: the cut-out of
    // the picture shown is not written over it either.
    test::Mouse mouse{f};
    mouse.drag(X(10), Y(10), X(100), Y(80));
    ASSERT_EQ(f.Check23.Value(), 1);
    f.Check15.SetValue(1);
    for (const int crop : {1, 0}) {  // without the crop, the reduction alone
        f.Check23.SetValue(crop);
        f.Text2.SetText("");
        ui::FinishPictureShort(app);
        EXPECT_EQ(f.Text2.Text(), "Not finished: Vase0002.jpg" + size);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});
        EXPECT_TRUE(ReadBytes(large) == before) << "the stored picture was written over";
    }
}

}  // namespace
}  // namespace korva
