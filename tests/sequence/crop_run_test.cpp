// A run with a crop drawn over the preview first: every stored picture is the
// drawn rectangle of the picture the camera took, at full resolution.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "capture_fixture.h"
#include "support/mouse.h"
#include "ui/main/form2.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// Mean and largest difference of two equally sized pictures, over every
// colour of every pixel.
struct Difference {
    double mean = 0;
    int largest = 0;
};
Difference differenceOf(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    Difference d;
    long total = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            for (int e : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) {
                total += e;
                d.largest = std::max(d.largest, e);
            }
        }
    d.mean = static_cast<double>(total) / (3.0 * x.width() * x.height());
    return d;
}

TEST_F(CaptureRun, WithACropDrawnEveryStoredPictureIsThatRectangle) {
    setUp("24", "360");
    ui::Form2& f2 = s.app.form2();
    // The crop is drawn over a picture of the camera's size: on the 267 × 178
    // pixel preview, frame pixels 89..178 × 44.5..133.5 are picture pixels
    // 100..200 × 50..150.
    f2.Image1.SetPicture(QImage(300, 200, QImage::Format_RGB32));
    test::Mouse mouse(f2);
    mouse.drag((296 + 89) * 15, (216 + 44.5) * 15, (296 + 178) * 15, (216 + 133.5) * 15);
    ASSERT_EQ(f2.Check23.Value(), 1);
    const QRect rectangle(100, 50, 100, 100);

    // What each picture was before it was cut, by its number.
    std::map<std::string, QImage> taken;
    ui::FinishingTools& t = s.app.finishing();
    ASSERT_TRUE(t.CropLatestPicture);
    const auto crop = t.CropLatestPicture;
    t.CropLatestPicture = [&] {
        taken[f2.Text8.Text()] = f2.Image1.Picture();
        return crop();
    };
    start();
    ASSERT_TRUE(waitDone(60));

    ASSERT_EQ(taken.size(), 24u);
    for (const auto& [number, picture] : taken) {
        const fs::path file = pictures / ("Vase" + number + ".jpg");
        const QImage stored(QString::fromStdString(file.string()));
        ASSERT_EQ(stored.size(), rectangle.size()) << file;
        const Difference d = differenceOf(stored, picture.copy(rectangle));
        // Written again as JPEG at quality 100: about 1 on average and a few
        // tens at sharp edges, where the same rectangle one pixel over is off
        // by more than 14 on average and by hundreds at its edges.
        EXPECT_LT(d.mean, 2.5) << file;
        EXPECT_LE(d.largest, 40) << file;
    }
    EXPECT_EQ(f2.Text2.Text().rfind("Not cropped", 0), std::string::npos) << f2.Text2.Text();
}

}  // namespace
}  // namespace korva
