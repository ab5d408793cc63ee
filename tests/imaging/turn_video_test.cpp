// The turn's video: an MP4 of H.264 at the frame rate and loops asked for,
// read back through libavformat and, where it is installed, by ffprobe.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <fstream>
#include <map>

#include "imaging/jpeg_codec.h"
#include "imaging/pictures.h"
#include "imaging/profile_check.h"
#include "imaging/spin_export.h"
#include "imaging/spin_options.h"
#include "imaging/video/turn_video.h"
#include "support/temp_dir.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;
using test::Pixel;

// Frame i of `n` is one flat colour, so that a decoded frame tells which it is.
Pixel colourOf(int i) {
    // Red rises by 20 and green falls by 15 a frame: frame 0 is (40, 200, 90), frame 7 is (180,
    // 95, 90). Red would pass 255 from i = 11 on, so a turn may have at most 11 frames.
    return {40 + 20 * i, 200 - 15 * i, 90};
}

// Writes n flat pictures into `folder`, which must exist already, and returns their paths in turn
// order.
std::vector<fs::path> colourTurn(const fs::path& folder, int n, int w, int h) {
    std::vector<fs::path> files;
    for (int i = 0; i < n; ++i) {
        std::vector<std::uint8_t> jpeg;
        EXPECT_TRUE(EncodeJpeg(test::Uniform(w, h, colourOf(i)), 95, 1, jpeg));
        files.push_back(folder / ("Vase" + std::to_string(1001 + i) + ".jpg"));
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    return files;
}

TEST(TurnVideo, FramesFitAScreenEveryPhonePlaysWithEvenSides) {
    // Source size, then the video size expected. The shorter side is brought down to 1080 where it
    // is larger, as 3000 x 2000 gives 1620 x 1080. Smaller pictures are not enlarged, and odd
    // sides lose a pixel, as 1333 x 1001 gives 1332 x 1000. H.264 in yuv420p halves the colour
    // planes both ways, hence the even sides.
    const struct {
        int w, h, vw, vh;
    } cases[] = {
        {2000, 2000, 1080, 1080}, {1500, 1000, 1500, 1000}, {3000, 2000, 1620, 1080},
        {1000, 1500, 1000, 1500}, {1200, 1800, 1080, 1620}, {1333, 1001, 1332, 1000},
    };
    for (const auto& c : cases) {
        int vw = 0, vh = 0;
        video::TurnVideoSize(c.w, c.h, vw, vh);
        EXPECT_EQ(vw, c.vw) << c.w << " x " << c.h;
        EXPECT_EQ(vh, c.vh) << c.w << " x " << c.h;
    }
}

TEST(TurnVideo, TheExportWritesTheTurnAtItsRateAsManyTimesAsAsked) {
    TempDir dir;
    const std::vector<fs::path> files = colourTurn(dir.path(), 8, 1200, 800);
    SpinSettings s;
    s.base = "Vase";
    s.longEdge = 1000;
    std::string error;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"video", "yes"}, {"video-fps", "12"}, {"video-loops", "3"}})
        ASSERT_TRUE(ApplySpinOption(s, key, value, &error)) << error;
    const SpinExportResult r = ExportSpin(files, dir.path() / "out", s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    const fs::path mp4 = r.folder / "Vase.mp4";
    const std::optional<video::VideoFacts> facts = video::ReadVideoFacts(mp4, &error);
    ASSERT_TRUE(facts) << error;
    EXPECT_NE(facts->format.find("mp4"), std::string::npos) << facts->format;
    EXPECT_EQ(facts->codec, "h264");
    EXPECT_EQ(facts->width, 1000);
    EXPECT_EQ(facts->height, 666);  // 667 made even
    // 8 pictures three times over; at 12 frames a second that makes the 2 seconds below.
    EXPECT_EQ(facts->frames, 24);
    EXPECT_DOUBLE_EQ(facts->fps, 12);
    EXPECT_NEAR(facts->seconds, 2.0, 0.01);
    // The tolerance of 6 allows for the loss in JPEG, colour conversion and H.264. The next
    // frame's red is 20 away, so a video that began on another frame would fail.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(facts->firstCentre[c], colourOf(0)[c], 6) << c;
    // The web profile's check reads it too, and tells a file that is no video.
    const SpinProfile& web = *FindSpinProfile("web");
    EXPECT_TRUE(CheckProfileFolder(web, r.folder).Kept());
    {
        TempDir copy;
        // The file is cut short in a copy, because ffprobe still has to read the whole one below.
        fs::copy(r.folder, copy.path() / "Vase", fs::copy_options::recursive);
        fs::resize_file(copy.path() / "Vase" / "Vase.mp4", 4000);
        EXPECT_TRUE(CheckProfileFolder(web, copy.path() / "Vase").Breaks("video"));
    }

    // ffprobe, decoding every frame, sees the same and no error.
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    // GTEST_SKIP returns from the test here. A failure already recorded above still counts as one.
    if (ffprobe.isEmpty()) GTEST_SKIP() << "no ffprobe here: libavformat's reading only";
    QProcess p;
    // With "-v error" ffprobe prints nothing but errors to its error stream, so that stream must
    // be empty. "-count_frames" makes it decode the video to fill nb_read_frames, and "nw=1"
    // leaves plain key=value lines.
    p.start(ffprobe, {"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                      "stream=codec_name,profile,width,height,pix_fmt,r_frame_rate,nb_read_frames",
                      "-of", "default=nw=1", QString::fromStdString(mp4.string())});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError().toStdString(), "");
    std::map<std::string, std::string> probed;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        // The output's last line break leaves an empty piece with no "=", for which indexOf gives
        // -1.
        if (eq > 0) probed[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    // operator[] gives an empty string for a key ffprobe did not print, so a missing value fails
    // its comparison.
    EXPECT_EQ(probed["codec_name"], "h264");
    EXPECT_EQ(probed["profile"], "High");
    EXPECT_EQ(probed["pix_fmt"], "yuv420p");
    EXPECT_EQ(probed["width"], "1000");
    EXPECT_EQ(probed["r_frame_rate"], "12/1");
    EXPECT_EQ(probed["nb_read_frames"], "24");
}

TEST(TurnVideo, TheRateFollowsTheWebpUnlessGivenAndBadValuesAreRefused) {
    TempDir dir;
    const std::vector<fs::path> files = colourTurn(dir.path(), 4, 1200, 800);
    SpinSettings s;
    s.base = "Vase";
    s.longEdge = 1000;
    // 1000 / 80 is 12.5 frames a second, and the video is expected at 12. Neither the rate nor the
    // loops are set here.
    s.frameMs = 80;
    s.video = true;
    const SpinExportResult r = ExportSpin(files, dir.path() / "out", s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    std::string error;
    const std::optional<video::VideoFacts> facts =
        video::ReadVideoFacts(r.folder / "Vase.mp4", &error);
    ASSERT_TRUE(facts) << error;
    EXPECT_DOUBLE_EQ(facts->fps, 12);  // 1000 / 80 ms, whole frames
    // With no loops asked for, the turn is written once.
    EXPECT_EQ(facts->frames, 4);

    // 0 and 61 lie just outside the range at either end.
    const struct {
        const char *key, *value, *message;
    } bad[] = {
        {"video-fps", "0", "1 to 60 frames a second"},
        {"video-fps", "61", "1 to 60 frames a second"},
        {"video", "maybe", "choose yes or no"},
    };
    for (const auto& b : bad) {
        // New settings for each value, so that one refusal cannot affect the next.
        SpinSettings t;
        EXPECT_FALSE(ApplySpinOption(t, b.key, b.value, &error)) << b.key << "=" << b.value;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
    SpinSettings loops;
    loops.base = "Vase";
    // Unlike the rate, a loop count out of range is accepted as an option and refused only by
    // CheckSpinSettings, so both steps are needed to catch it.
    ASSERT_TRUE(ApplySpinOption(loops, "video-loops", "21", &error));
    EXPECT_EQ(CheckSpinSettings(loops), "the video's loops must be 1 to 20");
}

}  // namespace
}  // namespace korva::imaging
