// Previews of stored pictures: made as the spin preview would show the
// picture, read back exactly, never used once stale, damaged or too small,
// and named so that nothing takes them for pictures.

#include "imaging/picture_preview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/cover_decode.h"
#include "imaging/qt_pictures.h"
#include "imaging/spin_export.h"
#include "support/temp_dir.h"
#include "ui/widgets/file_lists.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;

// A picture with detail at every scale, so that every step of the making shows.
void writePicture(const fs::path& file, QSize size, int seed, int quality = 92) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(
                x, y,
                qRgb((x * 7 + seed * 31) % 256, (y * 5 + x / 3) % 256, ((x ^ y) * 3 + seed) % 256));
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "JPG", quality));
}

std::vector<char> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void writeBytes(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

class PicturePreview : public ::testing::Test {
  protected:
    void SetUp() override {
        picture = folder.path() / "Vase0001.jpg";
        writePicture(picture, {1200, 800}, 1);
    }
    TempDir folder;
    fs::path picture;
    const QSize view{300, 200};  // covered at 2/8 (300 × 200)
};

TEST_F(PicturePreview, HoldsExactlyWhatTheFullScreenViewShowsOfThePicture) {
    for (const QSize v : {QSize(300, 200), QSize(270, 180), QSize(2000, 1500)}) {
        std::string error;
        ASSERT_TRUE(MakePreview(picture, v, &error)) << error;
        // Today's frame: the cover decode, scaled by the view to its full size.
        QImage cover;
        ASSERT_TRUE(ReadPictureToCover(picture, v, cover, &error)) << error;
        const QSize size = PreviewSizeFor({1200, 800}, v);
        const QImage shown = cover.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage preview;
        ASSERT_TRUE(ReadPreviewFor(picture, v, preview));
        EXPECT_EQ(preview.size(), size) << v.width();
        EXPECT_EQ(test::LargestDifference(preview, shown), 0) << v.width();
    }
    // Never more than the picture has: a view larger than it takes it whole.
    EXPECT_EQ(PreviewSizeFor({1200, 800}, {2000, 1500}), QSize(1200, 800));
    EXPECT_EQ(PreviewSizeFor({1200, 800}, {270, 180}), QSize(270, 180));
}

TEST_F(PicturePreview, AStaleOrMissingPreviewIsNeverUsed) {
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"rewritten in place",
         [&] {
             writePicture(picture, {1200, 800}, 2);
         }},
        {"its time moved",
         [&] {
             fs::last_write_time(picture, fs::last_write_time(picture) - std::chrono::hours(1));
         }},
        {"replaced by a copy",
         [&] {
             fs::copy_file(picture, folder.path() / "copy.jpg");
             fs::rename(folder.path() / "copy.jpg", picture);
         }},
        {"preview removed", [&] { fs::remove(PreviewPathOf(picture)); }},
        {"picture removed", [&] { fs::remove(picture); }},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string error;
        ASSERT_TRUE(MakePreview(picture, view, &error)) << error;
        QImage preview;
        ASSERT_TRUE(ReadPreviewFor(picture, view, preview)) << c.what;
        c.change();
        QImage again;
        EXPECT_FALSE(ReadPreviewFor(picture, view, again)) << c.what;
        EXPECT_TRUE(again.isNull()) << c.what;
    }
}

TEST_F(PicturePreview, ADamagedPreviewIsNotUsedAndADamagedPictureGetsNone) {
    std::string error;
    ASSERT_TRUE(MakePreview(picture, view, &error)) << error;
    const fs::path file = PreviewPathOf(picture);
    const std::vector<char> good = bytesOf(file);
    struct Case {
        const char* what;
        std::function<std::vector<char>(std::vector<char>)> damage;
    } cases[] = {
        {"cut short",
         [](std::vector<char> b) { return std::vector<char>(b.begin(), b.end() - 9); }},
        {"a byte of its pixels flipped",
         [](std::vector<char> b) {
             b[b.size() / 2] ^= 0x10;
             return b;
         }},
        {"another kind of file",
         [](std::vector<char> b) {
             b[0] = 'X';
             return b;
         }},
        {"empty", [](std::vector<char>) { return std::vector<char>(); }},
    };
    for (const Case& c : cases) {
        writeBytes(file, c.damage(good));
        QImage preview;
        EXPECT_FALSE(ReadPreviewFor(picture, view, preview)) << c.what;
    }
    writeBytes(file, good);
    QImage preview;
    EXPECT_TRUE(ReadPreviewFor(picture, view, preview));

    // A picture cut short decodes with grey where its data was missing: it
    // gets no preview, so nothing shows that grey as if it were the picture.
    const fs::path cut = folder.path() / "Vase0002.jpg";
    const std::vector<char> whole = bytesOf(picture);
    writeBytes(cut, std::vector<char>(whole.begin(), whole.begin() + whole.size() / 2));
    EXPECT_FALSE(MakePreview(cut, view, &error));
    EXPECT_FALSE(fs::exists(PreviewPathOf(cut)));
}

TEST_F(PicturePreview, APreviewTooSmallForTheViewIsNotUsed) {
    std::string error;
    ASSERT_TRUE(MakePreview(picture, {150, 100}, &error)) << error;
    QImage preview;
    EXPECT_TRUE(ReadPreviewFor(picture, {150, 100}, preview));
    EXPECT_FALSE(ReadPreviewFor(picture, {300, 200}, preview));
    // One made for a larger view serves a smaller one.
    ASSERT_TRUE(MakePreview(picture, {600, 400}, &error)) << error;
    EXPECT_TRUE(ReadPreviewFor(picture, {300, 200}, preview));
    EXPECT_EQ(preview.size(), QSize(600, 400));
}

TEST_F(PicturePreview, NoListOrSequenceSearchTakesAPreviewForAPicture) {
    writePicture(folder.path() / "Vase0002.jpg", {1200, 800}, 2);
    std::string error;
    for (const char* name : {"Vase0001.jpg", "Vase0002.jpg"})
        ASSERT_TRUE(MakePreview(folder.path() / name, view, &error)) << error;
    ASSERT_TRUE(fs::exists(folder.path() / kPreviewFolder / "Vase0001.jpg.preview"));
    ui::FileListField files(nullptr, "File1", folder.path().string());
    for (const char* pattern : {"*.*", "*.jpg"}) {
        files.SetPattern(pattern);
        ASSERT_EQ(files.ListCount(), 2) << pattern;
        EXPECT_EQ(files.List(0), "Vase0001.jpg");
        EXPECT_EQ(files.List(1), "Vase0002.jpg");
    }
    ui::DirListField folders(nullptr, "Dir1", folder.path().string());
    for (int i = 0; i < folders.count(); ++i)
        EXPECT_FALSE(folders.item(i)->text().contains(kPreviewFolder))
            << folders.item(i)->text().toStdString();
    EXPECT_EQ(FindSequence(folder.path(), "Vase", 0, &error).size(), 2u) << error;
    // A sequence search in the preview folder itself finds nothing either.
    EXPECT_TRUE(FindSequence(folder.path() / kPreviewFolder, "Vase", 0, &error).empty());
}

TEST_F(PicturePreview, TheMakerMakesThemBehindTheCallerFromFilesAndFromFramesRead) {
    PreviewMaker maker;
    maker.Queue(picture, view);
    // A frame the spin preview has just read cleanly: made without decoding.
    const fs::path second = folder.path() / "Vase0002.jpg";
    writePicture(second, {1200, 800}, 5);
    QImage cover;
    std::string error;
    bool clean = false;
    QSize size;
    const std::optional<PictureStamp> stamp = PictureStampOf(second);
    ASSERT_TRUE(ReadPictureToCover(second, view, cover, &error, &clean, &size)) << error;
    ASSERT_TRUE(clean && stamp);
    maker.Queue(second, view, cover, *stamp, size);
    // One whose picture changed after it was read is not made.
    const fs::path third = folder.path() / "Vase0003.jpg";
    writePicture(third, {1200, 800}, 6);
    const std::optional<PictureStamp> old = PictureStampOf(third);
    writePicture(third, {1200, 800}, 7);
    maker.Queue(third, view, cover, *old, size);
    maker.WaitUntilIdle();
    EXPECT_EQ(maker.Made(), 2);
    QImage preview;
    EXPECT_TRUE(ReadPreviewFor(picture, view, preview));
    ASSERT_TRUE(ReadPreviewFor(second, view, preview));
    EXPECT_EQ(test::LargestDifference(preview, cover), 0);  // 300 × 200 is the cover size itself
    EXPECT_FALSE(ReadPreviewFor(third, view, preview));
}

}  // namespace
}  // namespace korva::imaging
