/*
 * Checks the making of product spins, from single resampled pixels up to a whole exported folder
 * and the page that turns it. The early tests call pure functions with tables of cases. The later
 * ones draw pictures whose contents can be calculated, save them as JPEGs in a temporary folder,
 * run the export and read back what it put on disk. Because each drawn frame has a bar of its own
 * height, a frame that is swapped, shifted or wrongly scaled shows in a few probed pixels. Drawing
 * and probing share the same guide axis, so the two must be changed together.
 */
#include "imaging/spin_export.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/demux.h>
#include <zip.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_preview.h"
#include "imaging/pictures.h"
#include "imaging/resample.h"
#include "imaging/spin_sets.h"
#include "imaging/spin_viewer.h"
#include "support/temp_dir.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;
using test::Pixel;

// A file that cannot be opened gives an empty vector rather than an error, so the fault surfaces
// in the caller, where the decoder or the comparison fails.
std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ASSERT_TRUE returns from this helper, not from the test that called it, so after a failed
// encoding the test goes on without the file. The stream is a temporary that closes at the end of
// its statement, so the bytes are on disk when the helper returns.
void writeJpeg(const fs::path& p, const PixelArray& picture) {
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(picture, 95, 1, jpeg));
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
}

// EXPECT is used because the ASSERT macros need a function that returns void. After a failed
// decoding the caller therefore still gets an array and has to check its size before probing
// pixels.
PixelArray decodeJpeg(const std::vector<std::uint8_t>& bytes) {
    PixelArray dib;
    EXPECT_TRUE(DecodeJpeg(bytes, kReadWholeImage, dib));
    return dib;
}

// Decodes as decodeJpeg does, but reads the file itself so that a failure can print the path.
PixelArray readJpeg(const fs::path& p) {
    PixelArray dib;
    const std::vector<std::uint8_t> bytes = readBytes(p);
    EXPECT_TRUE(DecodeJpeg(bytes, kReadWholeImage, dib)) << p;
    return dib;
}

// Compares channel by channel, since JPEG does not give back exact colours. With the default
// tolerance 128 matches 140 but not 141, and one channel that is too far off is enough to fail.
bool near(const Pixel& a, const Pixel& b, int tolerance = 12) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// Looks at one level only and includes hidden names, so a working folder left beside an export
// shows up in the comparison. The set takes away the directory's own order, which is unspecified.
// A folder that does not exist throws.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// ---- resizing ----------------------------------------------------------------

RgbImage rgb(int w, int h, const std::function<Pixel(int, int)>& f) {
    RgbImage im;
    im.width = w;
    im.height = h;
    // Three bytes a pixel with no padding between rows, which is the layout at() reads. The cast
    // comes first so that the product is worked out in size_t and not in int.
    im.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel c = f(x, y);
            for (int i = 0; i < 3; ++i)
                im.pixels[(static_cast<std::size_t>(y) * w + x) * 3 + i] =
                    static_cast<std::uint8_t>(c[i]);
        }
    return im;
}

// Does no range check: x and y must lie inside the picture. In a picture 100 wide, pixel (45, 2)
// starts at byte (2 * 100 + 45) * 3 = 735.
Pixel at(const RgbImage& im, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * im.width + x) * 3;
    return {im.pixels[i], im.pixels[i + 1], im.pixels[i + 2]};
}

TEST(Resample, SameSizeKeepsEveryPixel) {
    // One step to the right changes v by 138 modulo 251 and one step down by 62, so neighbours
    // differ strongly. Any smoothing or shift by a pixel would alter the bytes, which makes the
    // exact comparison below a strict one.
    const RgbImage noise = rgb(37, 23, [](int x, int y) {
        const int v = (x * 7919 + y * 104729) % 251;
        return Pixel{v, 255 - v, (v * 3) % 256};
    });
    RgbImage out;
    ResampleLanczos3(noise.View(), 0, 0, 37, 23, 37, 23, out);
    EXPECT_EQ(out.pixels, noise.pixels);
}

TEST(Resample, ReducingKeepsFlatAreasAndEdgesInPlace) {
    // Left half dark, right half light, reduced by 3.
    const RgbImage edge = rgb(300, 90, [](int x, int) {
        return x < 150 ? Pixel{20, 40, 60} : Pixel{230, 200, 180};
    });
    RgbImage out;
    ResampleLanczos3(edge.View(), 0, 0, 300, 90, 100, 30, out);
    ASSERT_EQ(out.width, 100);
    ASSERT_EQ(out.height, 30);
    // Each output column covers three source columns, so the edge at 150 lies at output position
    // 50. Columns 45 and 54 have their centres 4.5 columns from it, beyond the three that a
    // Lanczos-3 filter reaches, and so must be exact. Columns 49 and 50 are blended; 125 is
    // halfway between the reds 20 and 230 and tells which side each belongs to.
    for (int y : {0, 15, 29}) {
        EXPECT_EQ(at(out, 0, y), (Pixel{20, 40, 60}));
        EXPECT_EQ(at(out, 45, y), (Pixel{20, 40, 60}));
        EXPECT_EQ(at(out, 54, y), (Pixel{230, 200, 180}));
        EXPECT_EQ(at(out, 99, y), (Pixel{230, 200, 180}));
        // The edge falls between output columns 49 and 50.
        EXPECT_LT(at(out, 49, y)[0], 125);
        EXPECT_GT(at(out, 50, y)[0], 125);
    }
}

TEST(Resample, ReadsOnlyTheAskedPartOfThePicture) {
    // A red square inside blue; the part asked for is the red square's middle.
    const RgbImage picture = rgb(120, 80, [](int x, int y) {
        return (x >= 40 && x < 100 && y >= 10 && y < 70) ? Pixel{255, 0, 0} : Pixel{0, 0, 255};
    });
    RgbImage out;
    // The part asked for starts at (50, 20) and is 40 square, with ten red pixels left around it.
    // At a reduction of 2.5 the filter reaches 7.5 source pixels, so blue here can only mean that
    // the wrong part was read.
    ResampleLanczos3(picture.View(), 50, 20, 40, 40, 16, 16, out);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(at(out, x, y), (Pixel{255, 0, 0})) << x << "," << y;
    // The whole red square at its own size: exactly it, no blue from around it.
    ResampleLanczos3(picture.View(), 40, 10, 60, 60, 60, 60, out);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(at(out, x, y), (Pixel{255, 0, 0})) << x << "," << y;
}

// ---- names, crop, size --------------------------------------------------------

TEST(SpinNames, FollowTemplateStartAndPadding) {
    // The start index stands for the row number too: the loop below passes it as the row, which is
    // why a start of 0 expects row 00.
    struct Case {
        std::string tmpl;
        int start, padding, frame;
        std::string name;
    };
    // Padding is the least number of digits for the frame, not a limit, and the row keeps two
    // digits whatever the padding is. So padding 4 with row 1 and frame 36 gives Vase_01_0036, and
    // padding 2 with frame 123 keeps all three digits.
    const std::vector<Case> cases = {
        {"{base}_{row}_{frame}", 1, 3, 1, "Vase_01_001.jpg"},
        {"{base}_{row}_{frame}", 1, 3, 24, "Vase_01_024.jpg"},
        {"{base}_{row}_{frame}", 0, 3, 0, "Vase_00_000.jpg"},
        {"{base}_{row}_{frame}", 0, 2, 7, "Vase_00_07.jpg"},
        {"{base}_{row}_{frame}", 1, 4, 36, "Vase_01_0036.jpg"},
        {"{base}_{row}_{frame}", 1, 2, 123, "Vase_01_123.jpg"},  // more digits than padding
        {"spin-{frame}", 1, 2, 5, "spin-05.jpg"},
    };
    for (const Case& c : cases) {
        SpinSettings s;
        s.base = "Vase";
        s.nameTemplate = c.tmpl;
        s.startIndex = c.start;
        s.padding = c.padding;
        EXPECT_EQ(SpinFrameName(s, c.start, c.frame), c.name) << c.tmpl << " " << c.frame;
    }
}

TEST(SpinNames, RefusesTemplatesThatCannotNameFrames) {
    struct Case {
        std::string tmpl, why;
    };
    // Each reason is a piece of the message the user would see. A brace that is not closed counts
    // as an unknown part, and a slash is refused because the name would then lead into another
    // folder.
    const std::vector<Case> cases = {
        {"{base}_{row}", "no {frame}"},
        {"{base}_{angle}_{frame}", "unknown part"},
        {"{base}/{frame}", "not a file name"},
        {"{frame", "unknown part"},
        // Hidden files, which file managers and shops' uploads pass over.
        {".{frame}", "the frame name \".001.jpg\" starts with \".\" and would make hidden files"},
    };
    for (const Case& c : cases) {
        SpinSettings s;
        s.base = "Vase";
        s.nameTemplate = c.tmpl;
        std::string error;
        // An empty name is the sign of refusal, with the reason in the optional error. The same
        // template must also fail the check of the settings as a whole, so both ways in agree on
        // what is allowed.
        EXPECT_EQ(SpinFrameName(s, 1, 1, &error), "") << c.tmpl;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.tmpl << ": " << error;
        EXPECT_NE(CheckSpinSettings(s), "") << c.tmpl;
    }
}

TEST(SpinNames, RefusesABaseNameOfDotsOrOneThatHidesTheFiles) {
    for (const char* base : {".", "..", "...", ".Vase", "", "Va/se"}) {
        SpinSettings s;
        s.base = base;
        // The message has to quote the base name, which ties the refusal to the base and not to
        // some other setting.
        EXPECT_NE(CheckSpinSettings(s).find("the base name \"" + std::string(base) + "\""),
                  std::string::npos)
            << base << ": " << CheckSpinSettings(s);
    }
    SpinSettings s;
    // A dot at the end neither hides the files nor names a parent folder, so it passes.
    s.base = "Vase.";
    EXPECT_EQ(CheckSpinSettings(s), "");
}

TEST(SpinCrop, SquareAboutTheAxisOrTheRunsRectangle) {
    struct Case {
        SpinCrop crop;
        double axis;
        PixelRect rect;
        int w, h;
        PixelRect kept;
    };
    // The square's half side is the least of the distances from the axis to the left and right
    // edges and half the height. With the axis at 0.2 of 600 that is 120, giving a side of 240 and
    // a top of (400 - 240) / 2 = 80. In the 6000 x 4000 case the height decides: the side is 4000,
    // and the left edge at 966 puts the centre line at 2966 instead of 3000.
    const std::vector<Case> cases = {
        {SpinCrop::None, 0.5, {}, 600, 400, {0, 0, 600, 400}},
        {SpinCrop::Axis, 0.5, {}, 600, 400, {100, 0, 400, 400}},
        // The guide lines' axis sits a little left of the middle.
        {SpinCrop::Axis, kGuideAxis, {}, 6000, 4000, {966, 0, 4000, 4000}},
        // Near an edge the square narrows so that the axis stays its centre line.
        {SpinCrop::Axis, 0.2, {}, 600, 400, {0, 80, 240, 240}},
        // A portrait picture: as wide as it is, centred on its height.
        {SpinCrop::Axis, 0.5, {}, 400, 600, {0, 100, 400, 400}},
        {SpinCrop::Rectangle, 0.5, {50, 60, 200, 100}, 600, 400, {50, 60, 200, 100}},
        {SpinCrop::Rectangle, 0.5, {400, 200, 200, 200}, 600, 400, {400, 200, 200, 200}},
        // A rectangle that does not lie wholly on the picture is not cut down
        // to the part that does: it keeps nothing, and the export refuses it.
        {SpinCrop::Rectangle, 0.5, {500, 300, 200, 200}, 600, 400, {0, 0, 0, 0}},
        {SpinCrop::Rectangle, 0.5, {700, 0, 50, 50}, 600, 400, {0, 0, 0, 0}},
        {SpinCrop::Rectangle, 0.5, {-1, 0, 50, 50}, 600, 400, {0, 0, 0, 0}},
        {SpinCrop::Rectangle, 0.5, {10, 10, 2147483647, 5}, 600, 400, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SpinSettings s;
        s.crop = c.crop;
        s.axis = c.axis;
        s.rect = c.rect;
        // In the last case x + width is 10 + 2147483647, more than a 32-bit int holds. A test for
        // lying inside the picture that added the two as ints would overflow and could let the
        // rectangle through.
        const PixelRect r = SpinCropRect(s, c.w, c.h);
        // Compared as vectors so that a failure prints all four numbers at once.
        EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}),
                  std::vector<int>({c.kept.x, c.kept.y, c.kept.width, c.kept.height}))
            << static_cast<int>(c.crop) << " " << c.axis;
    }
}

TEST(SpinCrop, OutputTakesTheRequestedLongEdgeButEnlargesOnlyWhenAsked) {
    struct Case {
        int rw, rh, edge;
        bool enlarge;
        int w, h;
    };
    // The short edge is rounded to the nearest pixel: 4000 * 2000 / 6000 = 1333.3 becomes 1333,
    // and 4000 * 1000 / 6000 = 666.7 becomes 667. Permission to enlarge does not stop a large
    // picture from being reduced, as the last case shows.
    for (const Case& c : std::vector<Case>{{6000, 4000, 2000, false, 2000, 1333},
                                           {4000, 6000, 1000, false, 667, 1000},
                                           {4000, 4000, 4000, false, 4000, 4000},
                                           {300, 200, 3000, false, 300, 200},
                                           {1, 1, 1000, false, 1, 1},
                                           {2000, 1999, 2000, false, 2000, 1999},
                                           {300, 200, 3000, true, 3000, 2000},
                                           {6000, 4000, 2000, true, 2000, 1333}}) {
        int w = 0, h = 0;
        SpinOutputSize(c.rw, c.rh, c.edge, c.enlarge, w, h);
        EXPECT_EQ(w, c.w) << c.rw << "x" << c.rh << " enlarge " << c.enlarge;
        EXPECT_EQ(h, c.h) << c.rw << "x" << c.rh << " enlarge " << c.enlarge;
    }
}

// ---- finding a sequence -------------------------------------------------------

TEST(SpinSequence, FindsConsecutiveNumbersAndNamesAGap) {
    TempDir dir;
    // The files hold a single letter, so the search must go by names alone. The extension matches
    // in either case, the raw file does not stand in for the missing JPEG, and Vaseline shares the
    // first letters without belonging to the run.
    for (const char* name : {"Vase0101.jpg", "Vase0102.JPG", "Vase0103.jpg", "Vase0105.jpg",
                             "Vase0104.cr2", "Vaseline0001.jpg", "Other0001.jpg"})
        std::ofstream(dir.path() / name) << "x";
    std::string error;
    // A count of 3 is satisfied by 0101 to 0103, so the gap behind them does not matter.
    const auto three = FindSequence(dir.path(), "Vase", 3, &error);
    ASSERT_EQ(three.size(), 3u) << error;
    EXPECT_EQ(three[1].filename(), "Vase0102.JPG");
    // A count of 0 asks for the whole run. It reaches from 0101 to 0105, which makes five frames,
    // and the fourth of them is missing.
    EXPECT_TRUE(FindSequence(dir.path(), "Vase", 0, &error).empty());
    EXPECT_NE(error.find("frame 4 of 5 is missing: no Vase0104.jpg"), std::string::npos) << error;
    EXPECT_TRUE(FindSequence(dir.path(), "Jug", 0, &error).empty());
    EXPECT_NE(error.find("no pictures named Jug"), std::string::npos) << error;
}

// ---- the export ---------------------------------------------------------------

// A turn of `n` frames: grey object area, green far sides, a red line on the
// axis and a bar whose height tells the frame's number.
PixelArray framePicture(int w, int h, int axisX, int index) {
    // The order of the tests matters: the line on the axis wins over all else, and the green sides
    // begin exactly where a square as wide as the picture is high ends, which is what the axis
    // crop should keep. The bar covers the columns from 41 to 79 right of the axis, so tests probe
    // it at 60. It is 20 rows high for index 0 and 100 for index 4; the picture must be higher
    // than the bar for the probe below it to find grey.
    return test::MakePicture(w, h, [=](int x, int y) {
        if (std::abs(x - axisX) <= 3) return Pixel{220, 20, 20};
        if (x < axisX - h / 2 || x >= axisX + h / 2) return Pixel{20, 200, 20};
        if (x > axisX + 40 && x < axisX + 80 && y < 20 * (index + 1)) return Pixel{20, 20, 200};
        return Pixel{128, 128, 128};
    });
}

// A set of source pictures on disk with a place to export to. The temporary folder is a member, so
// the paths are good for as long as the object lives. The files are numbered from 1001, which
// means index 3 is Vase1004.jpg in the messages that tests look for.
struct Turn {
    TempDir dir;
    fs::path from, to;
    std::vector<fs::path> files;
    Turn(int n, int w = 1200, int h = 800) {
        from = dir.path() / "shots";
        to = dir.path() / "out";
        // Only the source folder is made here. The target is left out so that the export has to
        // create it.
        fs::create_directories(from);
        const int axisX = static_cast<int>(std::lround(kGuideAxis * w));
        for (int i = 0; i < n; ++i) {
            files.push_back(from / ("Vase" + std::to_string(1001 + i) + ".jpg"));
            writeJpeg(files.back(), framePicture(w, h, axisX, i));
        }
    }
};

// The long edge of 1000 is below the 1200 pixels of the usual test picture, so frames really are
// resampled. Whatever is not set here stays at its default, and several tests rely on that, for
// instance on names beginning at Vase_01_001.
SpinSettings vase() {
    SpinSettings s;
    s.base = "Vase";
    s.longEdge = 1000;
    s.webpLongEdge = 300;
    return s;
}

TEST(SpinExport, WritesFramesDescriptionViewerWebpAndZip) {
    Turn turn(5);
    SpinSettings s = vase();
    s.frameMs = 80;
    // The steps may repeat a number but must not go back, and the last one must be the total, so
    // that a progress bar ends full.
    std::vector<int> steps;
    const SpinExportResult r = ExportSpin(turn.files, turn.to, s, [&](int done, int total) {
        EXPECT_EQ(total, 5);
        steps.push_back(done);
    });
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    EXPECT_EQ(steps.back(), 5);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    // Nothing but the output folder beside the target.
    EXPECT_EQ(namesIn(turn.to), std::set<std::string>{"Vase"});
    const std::vector<std::string> frames = {"Vase_01_001.jpg", "Vase_01_002.jpg",
                                             "Vase_01_003.jpg", "Vase_01_004.jpg",
                                             "Vase_01_005.jpg"};
    EXPECT_EQ(r.frameNames, frames);
    std::set<std::string> expected(frames.begin(), frames.end());
    // One smaller set is expected: 640 is below 0.8 of the long edge of 1000, while 1280 would be
    // larger than the frames themselves.
    expected.insert({"spin.json", "index.html", "spin-viewer.js", "embed.html", "Vase.webp",
                     "Vase.zip", "spin-sheet.jpg", "spin-poster.jpg", "640"});
    EXPECT_EQ(namesIn(r.folder), expected);

    // Frames: 1200 × 800 at long edge 1000, in turn order (bar height grows).
    for (int i = 0; i < 5; ++i) {
        const PixelArray f = readJpeg(r.folder / frames[i]);
        ASSERT_EQ(f.Width(), 1000);
        ASSERT_EQ(f.Height(), 667);
        // The middle of the bar in the source, 60 columns right of the axis, brought to the
        // output's scale.
        const int barX = static_cast<int>((std::lround(kGuideAxis * 1200) + 60) * 1000 / 1200);
        // For the first frame 20 * 1000 / 1200 gives 16 rows, for the fifth 83. Probing four rows
        // above and four below that height keeps clear of the blur at the bar's end and still
        // tells neighbouring frames apart, since they differ by about 17 rows.
        const int barRows = 20 * (i + 1) * 1000 / 1200;
        EXPECT_TRUE(near(test::PixelAt(f, barX, 2), {20, 20, 200})) << i;
        EXPECT_TRUE(near(test::PixelAt(f, barX, barRows - 4), {20, 20, 200})) << i;
        EXPECT_TRUE(near(test::PixelAt(f, barX, barRows + 4), {128, 128, 128})) << i;
    }

    // The description.
    std::string json, error;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "spin.json", &json, &error)) << error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    EXPECT_EQ(o["frames"].toInt(), 5);
    EXPECT_EQ(o["rows"].toInt(), 1);
    EXPECT_EQ(o["startAngle"].toDouble(), 0.0);
    EXPECT_EQ(o["direction"].toString(), "clockwise");
    // A full turn shared out among the frames: 360 / 5.
    EXPECT_DOUBLE_EQ(o["degreesPerFrame"].toDouble(), 72.0);
    EXPECT_EQ(o["width"].toInt(), 1000);
    EXPECT_EQ(o["height"].toInt(), 667);
    ASSERT_EQ(o["files"].toArray().size(), 5);
    EXPECT_EQ(o["files"].toArray()[4].toString(), "Vase_01_005.jpg");
    ASSERT_EQ(o["sources"].toArray().size(), 5);
    // The source is recorded by its file name, without the folder it came from.
    EXPECT_EQ(o["sources"].toArray()[0].toString().toStdString(), "Vase1001.jpg");
    const QJsonObject settings = o["settings"].toObject();
    EXPECT_EQ(settings["longEdge"].toInt(), 1000);
    EXPECT_EQ(settings["quality"].toInt(), 90);
    EXPECT_EQ(settings["crop"].toString(), "none");
    EXPECT_EQ(settings["nameTemplate"].toString(), "{base}_{row}_{frame}");
    EXPECT_EQ(settings["frameMs"].toInt(), 80);

    // The viewer lists the frames it loads.
    std::string page;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "index.html", &page, &error)) << error;
    for (const std::string& f : frames) EXPECT_NE(page.find("\"" + f + "\""), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing fetched from the network

    // The zip holds the frames and nothing else, byte for byte.
    int code = 0;
    zip_t* zip = zip_open((r.folder / "Vase.zip").c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 5);
    for (int i = 0; i < 5; ++i) {
        // The entries must come in turn order, because whoever unpacks or uploads them may go by
        // that order as well as by name.
        EXPECT_EQ(zip_get_name(zip, i, 0), frames[i]);
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(zip, i, 0, &st), 0);
        // The size in the entry is the uncompressed one, so it can be held against the frame on
        // disk.
        EXPECT_EQ(st.size, fs::file_size(r.folder / frames[i]));
    }
    zip_close(zip);

    // The WebP: five frames of 300 × 200, 80 ms each, looping.
    const std::vector<std::uint8_t> webp = readBytes(r.folder / "Vase.webp");
    // WebPData only points at the bytes and does not own them, so the vector has to outlive the
    // decoder.
    WebPData data{webp.data(), webp.size()};
    WebPAnimDecoderOptions options;
    ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
    // With this mode p[0] below is red and p[1] is green; another mode would order the channels
    // differently.
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
    ASSERT_NE(dec, nullptr);
    WebPAnimInfo info;
    ASSERT_TRUE(WebPAnimDecoderGetInfo(dec, &info));
    EXPECT_EQ(info.frame_count, 5u);
    EXPECT_EQ(info.canvas_width, 300u);
    EXPECT_EQ(info.canvas_height, 200u);
    // In a WebP animation a loop count of 0 means that it repeats without end.
    EXPECT_EQ(info.loop_count, 0u);
    int decoded = 0, timestamp = 0;
    while (WebPAnimDecoderHasMoreFrames(dec)) {
        // The decoder owns this buffer and uses it again for the next frame, so the pixels must be
        // looked at before the next call and must not be freed here.
        std::uint8_t* pixels = nullptr;
        ASSERT_TRUE(WebPAnimDecoderGetNext(dec, &pixels, &timestamp));
        // The axis line is red in every frame.
        const int x = static_cast<int>(kGuideAxis * 300);
        // Row 100 of a canvas 300 wide, four bytes a pixel. The line is 7 pixels wide in the
        // source and less than 2 here, so it is mixed with the grey beside it, and the limits are
        // wider than those for the JPEG frames.
        const std::uint8_t* p = pixels + (100 * 300 + x) * 4;
        EXPECT_GT(p[0], 150) << decoded;
        EXPECT_LT(p[1], 100) << decoded;
        ++decoded;
    }
    EXPECT_EQ(decoded, 5);
    // The decoder reports the time at which a frame ends, so after the last one it stands at 5 *
    // 80 ms.
    EXPECT_EQ(timestamp, 400);
    WebPAnimDecoderDelete(dec);
}

// A turn shot in rows: the rows found beside each other, exported as one
// spin whose names carry the row; the viewer is given the rows, the WebP
// turns row 1.
TEST(SpinExport, TheRowsOfATurnBecomeOneSpinWithTheirRowsNamed) {
    TempDir dir;
    const fs::path from = dir.path() / "shots";
    fs::create_directories(from);
    const int axisX = static_cast<int>(std::lround(kGuideAxis * 600));
    // Row 1 gets the bar indices 3 to 5 and row 2 gets 6 to 8, so no two of the six pictures are
    // alike and a frame taken from the wrong row can be told by its bar.
    for (int row = 1; row <= 2; ++row)
        for (int i = 0; i < 3; ++i)
            writeJpeg(
                from / ("Vase_r" + std::to_string(row) + "_000" + std::to_string(i + 1) + ".jpg"),
                framePicture(600, 400, axisX, i + 3 * row));
    std::ofstream(from / "Vase0001.jpg") << "x";  // another run's, of one turn
    std::string error;
    // The run Vase0001.jpg beside them has no row in its name and must not be counted as a row.
    const std::vector<std::vector<fs::path>> rows = FindRowSequences(from, "Vase", 0, &error);
    ASSERT_EQ(rows.size(), 2u) << error;
    EXPECT_EQ(rows[1][2].filename(), "Vase_r2_0003.jpg");

    const SpinExportResult r = ExportSpinRows(rows, dir.path() / "out", vase());
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    EXPECT_EQ(r.frameNames,
              (std::vector<std::string>{"Vase_01_001.jpg", "Vase_01_002.jpg", "Vase_01_003.jpg",
                                        "Vase_02_001.jpg", "Vase_02_002.jpg", "Vase_02_003.jpg"}));
    std::string json;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "spin.json", &json, &error)) << error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    EXPECT_EQ(o["rows"].toInt(), 2);
    EXPECT_EQ(o["frames"].toInt(), 3);
    // The angle between frames follows from the frames of one row, 360 / 3, and not from all six
    // files.
    EXPECT_DOUBLE_EQ(o["degreesPerFrame"].toDouble(), 120.0);
    ASSERT_EQ(o["files"].toArray().size(), 6);
    EXPECT_EQ(o["files"].toArray()[3].toString(), "Vase_02_001.jpg");
    // Sources and files run in the same order, row after row, so index 5 is the third frame of row
    // 2.
    EXPECT_EQ(o["sources"].toArray()[5].toString().toStdString(), rows[1][2].filename().string());
    // Row 2's first frame is its own picture, not row 1's.
    const PixelArray second = readJpeg(r.folder / "Vase_02_001.jpg");
    const int barX = static_cast<int>((axisX + 60) * 600 / 600);
    // This picture has index 6 and so a bar of 20 * 7 = 140 rows. The pictures are smaller than
    // the long edge and keep their size, so source positions hold without scaling. Row 1's first
    // frame has a bar of 80 rows and would be grey at row 136.
    EXPECT_TRUE(near(test::PixelAt(second, barX, 20 * 7 - 4), {20, 20, 200}));
    EXPECT_TRUE(near(test::PixelAt(second, barX, 20 * 7 + 4), {128, 128, 128}));
    std::string page;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "index.html", &page, &error)) << error;
    // The viewer steps between the rows; the WebP turns row 1.
    EXPECT_EQ(r.viewer.rows, 2);
    EXPECT_EQ(r.viewer.frames, r.frameNames);
    EXPECT_NE(page.find("\"Vase_02_001.jpg\""), std::string::npos);
    const std::vector<std::uint8_t> webp = readBytes(r.folder / "Vase.webp");
    WebPData data{webp.data(), webp.size()};
    WebPAnimDecoderOptions options;
    ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
    ASSERT_NE(dec, nullptr);
    WebPAnimInfo info;
    ASSERT_TRUE(WebPAnimDecoderGetInfo(dec, &info));
    EXPECT_EQ(info.frame_count, 3u);
    WebPAnimDecoderDelete(dec);

    // Rows of different lengths make no spin, and leave nothing behind.
    fs::remove(from / "Vase_r2_0003.jpg");
    // With its last frame gone, row 2 is still an unbroken run of two, so a search without a count
    // finds nothing wrong. It is the export that compares the rows with each other. Asking for
    // three frames, as further down, makes the search itself name the missing file.
    const std::vector<std::vector<fs::path>> uneven = FindRowSequences(from, "Vase", 0, &error);
    ASSERT_EQ(uneven.size(), 2u) << error;
    const SpinExportResult refused = ExportSpinRows(uneven, dir.path() / "again", vase());
    EXPECT_EQ(refused.outcome, SpinExportResult::Failed);
    EXPECT_EQ(refused.message,
              "row 2 has 2 frames and row 1 3: the rows of a spin have as many each");
    EXPECT_FALSE(fs::exists(dir.path() / "again" / "Vase"));
    // A row there in part is named; no row 1 is no turn in rows.
    EXPECT_TRUE(FindRowSequences(from, "Vase", 3, &error).empty());
    EXPECT_NE(error.find("no Vase_r2_0003.jpg"), std::string::npos) << error;
    EXPECT_TRUE(FindRowSequences(from, "Jug", 0, &error).empty());
    EXPECT_NE(error.find("no pictures named Jug_r1_"), std::string::npos) << error;
}

TEST(SpinExport, SquareCropAboutTheAxisKeepsTheAxisInTheMiddle) {
    // The square is 1200 pixels, brought down to the long edge of 1000.
    Turn turn(2, 1800, 1200);
    SpinSettings s = vase();
    s.crop = SpinCrop::Axis;
    // The start index applies to rows and frames alike, so the first name is Vase_00_00.
    s.startIndex = 0;
    s.padding = 2;
    const SpinExportResult r = ExportSpin(turn.files, turn.to, s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    ASSERT_EQ(r.frameNames, (std::vector<std::string>{"Vase_00_00.jpg", "Vase_00_01.jpg"}));
    const PixelArray f = readJpeg(r.folder / "Vase_00_00.jpg");
    ASSERT_EQ(f.Width(), 1000);
    ASSERT_EQ(f.Height(), 1000);
    // The axis line in the middle column, grey right up to both edges: none
    // of the green far sides is left (the filter reaches a pixel or two past
    // the edge, so the very edge is not looked at).
    EXPECT_TRUE(near(test::PixelAt(f, 500, 500), {220, 20, 20}, 30));
    // Columns 6 and 993 lie equally far from their edges. The green begins right outside the
    // square, so a crop that sat some ten output pixels to one side would let green into one of
    // the two.
    for (int y : {10, 500, 990}) {
        EXPECT_TRUE(near(test::PixelAt(f, 6, y), {128, 128, 128})) << y;
        EXPECT_TRUE(near(test::PixelAt(f, 993, y), {128, 128, 128})) << y;
    }
}

// A published frame is made from its picture (upright, in sRGB, from the
// picture's own tags), never from the kept preview beside it, however fresh.
TEST(SpinExport, AKeptPreviewNeverStandsInForAPublishedFrame) {
    // Three frames of 3600 x 2400 exported at 1000: a preview of 1800 x 1200 would hold enough.
    Turn turn(3, 3600, 2400);
    // Each preview is plain blue, so a frame made of it is told from one made of its picture.
    QImage blue(1800, 1200, QImage::Format_RGB888);
    blue.fill(QColor(0, 0, 255));
    // This preview is 900 wide, less than the 1000 asked for, so it could not serve even if
    // previews were used. The other two are large enough in size.
    QImage small(900, 600, QImage::Format_RGB888);
    small.fill(QColor(0, 0, 255));
    std::string error;
    for (const fs::path& f : turn.files) {
        // The stamp is taken from the picture as it is at this moment and stored with the preview.
        // That is what makes the second preview stale once its picture is written again below.
        const std::optional<PictureStamp> stamp = PictureStampOf(f);
        ASSERT_TRUE(stamp);
        ASSERT_TRUE(
            WritePreview(f, *stamp, {3600, 2400}, f == turn.files[2] ? small : blue, &error))
            << error;
    }
    // The second picture is written again after its preview: that one is stale.
    writeJpeg(turn.files[1], framePicture(3600, 2400, 1800, 1));
    const SpinExportResult r = ExportSpin(turn.files, turn.to, vase());
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    for (int i = 0; i < 3; ++i) {  // fresh; stale; too small
        const PixelArray f = readJpeg(r.folder / r.frameNames[i]);
        ASSERT_EQ(f.Width(), 1000);
        // Position (30, 30) is about (108, 108) in the source, far out in the green side, so a
        // frame made from its own picture cannot be blue there.
        EXPECT_FALSE(near(test::PixelAt(f, 30, 30), {0, 0, 255})) << i;
    }
}

TEST(SpinExport, CancelLeavesNoFolder) {
    Turn turn(6);
    std::atomic<bool> cancel{false};
    // The first report of progress raises the flag, so the export is stopped while it is under way
    // and not before it starts. The flag is atomic because it may be read on another thread than
    // the one that sets it.
    const SpinExportResult r = ExportSpin(
        turn.files, turn.to, vase(), [&](int, int) { cancel = true; }, &cancel);
    EXPECT_EQ(r.outcome, SpinExportResult::Cancelled);
    // Listing a folder that does not exist would throw, so this also shows that the target folder
    // itself stays, only with nothing in it.
    EXPECT_TRUE(namesIn(turn.to).empty());
}

TEST(SpinExport, FailureLeavesNoFolderAndKeepsAnEarlierExport) {
    struct Case {
        std::string what;
        // Runs after the turn has been written, so each case starts from four good pictures and
        // damages one. The number in the expected message is the index plus 1001.
        std::function<void(Turn&)> spoil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unreadable picture",
         [](Turn& t) { std::ofstream(t.files[3], std::ios::trunc) << "not a picture"; },
         "Vase1004.jpg: not a readable JPEG"},
        {"missing picture", [](Turn& t) { fs::remove(t.files[2]); }, "Vase1003.jpg"},
        {"picture of another size",
         [](Turn& t) { writeJpeg(t.files[1], framePicture(1000, 800, 500, 1)); },
         "Vase1002.jpg is 1000 x 800 pixels, the first frame 1200 x 800"},
        // Its header is whole and the decoder makes a picture of it, grey
        // below where the data ends; the decoder's warning is the damage.
        {"picture cut short",
         [](Turn& t) { fs::resize_file(t.files[2], fs::file_size(t.files[2]) / 4); },
         "Vase1003.jpg: the picture is damaged or cut short: "},
    };
    for (const Case& c : cases) {
        Turn turn(4);
        // An earlier export of the same name, which must survive.
        fs::create_directories(turn.to / "Vase");
        std::ofstream(turn.to / "Vase" / "earlier.txt") << "kept";
        c.spoil(turn);
        const SpinExportResult r = ExportSpin(turn.files, turn.to, vase());
        EXPECT_EQ(r.outcome, SpinExportResult::Failed) << c.what;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        // The working folder lies in the target under a hidden name while the export runs, so a
        // single entry here proves that it was removed after the failure.
        EXPECT_EQ(namesIn(turn.to), std::set<std::string>{"Vase"}) << c.what;
        EXPECT_EQ(namesIn(turn.to / "Vase"), std::set<std::string>{"earlier.txt"}) << c.what;
    }
}

TEST(SpinExport, ReplacesAnEarlierExportWhole) {
    Turn turn(2);
    fs::create_directories(turn.to / "Vase");
    // The name is one that a longer spin would have. If the new frames were merely written into
    // the old folder, this file would stay among them and look like part of the spin.
    std::ofstream(turn.to / "Vase" / "Vase_01_009.jpg") << "stale";
    const SpinExportResult r = ExportSpin(turn.files, turn.to, vase());
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    EXPECT_FALSE(fs::exists(r.folder / "Vase_01_009.jpg"));
    EXPECT_TRUE(fs::exists(r.folder / "Vase_01_002.jpg"));
    EXPECT_EQ(namesIn(turn.to), std::set<std::string>{"Vase"});
}

// A crop rectangle off the picture is refused, before anything is written;
// a small one keeps its own size unless enlarging is asked for.
TEST(SpinExport, ARectangleOffThePictureIsRefusedAndASmallOneIsNotEnlarged) {
    Turn turn(2);
    SpinSettings s = vase();
    s.crop = SpinCrop::Rectangle;
    // Both directions reach too far: 1000 + 300 is more than 1200, and 600 + 300 is more than 800.
    s.rect = {1000, 600, 300, 300};  // on 1200 x 800 pictures
    SpinExportResult r = ExportSpin(turn.files, turn.to, s);
    EXPECT_EQ(r.outcome, SpinExportResult::Failed);
    // Sets a rectangle that does not suit the pictures apart from other failures, so a caller can
    // point to the settings instead of to the files.
    EXPECT_TRUE(r.settingsDoNotFit);
    EXPECT_EQ(r.message,
              "the crop rectangle 1000,600,300,300 does not lie inside the 1200 x 800 pictures");
    // The target may be missing or empty; either way nothing of an export was written.
    EXPECT_FALSE(fs::exists(turn.to) && !fs::is_empty(turn.to));

    struct Case {
        PixelRect rect;
        bool enlarge;
        int width, height, webpWidth;
    };
    for (const Case& c : std::vector<Case>{{{0, 0, 1, 1}, false, 1, 1, 1},
                                           {{100, 50, 300, 200}, false, 300, 200, 300},
                                           {{100, 50, 300, 200}, true, 1000, 667, 300}}) {
        SCOPED_TRACE(std::to_string(c.rect.width) + (c.enlarge ? " enlarged" : ""));
        // The same turn and target serve for each case, so each pass also replaces the export
        // before it. The enlarged case grows 300 x 200 to 1000 x 667, while the WebP keeps to its
        // own long edge of 300.
        s.rect = c.rect;
        s.enlarge = c.enlarge;
        r = ExportSpin(turn.files, turn.to, s);
        ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
        const PixelArray f = readJpeg(r.folder / "Vase_01_001.jpg");
        EXPECT_EQ(f.Width(), c.width);
        EXPECT_EQ(f.Height(), c.height);
        const std::vector<std::uint8_t> webp = readBytes(r.folder / "Vase.webp");
        WebPData data{webp.data(), webp.size()};
        // Null options make the decoder use its defaults, which is enough for reading the canvas
        // size.
        WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, nullptr);
        ASSERT_NE(dec, nullptr);
        WebPAnimInfo info;
        ASSERT_TRUE(WebPAnimDecoderGetInfo(dec, &info));
        EXPECT_EQ(static_cast<int>(info.canvas_width), c.webpWidth);
        WebPAnimDecoderDelete(dec);
    }
}

// The working folders exports killed part-way left are cleared by the next
// export into the folder; a folder that is not such debris is left alone.
TEST(SpinExport, TheNextExportClearsWhatKilledExportsLeftAndNothingElse) {
    Turn turn(2);
    fs::create_directories(turn.to);
    const auto folderWith = [&](const std::string& name, const std::vector<std::string>& files) {
        fs::create_directory(turn.to / name);
        // Gives the folder the owner-only mode that a real working folder has while frames are
        // written.
        fs::permissions(turn.to / name, fs::perms::owner_all, fs::perm_options::replace);
        for (const std::string& f : files) {
            // A name such as 640/Vase_01_001.jpg needs its subfolder first. Each file is a copy of
            // the same JPEG whatever its name says, so a folder can only be judged by names.
            fs::create_directories((turn.to / name / f).parent_path());
            fs::copy_file(turn.files[0], turn.to / name / f);
        }
        return turn.to / name;
    };
    // What these share is a leading dot, a base name, .export- and six more characters, with
    // nothing inside but names an export writes. The base need not be that of the running export,
    // an empty folder counts too, and so does the zip's name with a further suffix. They were made
    // moments ago, so the clearing cannot depend on age.
    const std::vector<fs::path> debris = {
        folderWith(".Vase.export-k1LLed", {"Vase_01_001.jpg", "Vase_01_002.jpg"}),
        folderWith(".Jug.export-Ab12Cd",
                   {"Jug_01_001.jpg", "spin.json", "index.html", "Jug.webp", "Jug.zip.x7Yz9Q"}),
        folderWith(".Vase.export-3mpty0", {}),
        // A killed export with its smaller frame sets and the viewer's script.
        folderWith(".Vase.export-s3ts00", {"Vase_01_001.jpg", "spin-viewer.js",
                                           "640/Vase_01_001.jpg", "1280/Vase_01_001.jpg"}),
    };
    TempDir elsewhere;
    fs::copy_file(turn.files[0], elsewhere.path() / "Vase_01_001.jpg");
    // The name fits the pattern, but it is a link to a folder elsewhere. Following it would delete
    // files outside the target, so both the link and the file behind it must survive.
    fs::create_directory_symlink(elsewhere.path(), turn.to / ".Vase.export-l1nked");
    // Each folder breaks one condition: a foreign file, a suffix of three characters, no base
    // name, no leading dot, a subfolder that is not named by a size, and a set nested in another.
    // One doubtful entry is enough to keep the whole folder.
    const std::vector<fs::path> kept = {
        folderWith(".Vase.export-n0tes1", {"Vase_01_001.jpg", "notes.odt"}),
        folderWith(".Vase.export-abc", {"Vase_01_001.jpg"}),
        folderWith(".export-Zz9Zz9", {"Vase_01_001.jpg"}),
        folderWith("Vase.export-Q1w2E3", {"Vase_01_001.jpg"}),
        // A folder of the export's is only a frame set, named by its size.
        folderWith(".Vase.export-subdir", {"Vase_01_001.jpg", "drafts/Vase_01_001.jpg"}),
        folderWith(".Vase.export-deep00", {"640/640/Vase_01_001.jpg"}),
    };
    const SpinExportResult r = ExportSpin(turn.files, turn.to, vase());
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    // The number counts folders, not the files in them, and matches the debris list above.
    EXPECT_EQ(r.debrisCleared, 4);
    for (const fs::path& f : debris) EXPECT_FALSE(fs::exists(f)) << f;
    for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::is_symlink(turn.to / ".Vase.export-l1nked"));
    EXPECT_TRUE(fs::exists(elsewhere.path() / "Vase_01_001.jpg"));
}

// Two exports into one folder at once: the second clears debris while the
// first is in the middle of its frames, and leaves the first's working
// folder alone; both end complete.
TEST(SpinExport, AnExportStillRunningKeepsItsWorkingFolder) {
    Turn first(4), second(2);
    std::promise<void> reached, resume;
    // The two promises hold the first export at a known point: one says that it has got there, the
    // other lets it go on. The waits end after 60 seconds, so a fault gives a failed test and not
    // one that hangs.
    std::shared_future<void> resumed = resume.get_future().share();
    SpinExportResult firstResult;
    std::thread running([&] {
        firstResult = ExportSpin(first.files, first.to, vase(), [&](int done, int) {
            // The second report of progress is the one that pauses. Setting a promise twice
            // throws, so this relies on the count 2 being reported once.
            if (done != 2) return;
            reached.set_value();
            resumed.wait_for(std::chrono::seconds(60));
        });
    });
    // False when the first export did not reach its second frame in time. The result is kept and
    // asserted only after the join, because leaving the test with a thread still joinable would
    // end the whole program.
    const bool paused =
        reached.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    std::vector<fs::path> working;
    for (const auto& e : fs::directory_iterator(first.to)) working.push_back(e.path());
    SpinExportResult secondResult;
    if (paused) secondResult = ExportSpin(second.files, first.to, vase());
    // Done whether or not the pause was reached, so that the first export can finish and be
    // joined.
    resume.set_value();
    running.join();
    ASSERT_TRUE(paused);
    ASSERT_EQ(working.size(), 1u);
    EXPECT_EQ(secondResult.outcome, SpinExportResult::Done) << secondResult.message;
    // The working folder of the first export matches the debris pattern by name, yet it has to be
    // recognised as in use.
    EXPECT_EQ(secondResult.debrisCleared, 0);
    ASSERT_EQ(firstResult.outcome, SpinExportResult::Done) << firstResult.message;
    // The first, finished last, is the export in place, with all four frames.
    EXPECT_TRUE(fs::exists(first.to / "Vase" / "Vase_01_004.jpg"));
    // Both exports carry the name Vase, so the later one takes the place of the earlier; the
    // second had two pictures and could not have supplied a fourth frame.
    EXPECT_EQ(namesIn(first.to), std::set<std::string>{"Vase"});
}

TEST(SpinExport, UnwritableTargetIsReported) {
    Turn turn(2);
    // A file stands where the target's folder would go.
    std::ofstream(turn.dir.path() / "taken") << "x";
    // A regular file cannot have a folder below it, not even for root, so this fails whoever runs
    // the tests. Taking away write permission would not stop root.
    const fs::path to = turn.dir.path() / "taken" / "out";
    const SpinExportResult r = ExportSpin(turn.files, to, vase());
    EXPECT_EQ(r.outcome, SpinExportResult::Failed);
    EXPECT_NE(r.message.find("cannot make the folder " + to.string()), std::string::npos)
        << r.message;
}

// ---- what the web viewer loads, and publishing ------------------------------------

TEST(SpinSets, StayBelowTheFramesAndTheSource) {
    struct Case {
        int width, height, source, frames;
        std::vector<std::string> sets;  // "WxH" each, smallest first
        int cellWidth, cellHeight, columns, sheetRows, posterWidth;
    };
    // A set is left out when its edge is more than 0.8 of the frames' long edge: for 2000 the
    // limit is 1600 and both stay, for 1500 it is 1200 and 1280 goes, for 700 it is 560 and none
    // is left. The poster is twice as wide as a cell, but no wider than the frame, as the case
    // with 100 pixels shows.
    const std::vector<Case> cases = {
        {2000, 1333, 6000, 36, {"640x427", "1280x853"}, 240, 160, 5, 8, 480},
        {1333, 2000, 4000, 36, {"427x640", "853x1280"}, 160, 240, 8, 5, 320},
        {2000, 2000, 4000, 24, {"640x640", "1280x1280"}, 240, 240, 5, 5, 480},
        // 1280 is more than 0.8 of 1500: nearly the frames again.
        {1500, 1000, 3000, 36, {"640x427"}, 240, 160, 5, 8, 480},
        // Frames enlarged past the source: no set larger than the source.
        {2000, 1333, 1000, 36, {"640x427"}, 240, 160, 5, 8, 480},
        {700, 467, 700, 36, {}, 240, 160, 5, 8, 480},
        // Many frames share the sheet's pixels; one frame gets the largest cell.
        {2000, 1333, 6000, 144, {"640x427", "1280x853"}, 120, 80, 10, 15, 240},
        {2000, 1333, 6000, 1, {"640x427", "1280x853"}, 320, 213, 1, 1, 640},
        {100, 50, 100, 36, {}, 100, 50, 5, 8, 100},  // the frames themselves
    };
    for (const Case& c : cases) {
        const SpinSetPlan plan = PlanSpinSets(c.width, c.height, c.source, c.frames);
        std::vector<std::string> sets;
        for (const SpinFrameSet& set : plan.smaller) {
            sets.push_back(std::to_string(set.width) + "x" + std::to_string(set.height));
            // The folder is named by the longer edge, so 640x427 and 427x640 both lie in 640.
            // Whoever loads a set can ask for it by size without knowing how the frames lie.
            EXPECT_EQ(set.folder, std::to_string(std::max(set.width, set.height)));
        }
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " from " + std::to_string(c.source) + ", " +
                                 std::to_string(c.frames) + " frames";
        EXPECT_EQ(sets, c.sets) << what;
        EXPECT_EQ(plan.cellWidth, c.cellWidth) << what;
        EXPECT_EQ(plan.cellHeight, c.cellHeight) << what;
        EXPECT_EQ(plan.columns, c.columns) << what;
        EXPECT_EQ(plan.sheetRows, c.sheetRows) << what;
        // The grid may have spare cells, such as 5 * 8 = 40 for 36 frames, but must not have too
        // few.
        EXPECT_GE(plan.columns * plan.sheetRows, c.frames) << what;
        EXPECT_EQ(plan.posterWidth, c.posterWidth) << what;
    }
}

TEST(SpinSets, EachFrameSmallerAndInItsPlaceOnTheSheet) {
    // Frames of one colour each, left half and right half apart.
    const int n = 7;
    const SpinSetPlan plan = PlanSpinSets(2000, 1000, 2000, n);
    ASSERT_EQ(plan.smaller.size(), 2u);
    SpinSheet sheet(plan, n);
    for (int i = 0; i < n; ++i) {
        // From one frame to the next the left half changes by 30 in red and 20 in green, more than
        // the tolerance of 12, so a cell holding its neighbour's frame fails. The formulas stay
        // within 0 to 255 up to index 6; more frames would need other steps.
        const Pixel left{30 * i, 200 - 20 * i, 90}, right{250 - 30 * i, 40, 20 * i};
        const RgbImage frame = rgb(2000, 1000, [&](int x, int) { return x < 1000 ? left : right; });
        SpinSetFrames out;
        std::string error;
        // The poster is asked for with the first frame only. The smaller JPEGs come back in the
        // order of plan.smaller, which the index k below relies on.
        ASSERT_TRUE(MakeSpinSetFrames(frame, plan, 90, i == 0, out, error)) << error;
        ASSERT_EQ(out.jpegs.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const PixelArray set = decodeJpeg(out.jpegs[k]);
            ASSERT_EQ(set.Width(), plan.smaller[k].width) << k;
            ASSERT_EQ(set.Height(), plan.smaller[k].height) << k;
            EXPECT_TRUE(near(test::PixelAt(set, set.Width() / 4, set.Height() / 2), left)) << i;
            EXPECT_TRUE(near(test::PixelAt(set, set.Width() * 3 / 4, set.Height() / 2), right))
                << i;
        }
        EXPECT_EQ(out.poster.empty(), i != 0);
        if (i == 0) {
            const PixelArray poster = decodeJpeg(out.poster);
            EXPECT_EQ(poster.Width(), plan.posterWidth);
            EXPECT_EQ(poster.Height(), plan.posterHeight);
        }
        // The cells are put in one by one under their frame's index, and the sheet is encoded once
        // after the last.
        sheet.Put(i, out.cell);
    }
    std::vector<std::uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(sheet.Encode(90, jpeg, error)) << error;
    const PixelArray s = decodeJpeg(jpeg);
    ASSERT_EQ(s.Width(), plan.columns * plan.cellWidth);
    ASSERT_EQ(s.Height(), plan.sheetRows * plan.cellHeight);
    // Goes over the spare cells as well as the used ones. Cells fill row by row: with five
    // columns, frame 6 would be in column 1 of row 1.
    for (int i = 0; i < plan.columns * plan.sheetRows; ++i) {
        const int x = (i % plan.columns) * plan.cellWidth, y = (i / plan.columns) * plan.cellHeight;
        const int qx = plan.cellWidth / 4, cy = y + plan.cellHeight / 2;
        if (i < n) {
            EXPECT_TRUE(near(test::PixelAt(s, x + qx, cy), {30 * i, 200 - 20 * i, 90})) << i;
            EXPECT_TRUE(near(test::PixelAt(s, x + 3 * qx, cy), {250 - 30 * i, 40, 20 * i})) << i;
        } else {
            // Cells without a frame are white, not black or undefined.
            EXPECT_TRUE(near(test::PixelAt(s, x + 2 * qx, cy), {255, 255, 255})) << i;
        }
    }
}

TEST(SpinExport, WritesFrameSetsSheetPosterAndTheirDescription) {
    Turn turn(5, 3000, 2000);
    SpinSettings s = vase();
    // At 2000 both 640 and 1280 are below the limit of 1600, so two smaller sets are written.
    s.longEdge = 2000;
    const SpinExportResult r = ExportSpin(turn.files, turn.to, s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    for (const auto& [folder, w, h] :
         {std::tuple{"640", 640, 427}, std::tuple{"1280", 1280, 853}}) {
        // A frame has the same name in every set, so the viewer can change the size by changing
        // the folder alone.
        EXPECT_EQ(namesIn(r.folder / folder),
                  std::set<std::string>(r.frameNames.begin(), r.frameNames.end()));
        for (int i = 0; i < 5; ++i) {
            const PixelArray f = readJpeg(r.folder / folder / r.frameNames[i]);
            ASSERT_EQ(f.Width(), w);
            ASSERT_EQ(f.Height(), h);
            // The frame's own bar, at its height.
            const int barX = static_cast<int>((std::lround(kGuideAxis * 3000) + 60) * w / 3000);
            // At 640 wide the first bar is 20 * 640 / 3000 = 4 rows high, so it is probed in its
            // middle, at row 2, and with a wide tolerance. The grey is looked for six rows below
            // the bar's end.
            const int barRows = 20 * (i + 1) * w / 3000;
            EXPECT_TRUE(near(test::PixelAt(f, barX, barRows / 2), {20, 20, 200}, 40)) << i;
            EXPECT_TRUE(near(test::PixelAt(f, barX, barRows + 6), {128, 128, 128}, 20)) << i;
        }
    }
    std::string json, error;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "spin.json", &json, &error)) << error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    const QJsonArray sizes = o["sizes"].toArray();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[0].toObject()["folder"].toString(), "640");
    EXPECT_EQ(sizes[1].toObject()["width"].toInt(), 1280);
    EXPECT_EQ(sizes[1].toObject()["height"].toInt(), 853);
    EXPECT_EQ(o["framesPerRow"].toInt(), 5);
    const QJsonObject sheet = o["sheet"].toObject();
    EXPECT_EQ(sheet["file"].toString(), "spin-sheet.jpg");
    const PixelArray sheetPicture = readJpeg(r.folder / "spin-sheet.jpg");
    EXPECT_EQ(sheetPicture.Width(), sheet["columns"].toInt() * sheet["frameWidth"].toInt());
    // The sheet must consist of whole rows of cells, or a viewer that steps by frameHeight would
    // run off its end.
    EXPECT_EQ(sheetPicture.Height() % sheet["frameHeight"].toInt(), 0);
    EXPECT_EQ(o["poster"].toString(), "spin-poster.jpg");
    EXPECT_EQ(o["script"].toString(), "spin-viewer.js");
    EXPECT_EQ(o["embed"].toString(), "embed.html");
    // What came before stays as it was.
    EXPECT_EQ(o["width"].toInt(), 2000);
    EXPECT_EQ(o["files"].toArray().size(), 5);
    // The pages name what the viewer loads.
    std::string page, script;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "index.html", &page, &error)) << error;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "spin-viewer.js", &script, &error)) << error;
    // The page and the separate script must carry the same data. The sets run from small to large,
    // and the one with an empty dir is the full-size frames in the export folder itself.
    for (const std::string& text : {page, script})
        for (const char* part : {"\"sets\":[{\"dir\":\"640\",\"width\":640,\"height\":427},"
                                 "{\"dir\":\"1280\",\"width\":1280,\"height\":853},"
                                 "{\"dir\":\"\",\"width\":2000,\"height\":1333}]",
                                 "\"file\":\"spin-sheet.jpg\"", "\"poster\":\"spin-poster.jpg\""})
            EXPECT_NE(text.find(part), std::string::npos) << part;
}

// The mode bits of a path, as ls shows them.
unsigned modeOf(const fs::path& p) {
    // Looks at the path itself and not at what a link points to. The mask leaves the nine
    // permission bits and drops such bits as setuid and sticky.
    return static_cast<unsigned>(fs::symlink_status(p).permissions()) & 0777;
}

// Exports under umask 077 into a folder that does not exist yet.
struct UmaskExport {
    // Made before the umask is changed, so the source pictures are written under the usual one.
    Turn turn{3, 1200, 800};
    fs::path to;
    SpinExportResult result;
    unsigned workMode = 0;  // the working folder's, while frames were written
    UmaskExport() {
        to = turn.dir.path() / "web" / "spins";
        // This umask takes all rights from group and others when a file is made, so modes of 0755
        // and 0644 can only come from the export setting them itself. The umask belongs to the
        // whole process and is put back right after the export, or later tests would run under it.
        const mode_t before = ::umask(077);
        result = ExportSpin(turn.files, to, vase(), [&](int, int) {
            // Looks for the hidden working folder from inside the progress report, since by the
            // time the export returns it is no longer there to be measured.
            for (const auto& e : fs::directory_iterator(to))
                if (e.path().filename().string().front() == '.') workMode = modeOf(e.path());
        });
        ::umask(before);
    }
};

TEST(SpinExport, PublishedFoldersAndFilesReadableWhateverTheUmask) {
    UmaskExport e;
    ASSERT_EQ(e.result.outcome, SpinExportResult::Done) << e.result.message;
    EXPECT_EQ(e.workMode, 0700u) << "the working folder is this user's alone until complete";
    EXPECT_EQ(modeOf(e.result.folder), 0755u);
    EXPECT_EQ(modeOf(e.to), 0755u) << "folders the export made";
    EXPECT_EQ(modeOf(e.to.parent_path()), 0755u);
    EXPECT_EQ(modeOf(e.turn.dir.path()), 0700u) << "a folder that was there is left as it was";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(e.result.folder)) {
        EXPECT_EQ(modeOf(entry.path()), entry.is_directory() ? 0755u : 0644u) << entry.path();
        files += entry.is_regular_file();
    }
    // The last eight are spin.json, index.html, spin-viewer.js, embed.html, the WebP, the zip, the
    // sheet and the poster. The count keeps the loop from passing on an export with files missing.
    EXPECT_EQ(files, 3 + 3 + 8);  // frames, the 640 set, the rest
}

TEST(SpinExport, AnotherUserCanReadThePublishedExport) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can become another user: the modes are checked above";
    UmaskExport e;
    ASSERT_EQ(e.result.outcome, SpinExportResult::Done) << e.result.message;
    // The test's own temporary folder lets others pass, as a web root's parents do.
    fs::permissions(e.turn.dir.path(), fs::perms(0711));
    // Listed before the fork, so the child has only to open the files.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(e.result.folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so that the test framework's exit handlers and buffered output do
    // not run a second time. Its status tells the cases apart: 3 if it could not change user, 1
    // for a file it could not read, 0 if all were read. The groups are given up before the user,
    // because after setuid the right to change them is gone.
    if (child == 0) {
        // As "nobody", the user web servers run as: every file must open.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            char c;
            // Reads one byte instead of merely opening the file, so an empty file fails as well.
            if (!in.get(c)) ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a file of the export could not be read by nobody";
}

TEST(SpinViewer, PagesCarryNamesSafelyAndTheRows) {
    SpinViewerInfo info;
    info.title = "Jug \"A\" </script><b>&";
    // Inside an inline script a browser ends the script at the first closing tag, even in the
    // middle of a string, so such a name would cut the data short and put the rest into the page.
    // The six names over two rows also give the three per row checked below.
    info.frames = {"a'1.jpg", "b</script>.jpg", "c 3.jpg", "d#4.jpg", "e.jpg", "f.jpg"};
    info.rows = 2;
    info.width = 900;
    info.height = 600;
    info.smaller = {{"640", 640, 427}};
    info.sheet = "spin-sheet.jpg";
    info.sheetColumns = 3;
    info.cellWidth = 90;
    info.cellHeight = 60;
    for (const std::string& text :
         {SpinViewerPage(info), SpinViewerScript(info), SpinEmbedPage(info)}) {
        EXPECT_EQ(text.find("</script><b>"), std::string::npos);
        EXPECT_EQ(text.find("b</script>.jpg"), std::string::npos);
    }
    const std::string page = SpinViewerPage(info);
    // In the title the name is HTML text, so quotes, angle brackets and the ampersand become
    // entities.
    EXPECT_NE(page.find("<title>Jug &quot;A&quot; &lt;/script&gt;&lt;b&gt;&amp; \xe2\x80\x93"),
              std::string::npos);
    EXPECT_NE(page.find("\"rows\":2,\"perRow\":3"), std::string::npos);
    // The data differ in this flag between the page and the separate script. A poster that was not
    // given becomes null and not an empty string.
    EXPECT_NE(page.find("\"page\":true"), std::string::npos);
    EXPECT_NE(page.find("\"poster\":null"), std::string::npos);
    EXPECT_NE(SpinViewerScript(info).find("\"page\":false"), std::string::npos);
    // Rows that do not divide the frames make one row.
    info.rows = 4;
    // Four rows do not go into six frames, so the rows are dropped and all six frames make one
    // row, instead of leaving some out or reading past the end.
    EXPECT_NE(SpinViewerPage(info).find("\"rows\":1,\"perRow\":6"), std::string::npos);
    // The embedding's addresses carry the folder's name escaped.
    const std::string embed = SpinEmbedPage(info);
    // Here the title serves as a folder name in an address, so it is percent-encoded. The slash
    // must become %2F too, or it would split the name into two folders.
    EXPECT_NE(embed.find("Jug%20%22A%22%20%3C%2Fscript%3E%3Cb%3E%26/index.html"),
              std::string::npos);
    EXPECT_NE(embed.find("<script src=\"spin-viewer.js\" data-autoplay=\"1\""), std::string::npos);
    EXPECT_NE(embed.find("<iframe src=\"index.html\""), std::string::npos);
}

TEST(SpinViewer, CompactScriptDropsCommentLinesAndIndentation) {
    // Only the start of a line decides. Lines that are blank or begin with a comment go, while a
    // comment after code and the slashes inside a string stay, so no JavaScript has to be parsed.
    // The line breaks are kept, because JavaScript may end a statement at one.
    EXPECT_EQ(CompactScript("// about\n  var a = 1; // kept\n\n\t  // gone\n  if (a) {\n"
                            "    b(\"//x\");\n  }\n"),
              "var a = 1; // kept\nif (a) {\nb(\"//x\");\n}\n");
    EXPECT_EQ(SpinViewerCode().find("\n//"), std::string::npos);
    EXPECT_EQ(SpinViewerCode().find("http"), std::string::npos) << "nothing from the network";
}

// ---- the viewer page in a real browser ---------------------------------------

fs::path onPath(const std::vector<std::string>& names) {
    // Goes through the folders of PATH in order and tries all the names in each, so an earlier
    // folder beats an earlier name. Without PATH, or with no match, the result is an empty path,
    // which the caller takes as a reason to skip.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        for (const std::string& name : names)
            if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
                return fs::path(folder) / name;
    return {};
}

TEST(SpinViewer, TurnsByDragAndArrowKeyInARealBrowser) {
    const fs::path browser = onPath({"chromium", "chromium-browser", "google-chrome"});
    const fs::path python = onPath({"python3"});
    if (browser.empty() || python.empty())
        GTEST_SKIP() << "no headless browser (chromium) or no python3 on PATH: the viewer page "
                        "is not tried in a browser";
    Turn turn(24, 1000, 700);
    const SpinExportResult r = ExportSpin(turn.files, turn.to, vase());
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    // The 24 is the number of frames made above and has to change with it. The error output is
    // joined to the normal output so that a failure can show what the check script complained of.
    const std::string command = python.string() + " " + KORVA_VIEWER_CHECK + " " +
                                browser.string() + " " + (r.folder / "index.html").string() +
                                " 24 1 2>&1";
    std::string output;
    FILE* run = ::popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    // The output is read to its end before the pipe is closed; a script with more to say than the
    // pipe holds would otherwise stall.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, run)) output += buffer;
    // Waits for the command to end and gives its status, which is 0 only for a normal exit with
    // code 0.
    const int status = ::pclose(run);
    EXPECT_EQ(status, 0) << output;
    // The arrow key has to go on from where the drag stopped, one frame from 19 to 18, and not
    // from the first frame.
    EXPECT_NE(output.find("drag showed frame 19, arrow key frame 18"), std::string::npos) << output;
}

}  // namespace
}  // namespace korva::imaging
