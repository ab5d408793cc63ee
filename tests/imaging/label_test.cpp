// Product labels: the simulated studio's card, written as the camera writes
// its pictures, read back by the label reader, and pictures whose label
// cannot be read.

#include <gtest/gtest.h>

#include <QImage>

#include "camera/studio_scene.h"
#include "imaging/jpeg_codec.h"
#include "imaging/labels/label_card.h"
#include "imaging/labels/label_reader.h"
#include "imaging/shown_picture.h"

namespace korva::imaging {
namespace {

// The studio at `angle` with the card for `text` (none when empty), as the
// simulated camera stores it (JPEG at its fine quality) and the main window
// shows it.
QImage StudioPicture(int width, int height, const std::string& text, double angle = 30) {
    PixelArray picture;
    EXPECT_TRUE(camera::RenderStudio(picture, width, height, angle, {}));
    std::string error;
    if (!text.empty()) {
        EXPECT_TRUE(labels::DrawLabelCard(picture, text, &error)) << error;
    }
    std::vector<std::uint8_t> jpeg;
    EXPECT_TRUE(EncodeJpeg(picture, 90, 1, jpeg, ""));
    return DecodeJpegForViews(jpeg);
}

labels::LabelRead Read(const QImage& image) {
    labels::LabelPicture view;
    view.pixels = image.constBits();
    view.width = image.width();
    view.height = image.height();
    view.bytesPerLine = static_cast<int>(image.bytesPerLine());
    view.layout = image.format() == QImage::Format_Grayscale8 ? labels::LabelPicture::Layout::Grey
                                                              : labels::LabelPicture::Layout::Rgbx;
    return labels::ReadLabel(view);
}

struct CardCase {
    const char* what;
    int width, height;
    const char* text;
};
void PrintTo(const CardCase& c, std::ostream* os) {
    *os << c.what;
}

class LabelCardTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(LabelCardTest, IsReadBackFromTheStoredPicture) {
    const CardCase& c = GetParam();
    const QImage picture = StudioPicture(c.width, c.height, c.text);
    ASSERT_FALSE(picture.isNull());
    const labels::LabelRead r = Read(picture);
    ASSERT_TRUE(r.found) << r.error;
    EXPECT_EQ(r.text, c.text);
    EXPECT_TRUE(r.symbology == "Code 128" || r.symbology == "QR Code") << r.symbology;
    // In grey as in colour.
    const labels::LabelRead grey = Read(picture.convertToFormat(QImage::Format_Grayscale8));
    ASSERT_TRUE(grey.found);
    EXPECT_EQ(grey.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Pictures, LabelCardTest,
                         ::testing::Values(CardCase{"CameraSize", 1500, 1000, "VASE-0042"},
                                           CardCase{"SmallPicture", 600, 400, "MUG-7"},
                                           CardCase{"BlanksAndSigns", 1500, 1000,
                                                    "Jar 12 (blue) #4"},
                                           CardCase{"LongTextOnA24MpPicture", 6000, 4000,
                                                    "SKU-12345-ABCDEF-XYZ-0000000000000000001"},
                                           CardCase{"FolderInTheText", 1500, 1000, "SHELF/7"}));

TEST(LabelReaderTest, APictureWithoutALabelHasNone) {
    const labels::LabelRead r = Read(StudioPicture(1500, 1000, ""));
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(labels::ReadLabel({}).found);
}

TEST(LabelReaderTest, ACardCutAtThePicturesEdgesCannotBeRead) {
    // On a small picture the card is wider than the picture (a bar is at
    // least two pixels): both codes lose their ends.
    const labels::LabelRead r = Read(StudioPicture(300, 200, "VASE-0042"));
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.error, "");
}

TEST(LabelCardTest, RefusesWhatNeitherCodeCarriesPlainly) {
    EXPECT_EQ(labels::LabelCardRefusal("VASE-0042"), "");
    EXPECT_EQ(labels::LabelCardRefusal(std::string(labels::kLabelCardLongest, 'A')), "");
    EXPECT_EQ(labels::LabelCardRefusal(""), "a label card needs a text");
    EXPECT_EQ(labels::LabelCardRefusal(std::string(labels::kLabelCardLongest + 1, 'A')),
              "a label card carries at most 80 characters");
    for (const char* bad : {"tab\there", "caf\xc3\xa9", "bell\x07"})
        EXPECT_EQ(labels::LabelCardRefusal(bad),
                  "a label card carries printable ASCII characters only")
            << bad;
    PixelArray picture;
    ASSERT_TRUE(picture.Create(300, 200));
    const PixelArray before = picture;
    std::string error;
    EXPECT_FALSE(labels::DrawLabelCard(picture, "", &error));
    EXPECT_EQ(error, "a label card needs a text");
    EXPECT_EQ(picture, before);
}

}  // namespace
}  // namespace korva::imaging
