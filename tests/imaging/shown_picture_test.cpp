#include "imaging/shown_picture.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QImageReader>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/picture_limit.h"
#include "imaging/pictures.h"
#include "support/qt_reader_limit.h"
#include "support/temp_dir.h"

namespace korva::imaging {
namespace {

constexpr int kWidth = 301, kHeight = 203;  // odd sizes: partial blocks on both edges

// A picture with edges, gradients and fine detail in every channel, so the
// codec's transform and upsampling choices all leave their mark.
std::vector<unsigned char> Pattern(int channels, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(static_cast<std::size_t>(y) * width + x) * channels + c] =
                    static_cast<unsigned char>((x * (7 + 5 * c) + y * (3 + 11 * c) + (x ^ y) * c) &
                                               0xFF);
    return pixels;
}

std::vector<std::uint8_t> Encode(int pixelFormat, int subsampling, int flags, int width = kWidth,
                                 int height = kHeight) {
    const int channels = tjPixelSize[pixelFormat];
    const std::vector<unsigned char> pixels = Pattern(channels, width, height);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, pixels.data(), width, 0, height, pixelFormat, &out, &size,
                               subsampling, 90, flags);
    std::vector<std::uint8_t> jpeg;
    if (rc == 0) jpeg.assign(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

// An EXIF segment whose only entry is the orientation flag, put right after the start marker.
std::vector<std::uint8_t> WithOrientation(std::vector<std::uint8_t> jpeg, std::uint8_t value) {
    const std::uint8_t app1[] = {0xFF, 0xE1, 0, 34, 'E',   'x', 'i', 'f', 0,    0,    'I', 'I',
                                 0x2A, 0,    8, 0,  0,     0,   1,   0,   0x12, 0x01, 3,   0,
                                 1,    0,    0, 0,  value, 0,   0,   0,   0,    0,    0,   0};
    jpeg.insert(jpeg.begin() + 2, std::begin(app1), std::end(app1));
    return jpeg;
}

std::filesystem::path Write(const TempDir& dir, const std::string& name,
                            const std::vector<std::uint8_t>& bytes) {
    const auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// What the views held before: Qt's reader, then the views' own format.
QImage ReadByQt(const std::filesystem::path& path) {
    QImage image = QImageReader(QString::fromStdString(path.string())).read();
    if (!image.isNull()) image.convertTo(QImage::Format_RGBX8888);
    return image;
}

struct Case {
    const char* name;
    std::vector<std::uint8_t> jpeg;
};

// Every kind of JPEG a camera or an earlier step writes comes out pixel for
// pixel as Qt's reader gives it, decoded by the one-pass path (its format
// shows it: Qt's reader gives RGB32 or grey for these).
TEST(ShownPictureTest, JpegsMatchQtsReaderExactly) {
    TempDir dir;
    const Case cases[] = {
        {"colour 4:2:0", Encode(TJPF_RGB, TJSAMP_420, 0)},
        {"colour 4:2:2", Encode(TJPF_RGB, TJSAMP_422, 0)},
        {"colour 4:4:4", Encode(TJPF_RGB, TJSAMP_444, 0)},
        {"grey", Encode(TJPF_GRAY, TJSAMP_GRAY, 0)},
        {"progressive", Encode(TJPF_RGB, TJSAMP_420, TJFLAG_PROGRESSIVE)},
        // Qt's reader does not turn the picture by the flag, so neither may this.
        {"turned by its flag", WithOrientation(Encode(TJPF_RGB, TJSAMP_420, 0), 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.jpeg.empty());
        const auto path = Write(dir, "picture.jpg", c.jpeg);
        const QImage shown = ReadShownPicture(path);
        EXPECT_EQ(shown.format(), QImage::Format_RGBX8888);
        EXPECT_EQ(shown.size(), QSize(kWidth, kHeight));
        EXPECT_TRUE(shown == ReadByQt(path)) << "the pixels differ from Qt's reader";
    }
}

// What the one-pass decode does not take cleanly is read by Qt's reader, so
// the views show what they always did: CMYK, a file cut short, a file that
// is no JPEG and one that is no picture at all.
TEST(ShownPictureTest, OtherFilesAreReadAsQtReadsThem) {
    TempDir dir;
    std::vector<std::uint8_t> cut = Encode(TJPF_RGB, TJSAMP_420, 0);
    cut.resize(cut.size() / 2);
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(QColor(10, 200, 30));
    const auto pngPath = dir.path() / "picture.png";
    ASSERT_TRUE(png.save(QString::fromStdString(pngPath.string())));

    const std::vector<std::uint8_t> cmyk = Encode(TJPF_CMYK, TJSAMP_444, 0);
    ASSERT_FALSE(cmyk.empty());
    EXPECT_TRUE(DecodeJpegForViews(cmyk).isNull());
    EXPECT_TRUE(DecodeJpegForViews(cut).isNull());

    const std::filesystem::path paths[] = {
        Write(dir, "cmyk.jpg", cmyk),
        Write(dir, "cut.jpg", cut),
        pngPath,
        Write(dir, "text.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}),
        dir.path() / "missing.jpg",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        QImage shown = ReadShownPicture(path);
        if (!shown.isNull()) shown.convertTo(QImage::Format_RGBX8888);
        const QImage qt = ReadByQt(path);
        EXPECT_EQ(shown.isNull(), qt.isNull());
        EXPECT_TRUE(shown == qt);
    }
    EXPECT_FALSE(ReadShownPicture(pngPath).isNull());
    EXPECT_TRUE(ReadShownPicture(dir.path() / "missing.jpg").isNull());
}

using korva::test::QtReaderLimit;

// Which pictures the views take is the program's own bound, not Qt's
// allocation limit: with that limit far below them, pictures of every kind
// the views read (each of 1.4 MB and more as Qt counts) come out as Qt's
// reader gives them without a limit.
TEST(ShownPictureTest, PicturesWithinTheBoundAreReadWhateverQtsLimit) {
    TempDir dir;
    QImage flat(640, 600, QImage::Format_RGB32);
    flat.fill(QColor(10, 200, 30));
    const auto save = [&](const char* name, const char* format) {
        const auto path = dir.path() / name;
        EXPECT_TRUE(flat.save(QString::fromStdString(path.string()), format));
        return path;
    };
    const std::filesystem::path paths[] = {
        Write(dir, "colour.jpg", Encode(TJPF_RGB, TJSAMP_422, 0, 640, 600)),
        Write(dir, "grey.jpg", Encode(TJPF_GRAY, TJSAMP_GRAY, 0, 640, 600)),
        Write(dir, "cmyk.jpg", Encode(TJPF_CMYK, TJSAMP_444, 0, 640, 600)),
        save("picture.png", "PNG"),
        save("picture.bmp", "BMP"),
    };
    std::vector<QImage> unlimited;
    {
        const QtReaderLimit none(0);
        for (const auto& path : paths) unlimited.push_back(ReadByQt(path));
    }
    const QtReaderLimit low(1);
    for (std::size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(paths[i].filename().string());
        ASSERT_FALSE(unlimited[i].isNull());
        std::string refusal;
        QImage shown = ReadShownPicture(paths[i], &refusal);
        ASSERT_FALSE(shown.isNull());
        shown.convertTo(QImage::Format_RGBX8888);
        EXPECT_TRUE(shown == unlimited[i]);
        EXPECT_EQ(refusal, "");
        EXPECT_TRUE(ShownPictureHeaderReads(paths[i]));
    }
}

// A picture larger than the program takes is refused from its header, on the
// views' own decode and on Qt's reader alike, with the reason naming its size;
// at the bound itself a picture is taken.
TEST(ShownPictureTest, PicturesAboveTheBoundAreRefusedFromTheirHeaderWithTheirSize) {
    EXPECT_TRUE(PictureSizeAccepted(14204, 10652));  // the largest camera pictures
    EXPECT_TRUE(PictureSizeAccepted(20000, 10000));
    EXPECT_FALSE(PictureSizeAccepted(20000, 10001));
    EXPECT_FALSE(PictureSizeAccepted(65535, 65535));

    TempDir dir;
    const std::vector<std::uint8_t> jpeg = Encode(TJPF_RGB, TJSAMP_420, 0);
    // A bitmap's width and height are the 32-bit fields at 18 and 22.
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::white);
    const auto bmp = dir.path() / "large.bmp";
    ASSERT_TRUE(small.save(QString::fromStdString(bmp.string()), "BMP"));
    {
        std::fstream file(bmp, std::ios::in | std::ios::out | std::ios::binary);
        const std::uint8_t size[] = {0x20, 0x4E, 0, 0, 0xE0, 0x2E, 0, 0};  // 20000, 12000
        file.seekp(18);
        file.write(reinterpret_cast<const char*>(size), sizeof size);
    }
    const std::string reason =
        "240.0 MP (20000 × 12000 pixels), more than the 200 MP the program takes";
    const std::filesystem::path paths[] = {
        Write(dir, "large.jpg", test::WithClaimedSize(jpeg, 20000, 12000)),
        Write(dir, "large-cmyk.jpg",
              test::WithClaimedSize(Encode(TJPF_CMYK, TJSAMP_444, 0), 20000, 12000)),
        bmp,
    };
    const QtReaderLimit none(0);  // Qt's reader itself would take them
    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        std::string refusal;
        EXPECT_TRUE(ReadShownPicture(path, &refusal).isNull());
        EXPECT_EQ(refusal, reason);
        refusal.clear();
        EXPECT_FALSE(ShownPictureHeaderReads(path, &refusal));
        EXPECT_EQ(refusal, reason);
    }
    EXPECT_TRUE(DecodeJpegForViews(test::WithClaimedSize(jpeg, 20000, 12000)).isNull());
}

// Picture after picture of one size lands in the memory the last one gave
// back, and never in the memory of a picture still shown.
TEST(ShownPictureTest, MemoryOfAPictureGoneIsReused) {
    TempDir dir;
    const auto first = Write(dir, "first.jpg", Encode(TJPF_RGB, TJSAMP_420, 0));
    const auto second = Write(dir, "second.jpg", Encode(TJPF_RGB, TJSAMP_444, 0));

    QImage shown = ReadShownPicture(first);
    ASSERT_FALSE(shown.isNull());
    const uchar* memory = shown.constBits();
    QImage next = ReadShownPicture(second);
    EXPECT_NE(next.constBits(), memory);
    EXPECT_TRUE(shown == ReadByQt(first)) << "the next picture overwrote the one still shown";

    shown = QImage();
    next = ReadShownPicture(second);
    EXPECT_EQ(next.constBits(), memory) << "the given-back memory was not reused";
    const QImage again = ReadShownPicture(first);
    EXPECT_TRUE(again == ReadByQt(first));
}

}  // namespace
}  // namespace korva::imaging
