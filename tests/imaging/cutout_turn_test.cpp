// The cut-out of a whole turn through the spin export: the axis and the
// centred crop, white and transparent frames, one exposure for the turn, and
// the bad input that stops the export with nothing published.

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <QColorSpace>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "camera/studio_stamp.h"
#include "imaging/colour/srgb.h"
#include "imaging/cutout/turn_cutout.h"
#include "imaging/cutout_pictures.h"
#include "imaging/jpeg_comment.h"
#include "imaging/picture_tags.h"
#include "imaging/published_frames.h"
#include "support/temp_dir.h"

namespace korva::imaging::cutout {
namespace {

namespace fs = std::filesystem;

// Frames, plates and silhouettes share this size, so a truth array is indexed as y * kW + x. At a
// long edge of 1000 a picture comes out 1000 x 667. The refusal cases spell out "1200 x 800" in
// the text they expect, so a change here must be made there too.
constexpr int kW = 1200, kH = 800;

// A picture as the simulated body stores it: JPEG with the body's note, and
// `segments` (Exif, a colour profile) right after the start marker.
void store(const fs::path& file, const RgbImage& picture,
           const std::string& model = "EOS Studio (simulated)",
           const std::vector<std::uint8_t>& segments = {}) {
    // A fatal gtest assertion needs a function returning void, and it leaves only that function:
    // if one fails in here, the calling test is marked failed but carries on.
    tjhandle c = tjInitCompress();
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, TurboJPEG allocates the output itself, so the buffer goes
    // back through tjFree once its bytes are copied.
    ASSERT_EQ(tjCompress2(c, picture.pixels.data(), picture.width, picture.width * 3,
                          picture.height, TJPF_RGB, &raw, &size, TJSAMP_422, 92, 0),
              0);
    std::vector<std::uint8_t> jpeg(raw, raw + size);
    tjFree(raw);
    tjDestroy(c);
    // The model goes into the note. The refusal case "camera" relies on this, storing its plate
    // under another model than the frames.
    ASSERT_TRUE(InsertJpegComment(jpeg, camera::FormatStudioStamp({0, 0, 1, model})));
    // Offset 2 is just past the two bytes of the start marker. Inserting after the note is in
    // place puts the segments ahead of it, and with no segments the file is left as it was.
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a test cuts it short or exports it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
}

// Gives tightly packed RGB, the layout the pixel offsets in these tests count on. A file Qt cannot
// read gives a picture of 0 x 0 with no pixels, which then fails the checks on size or content.
RgbImage readRgb(const fs::path& file) {
    QImage im(QString::fromStdString(file.string()));
    im = im.convertToFormat(QImage::Format_RGB888);
    RgbImage out;
    out.width = im.width();
    out.height = im.height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    // Copied row by row because QImage pads its rows to a multiple of four bytes: a row 667 pixels
    // wide holds 2001 bytes of colour but takes 2004.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(im.constScanLine(y), out.width * 3,
                    out.pixels.data() + static_cast<std::size_t>(y) * out.width * 3);
    return out;
}

// A product turn and its plate turn on the simulated studio.
struct Turn {
    // Members are initialised in the order they are declared, so the folder must come before the
    // paths built from it.
    TempDir dir;
    // The output folder is only named here. The constructor creates the other two.
    fs::path shots = dir.path() / "shots", plates = dir.path() / "plates", out = dir.path() / "out";
    std::vector<fs::path> frames;
    std::vector<std::vector<std::uint8_t>> truth;
    // Entry i of the frames, the truth and the plates belongs to the same table angle. The names
    // count from 1 with four digits, so sorting by name keeps the turn's order.
    Turn(camera::StudioSet set, int n, double flickerEv = 0) {
        fs::create_directories(shots);
        fs::create_directories(plates);
        for (int i = 0; i < n; ++i) {
            const double angle = 360.0 * i / n;
            // Frames alternate below and above the metered exposure: with a third of a stop, frame
            // 1 is a third under and frame 2 a third over, two thirds between neighbours. The
            // plates are shot without the flicker.
            const double ev = flickerEv * (i % 2 ? 1 : -1);
            const test::StudioShot shot = test::ShootStudio(set, angle, kW, kH, ev);
            char name[32];
            std::snprintf(name, sizeof name, "Vase%04d.jpg", i + 1);
            frames.push_back(shots / name);
            store(frames.back(), shot.picture);
            truth.push_back(shot.truth);
            std::snprintf(name, sizeof name, "Plate%04d.jpg", i + 1);
            store(plates / name,
                  test::ShootStudio(camera::StudioSet::Empty, angle, kW, kH).picture);
        }
    }
};

// The plate may be a folder holding a plate turn or one picture for all frames; the tests use
// both. The base name leads the names of the published files.
SpinSettings settingsFor(SpinBackground background, const fs::path& plate) {
    SpinSettings s;
    s.base = "Vase";
    s.longEdge = 1000;
    s.background = background;
    s.plate = plate.string();
    return s;
}

// Exact on purpose: a pixel at 254 in one channel does not count as white.
bool white(const std::uint8_t* p) {
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// Uses the turn's symmetry: whatever lies to one side of the axis lies as far to the other side
// half a turn later, so the middles of two opposite frames average to the axis.
TEST(CutOutTurn, CentredOffAxisTurnHasTheTablesAxisInTheMiddleOfEveryFrame) {
    Turn turn(camera::StudioSet::OffAxis, 12);
    SpinSettings s = settingsFor(SpinBackground::White, turn.plates);
    s.centre = true;
    s.margin = 5;
    // The stage is built here, rather than left to ExportCutOutSpin, so that the axis it found can
    // be asked for after the export. Margin and centring are set before it is built from the
    // settings.
    TurnCutOut stage(turn.frames, s);
    const SpinExportResult r = ExportSpin(turn.frames, turn.out, s, {}, nullptr, &stage);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    // The table's axis is the picture's middle line.
    EXPECT_NEAR(stage.Axis(), kW / 2.0, 0.003 * kW);
    // In the frames: the product's left and right ends, midway between a
    // frame and the one half a turn on, lie on the middle line.
    std::vector<double> middles;
    // Keeps the side of the last frame read; the checks after the loop measure the whole turn with
    // it, so they count on one crop size for all frames.
    int side = 0;
    for (const std::string& name : r.frameNames) {
        const RgbImage frame = readRgb(r.folder / name);
        ASSERT_EQ(frame.width, frame.height);  // one square crop
        side = frame.width;
        // The box starts inside out, so a frame with nothing on it keeps right at -1 and fails the
        // check below instead of giving a false middle.
        int left = frame.width, right = -1, top = frame.height, bottom = -1;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const std::uint8_t* p =
                    frame.pixels.data() + (static_cast<std::size_t>(y) * frame.width + x) * 3;
                // Measures how far the darkest channel is from white, so a strong colour counts
                // even if its other channels are bright. A pixel of 255, 255, 216 is 39 away and
                // skipped; 255, 255, 215 is taken. Faint edge pixels therefore do not widen the
                // box.
                if (std::max({255 - p[0], 255 - p[1], 255 - p[2]}) < 40) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GT(right, left) << name;
        // The margin holds the product inside the frame.
        EXPECT_GT(left, 0) << name;
        EXPECT_GT(top, 0) << name;
        EXPECT_LT(right, frame.width - 1) << name;
        EXPECT_LT(bottom, frame.height - 1) << name;
        // The right end is the last pixel inside the box, hence the 1: pixels 2 to 5 span 2.0 to
        // 6.0, and their middle is 4.0.
        middles.push_back((left + right + 1) / 2.0);
    }
    // Pairs frame i with the one half a turn on, i + 6 of 12. With a side of 1000, middles at 600
    // and 400 give 500, and the tolerance is 3 pixels.
    for (std::size_t i = 0; i < middles.size() / 2; ++i) {
        const double axis = (middles[i] + middles[i + middles.size() / 2]) / 2;
        EXPECT_NEAR(axis, side / 2.0, 0.003 * side) << "frames " << i + 1;
    }
    // The product swings: centred on the axis, not on itself.
    const auto [lo, hi] = std::minmax_element(middles.begin(), middles.end());
    // Without this, a crop that centred the product afresh in each frame would pass the pair check
    // as well, since each middle would then be at half the side.
    EXPECT_GT(*hi - *lo, 0.1 * side);
}

// The white frames as exported (JPEG), two pixels and more from the true
// edge: the background is pure white.
TEST(CutOutTurn, WhiteFramesArePureWhiteAwayFromTheProduct) {
    Turn turn(camera::StudioSet::Vase, 4);
    const SpinSettings s = settingsFor(SpinBackground::White, turn.plates);
    const SpinExportResult r = ExportCutOutSpin(turn.frames, turn.out, s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    for (std::size_t i = 0; i < r.frameNames.size(); ++i) {
        const RgbImage frame = readRgb(r.folder / r.frameNames[i]);
        // A width of 1000 gives 1.2. The same factor serves both directions with no offset, which
        // holds because the frames are scaled but not cropped.
        const double k = static_cast<double>(kW) / frame.width;  // picture pixels an output pixel
        long long background = 0, pure = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                bool far = true;
                // Maps the centre of the output pixel, not its corner: x = 999 gives 999.5 * 1.2 =
                // 1199.4, picture column 1199.
                const int cx = static_cast<int>((x + 0.5) * k),
                          cy = static_cast<int>((y + 0.5) * k);
                // Two output pixels in picture pixels, rounded up, and one more for the rounding
                // of the centre: at 1.2 that is 3 + 1 = 4.
                const int reach = static_cast<int>(std::ceil(2 * k)) + 1;
                for (int dy = -reach; dy <= reach && far; ++dy)
                    for (int dx = -reach; dx <= reach && far; ++dx) {
                        // Clamped so that pixels at the border are judged by the truth that exists
                        // there rather than reading outside the array.
                        const int px = std::clamp(cx + dx, 0, kW - 1),
                                  py = std::clamp(cy + dy, 0, kH - 1);
                        // One product pixel in reach makes this false, and both loop conditions
                        // then end the search.
                        far = turn.truth[i][static_cast<std::size_t>(py) * kW + px] == 0;
                    }
                if (!far) continue;
                ++background;
                pure += white(frame.pixels.data() +
                              (static_cast<std::size_t>(y) * frame.width + x) * 3);
            }
        // If no pixel counted as background this is 0 / 0, which is not a number, and the
        // comparison below fails rather than passing on nothing.
        const double share = static_cast<double>(pure) / background;
        std::printf("frame %zu: %.4f of the background pure white\n", i + 1, share);
        EXPECT_GE(share, 0.995) << r.frameNames[i];
    }
}

TEST(CutOutTurn, TransparentFramesArePngWithAlphaAndTheWebpHasAlpha) {
    Turn turn(camera::StudioSet::Mug, 4);
    // One plate picture, taken at angle 0, serves all four frames here, where the other turns use
    // a folder of plates.
    const SpinSettings s = settingsFor(SpinBackground::Transparent, turn.plates / "Plate0001.jpg");
    const SpinExportResult r = ExportCutOutSpin(turn.frames, turn.out, s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    ASSERT_EQ(r.frameNames.front(), "Vase_01_001.png");
    const QImage frame(QString::fromStdString((r.folder / r.frameNames.front()).string()));
    ASSERT_TRUE(frame.hasAlphaChannel());
    EXPECT_EQ(qAlpha(frame.pixel(5, 5)), 0);  // backdrop
    // In a frame of 1000 x 667 this is the pixel at 440, 400, left of the middle line and on the
    // mug's body.
    EXPECT_EQ(qAlpha(frame.pixel(frame.width() / 2 - 60, frame.height() * 6 / 10)),
              255);                                                                   // the mug
    // The pixel at 500, 573. The table is on the plate as well as in the frame, so it counts as
    // background and goes transparent.
    EXPECT_EQ(qAlpha(frame.pixel(frame.width() / 2, frame.height() * 86 / 100)), 0);  // the table
    std::ifstream in(r.folder / "Vase.webp", std::ios::binary);
    const std::vector<std::uint8_t> webp{std::istreambuf_iterator<char>(in), {}};
    WebPBitstreamFeatures features;
    // Reads the header only: it shows that the file declares alpha and animation, without decoding
    // its frames.
    ASSERT_EQ(WebPGetFeatures(webp.data(), webp.size(), &features), VP8_STATUS_OK);
    EXPECT_TRUE(features.has_alpha);
    EXPECT_TRUE(features.has_animation);
}

// A flickering light (a third of a stop up and down from frame to frame):
// the kept background comes out even, and the masks' areas do not jump.
TEST(CutOutTurn, AFlickerIsTakenOutOfTheTurn) {
    Turn turn(camera::StudioSet::OffAxis, 8, 1.0 / 3);
    SpinSettings s = settingsFor(SpinBackground::Keep, turn.plates);
    TurnCutOut stage(turn.frames, s);
    const SpinExportResult r = ExportSpin(turn.frames, turn.out, s, {}, nullptr, &stage);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    // The mean green level of a block of 50 x 50 pixels (hence 2500) near the top left corner,
    // where only backdrop shows.
    auto cornerLevel = [](const RgbImage& im) {
        double sum = 0;
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 60; ++x)
                sum += im.pixels[(static_cast<std::size_t>(y) * im.width + x) * 3 + 1];
        return sum / 2500;
    };
    // Input and output differ in size, so the block covers a slightly different part of the scene
    // in each. Only the spread within each list is judged, not one list against the other.
    std::vector<double> in, out;
    for (std::size_t i = 0; i < turn.frames.size(); ++i) {
        in.push_back(cornerLevel(readRgb(turn.frames[i])));
        out.push_back(cornerLevel(readRgb(r.folder / r.frameNames[i])));
    }
    const auto [inLo, inHi] = std::minmax_element(in.begin(), in.end());
    const auto [outLo, outHi] = std::minmax_element(out.begin(), out.end());
    // Makes sure the flicker really is in the stored frames; if it were not, an even output would
    // prove nothing.
    EXPECT_GT(*inHi - *inLo, 20);
    EXPECT_LT(*outHi - *outLo, 2.5);
    const std::vector<FrameFacts>& facts = stage.Facts();
    for (std::size_t i = 0; i < facts.size(); ++i) {
        // The index wraps, so the last frame is also compared with the first. The difference is
        // taken relative to the larger share: 0.1000 against 0.0995 is 0.005 and passes.
        const double a = stage.MaskShare(static_cast<int>(i)),
                     b = stage.MaskShare(static_cast<int>((i + 1) % facts.size()));
        EXPECT_LE(std::abs(a - b) / std::max(a, b), 0.01) << "frames " << i + 1 << " and next";
    }
}

// The export by itself has no cut-out: it says so rather than export the
// frames as they are.
TEST(CutOutTurn, TheExportWithoutTheStageRefusesTheCutOutsSettings) {
    // Settings that ask for a white background, but no stage handed to ExportSpin: the only thing
    // wrong with this export is the stage it lacks.
    Turn turn(camera::StudioSet::Vase, 2);
    const SpinSettings s = settingsFor(SpinBackground::White, turn.plates);
    const SpinExportResult r = ExportSpin(turn.frames, turn.out, s);
    EXPECT_EQ(r.outcome, SpinExportResult::Failed);
    EXPECT_EQ(r.message, "the cut-out is not available to this export");
    EXPECT_FALSE(fs::exists(turn.out / "Vase"));
}

// A portrait turn as the camera stores it, landscape and tagged "Rotate 90
// CW", with its plate turn tagged so too, against the same turn stored
// upright: the cut-out turns every picture upright first, so the frames come
// out alike, the vase standing.
TEST(CutOutTurn, APortraitTurnTaggedToBeTurnedIsCutOutUpright) {
    TempDir dir;
    const fs::path tagged = dir.path() / "tagged", upright = dir.path() / "upright";
    const test::ExifWriter exif(false);
    // Exif tag 0x0112 is the orientation, and its value 6 means the stored picture is to be turned
    // 90 degrees clockwise for viewing.
    const std::vector<std::uint8_t> turn90 = exif.Segment({exif.Short(0x0112, 6)}, {}, {});
    constexpr int n = 4;
    std::vector<fs::path> taggedFrames, uprightFrames;
    for (const fs::path& folder : {tagged, upright}) {
        fs::create_directories(folder / "shots");
        fs::create_directories(folder / "plates");
    }
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Vase%04d.jpg", i + 1);
        // Seen upright: 800 wide, 1200 high. Stored: a quarter turn back.
        const RgbImage shot =
            test::ShootStudio(camera::StudioSet::OffAxis, 90.0 * i, 800, 1200).picture;
        const RgbImage plate =
            test::ShootStudio(camera::StudioSet::Empty, 90.0 * i, 800, 1200).picture;
        RgbImage storedShot, storedPlate;
        // Orientation 8 is the opposite quarter turn to 6, so a viewer obeying the tag gets back
        // the picture rendered. The 800 x 1200 shot becomes 1200 x 800 here, which the check below
        // confirms.
        Orient(shot.View(), 8, storedShot);
        Orient(plate.View(), 8, storedPlate);
        ASSERT_EQ(storedShot.width, 1200);
        taggedFrames.push_back(tagged / "shots" / name);
        store(taggedFrames.back(), storedShot, "EOS Studio (simulated)", turn90);
        store(tagged / "plates" / name, storedPlate, "EOS Studio (simulated)", turn90);
        uprightFrames.push_back(upright / "shots" / name);
        store(uprightFrames.back(), shot);
        store(upright / "plates" / name, plate);
    }
    // The second export reuses these settings and changes only the plate, so the two results can
    // differ only through how the pictures were stored.
    SpinSettings s = settingsFor(SpinBackground::White, tagged / "plates");
    const SpinExportResult r = ExportCutOutSpin(taggedFrames, tagged / "out", s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    s.plate = (upright / "plates").string();
    const SpinExportResult ref = ExportCutOutSpin(uprightFrames, upright / "out", s);
    ASSERT_EQ(ref.outcome, SpinExportResult::Done) << ref.message;
    for (std::size_t i = 0; i < r.frameNames.size(); ++i) {
        const RgbImage frame = readRgb(r.folder / r.frameNames[i]);
        const RgbImage want = readRgb(ref.folder / ref.frameNames[i]);
        // 800 / 1200 of the long edge is 666.7, rounded to 667. If the tag were ignored, the frame
        // would be 1000 wide and 667 high.
        ASSERT_EQ(frame.width, 667) << r.frameNames[i];
        ASSERT_EQ(frame.height, 1000) << r.frameNames[i];
        ASSERT_EQ(want.width, 667);
        double sum = 0;
        int left = frame.width, right = -1, top = frame.height, bottom = -1;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                // One offset serves both pictures, which works because their widths were found
                // equal above.
                const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 3;
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(frame.pixels[at + c] - want.pixels[at + c]);
                // Anything short of pure white widens this box, soft edge pixels included, unlike
                // the threshold of 40 in the centred turn.
                if (white(frame.pixels.data() + at)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // Apart from the camera's JPEG of other blocks (its colour halved
        // across, not down): turned the wrong way it differs by tens of levels.
        const double mean = sum / frame.pixels.size();
        std::printf("%s: %.2f levels from the turn stored upright\n", r.frameNames[i].c_str(),
                    mean);
        EXPECT_LT(mean, 2) << r.frameNames[i];
        // The vase stands: taller than wide, and on white at the corners.
        EXPECT_GT(bottom - top, 1.5 * (right - left)) << r.frameNames[i];
        EXPECT_TRUE(white(frame.pixels.data())) << r.frameNames[i];
        // The last three bytes are the bottom right pixel; the line before looks at the top left
        // one.
        EXPECT_TRUE(white(frame.pixels.data() + frame.pixels.size() - 3)) << r.frameNames[i];
    }
}

// Transparent frames of pictures in Adobe RGB: the product's flat colour
// comes out as its sRGB value, the PNG tagged sRGB, the backdrop transparent.
TEST(CutOutTurn, TransparentFramesOfAdobeRgbPicturesAreInSrgb) {
    TempDir dir;
    const fs::path shots = dir.path() / "shots";
    fs::create_directories(shots);
    const std::vector<std::uint8_t> adobe = test::IccSegments(test::AdobeRgbProfile(), 1);
    constexpr std::uint8_t kColour[3] = {90, 150, 200}, kBackdrop = 170;
    // Draws a flat rectangle, columns 401 to 799 and rows 151 to 699, on an even grey. Flat areas
    // keep JPEG errors at the edges, away from the pixels sampled below.
    auto picture = [&](bool product) {
        RgbImage im{kW, kH, {}};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    im.pixels.push_back(product && std::abs(x - kW / 2) < 200 && y > 150 && y < 700
                                            ? kColour[c]
                                            : kBackdrop);
        return im;
    };
    std::vector<fs::path> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(shots / ("Vase000" + std::to_string(i + 1) + ".jpg"));
        store(frames.back(), picture(true), "EOS Studio (simulated)", adobe);
    }
    // The plate carries the same profile and camera model as the frames and lacks only the
    // rectangle.
    store(dir.path() / "plate.jpg", picture(false), "EOS Studio (simulated)", adobe);
    const SpinSettings s = settingsFor(SpinBackground::Transparent, dir.path() / "plate.jpg");
    const SpinExportResult r = ExportCutOutSpin(frames, dir.path() / "out", s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    // The expected colour is worked out apart from the export. Pixels passed on unconverted would
    // still hold the Adobe RGB numbers.
    const auto want = test::AdobeToSrgb(kColour[0], kColour[1], kColour[2]);
    for (const std::string& name : r.frameNames) {
        const QImage frame(QString::fromStdString((r.folder / name).string()));
        ASSERT_TRUE(frame.hasAlphaChannel()) << name;
        const QByteArray icc = frame.colorSpace().iccProfile();
        EXPECT_TRUE(
            colour::IsSrgbProfile(std::span(reinterpret_cast<const std::uint8_t*>(icc.data()),
                                            static_cast<std::size_t>(icc.size()))))
            << name;
        EXPECT_EQ(qAlpha(frame.pixel(5, 5)), 0) << name;
        // The middle of a 1000 x 667 frame, 500, 333, falls on picture pixel 600, 400, well inside
        // the rectangle. The tolerance of 3 levels leaves room for JPEG loss and rounding.
        const QRgb product = frame.pixel(frame.width() / 2, frame.height() / 2);
        EXPECT_EQ(qAlpha(product), 255) << name;
        EXPECT_NEAR(qRed(product), want[0], 3) << name;
        EXPECT_NEAR(qGreen(product), want[1], 3) << name;
        EXPECT_NEAR(qBlue(product), want[2], 3) << name;
    }
}

// The first field picks the fault to set up and also names the test, so it must stay unique and
// made of letters and digits. The second is a part of the message, not all of it.
struct BadInput {
    const char* what;
    const char* says;
};

class CutOutRefusal : public ::testing::TestWithParam<BadInput> {};

// Each: the export fails with a message saying why, and nothing is left in
// the output folder, not even the hidden working folder.
TEST_P(CutOutRefusal, SaysWhyAndPublishesNothing) {
    // Held as a string so that the comparisons below compare text and not pointers.
    const std::string what = GetParam().what;
    TempDir dir;
    const fs::path shots = dir.path() / "shots", out = dir.path() / "out";
    fs::create_directories(shots);
    // Created up front because asking whether a missing folder is empty throws instead of
    // answering.
    fs::create_directories(out);
    std::vector<fs::path> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(shots / ("Vase000" + std::to_string(i + 1) + ".jpg"));
        // For "empty" the frames show the bare set, as the plate does, so there is nothing to find
        // in them.
        RgbImage picture =
            test::ShootStudio(what == "empty" ? camera::StudioSet::Empty : camera::StudioSet::Vase,
                              120.0 * i, kW, kH)
                .picture;
        // Only the second frame is painted over, in one flat colour, so the message has to name
        // frame 2 and not simply the first.
        if (what == "fills" && i == 1)
            for (std::size_t p = 0; p < picture.pixels.size(); p += 3) {
                picture.pixels[p] = 200;
                picture.pixels[p + 1] = 30;
                picture.pixels[p + 2] = 40;
            }
        store(frames.back(), picture);
        // Two frames cut short: the first of them, in the turn's order, is
        // the one named, whichever core reads it.
        if (what == "damaged" && i > 0)
            fs::resize_file(frames.back(), fs::file_size(frames.back()) / 2);
    }
    fs::path plate = dir.path() / "plate.jpg";
    // A sound plate for the cases whose fault lies in the frames.
    const RgbImage empty = test::ShootStudio(camera::StudioSet::Empty, 0, kW, kH).picture;
    if (what == "size")
        store(plate, test::ShootStudio(camera::StudioSet::Empty, 0, kW / 2, kH / 2).picture);
    else if (what == "camera")
        store(plate, empty, "PowerShot Studio (simulated)");
    else
        store(plate, empty);
    // Two plates for three frames. The path now points at the folder, so the single plate stored
    // above plays no part.
    if (what == "folder") {
        plate = dir.path() / "plates";
        fs::create_directories(plate);
        for (int i = 0; i < 2; ++i)
            store(plate / ("Plate000" + std::to_string(i + 1) + ".jpg"), empty);
    }
    // Changed last, after a good plate has been written, so that the path alone is at fault.
    if (what == "missing") plate = dir.path() / "no-such-plate.jpg";
    SpinSettings s = settingsFor(SpinBackground::White, plate);
    const SpinExportResult r = ExportCutOutSpin(frames, out, s);
    EXPECT_EQ(r.outcome, SpinExportResult::Failed);
    EXPECT_NE(r.message.find(GetParam().says), std::string::npos) << r.message;
    EXPECT_TRUE(fs::is_empty(out)) << r.message;
}

INSTANTIATE_TEST_SUITE_P(
    BadInputs, CutOutRefusal,
    ::testing::Values(BadInput{"size", "pixels, the frames 1200 x 800"},
                      BadInput{"camera",
                               "was taken with PowerShot Studio (simulated), the frames "
                               "with EOS Studio (simulated)"},
                      BadInput{"folder", "holds 2 pictures, fewer than the turn's 3 frames"},
                      BadInput{"fills", "the product fills the whole of frame 2 (Vase0002.jpg)"},
                      BadInput{"empty", "nothing found in frame 1 (Vase0001.jpg)"},
                      BadInput{"damaged", "Vase0002.jpg: the picture is damaged or cut short"},
                      BadInput{"missing", "no plate "}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace korva::imaging::cutout
