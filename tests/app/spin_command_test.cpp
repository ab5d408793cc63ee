// The command line's spin export, from the words on the line to the exit code
// and the message on standard error.

#include "app/spin_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <QImage>

#include "camera/studio_scene.h"
#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/pictures.h"
#include "imaging/spin_export.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// Puts lists of command-line words through the option parser and RunSpinExport, then judges the
// result by exit code, message text and the files left behind. Shots makes a temporary folder of n
// identical numbered JPEGs and names an output folder; run turns the words into an Outcome,
// whether the parser refused them or the export ran. Tests that need other pictures draw or render
// them under the same kind of numbered names. The two package tests then hand the exported folder
// to RunProfileCheck.
struct Shots {
    TempDir dir;
    // from and to are built from dir, so dir must stay declared first: members are initialised in
    // the order they are declared.
    fs::path from = dir.path() / "shots";
    fs::path to = dir.path() / "out";
    explicit Shots(int n) {
        fs::create_directories(from);
        const imaging::PixelArray picture = imaging::test::MakePicture(1100, 700, [](int x, int y) {
            return imaging::test::Pixel{x % 256, y % 256, 90};
        });
        std::vector<std::uint8_t> jpeg;
        // A constructor cannot use the ASSERT macros, so a failed encoding is recorded here and
        // the loop below still writes the files.
        EXPECT_TRUE(imaging::EncodeJpeg(picture, 90, 1, jpeg));
        // The three zeros are fixed, so a name has a four-digit number only while n is below 10.
        // Each unnamed stream closes at the end of its statement, which hands the bytes to the
        // file before the test goes on.
        for (int i = 1; i <= n; ++i)
            std::ofstream(from / ("Jug000" + std::to_string(i) + ".jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()),
                       static_cast<std::streamsize>(jpeg.size()));
    }
};

struct Outcome {
    int code = -1;
    std::string err;
};

// The camera's name of shot `i` of `base`: base0001.jpg.
std::string ShotName(const std::string& base, int i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    return base + number + ".jpg";
}

// `picture` stored as a JPEG of `quality`, as the body stores a shot.
void StoreShot(const fs::path& file, const imaging::PixelArray& picture, int quality) {
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(imaging::EncodeJpeg(picture, quality, 1, jpeg));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
}

// args holds the words after the program name. A refused parse does not reach the export and gives
// code 2 with the parser's message, so a test can look in err whichever stage said no.
Outcome run(std::vector<std::string> args) {
    std::string error;
    const std::optional<app::Options> o = app::ParseOptions(args, &error);
    if (!o) return {2, error};
    std::ostringstream err;
    const int code = app::RunSpinExport(*o, err);
    return {code, err.str()};
}

TEST(SpinCommand, ExportsTheSequenceAndReportsEachFrame) {
    Shots shots(3);
    const Outcome r =
        run({"--export-spin", "Jug", "--from", shots.from.string(), "--to", shots.to.string(),
             "--size", "1000", "--crop", "axis", "--padding", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("frame 3 of 3"), std::string::npos) << r.err;
    // Padding 2 gives the frame number two digits, 03; without the option the enlarging test below
    // finds three, as in Jug_01_001.jpg.
    EXPECT_TRUE(fs::is_regular_file(shots.to / "Jug" / "Jug_01_03.jpg"));
    EXPECT_TRUE(fs::is_regular_file(shots.to / "Jug" / "index.html"));
}

TEST(SpinCommand, BadInputsSayWhatIsWrongAndLeaveNothing) {
    // spoil runs on the fresh Shots before the export; {} leaves it empty where the pictures stay
    // as they are. extra goes after the standard words, so a second --to there has to win over the
    // first. In this table code 2 goes with option values that cannot be used, even when only the
    // pictures show it, and code 1 with files or folders that fail the job.
    struct Case {
        const char* what;
        std::function<void(Shots&)> spoil;
        std::vector<std::string> extra;
        int code;
        std::string message;
    };
    // With three shots and --frames 5 the first gap is frame 4. The rectangle 1000,600,200,200
    // would reach 1200 x 800, past the 1100 x 700 pictures. FILE/out names a folder beneath a
    // plain file, which cannot be made. Where nothing differs from the plate, the plate is a copy
    // of a shot, and the shots are all identical.
    const std::vector<Case> cases = {
        {"missing frame",
         [](Shots& s) { fs::remove(s.from / "Jug0002.jpg"); },
         {},
         1,
         "frame 2 of 3 is missing: no Jug0002.jpg"},
        {"fewer frames than asked", {}, {"--frames", "5"}, 1, "frame 4 of 5 is missing"},
        {"unreadable picture",
         [](Shots& s) { std::ofstream(s.from / "Jug0003.jpg", std::ios::trunc) << "text"; },
         {},
         1,
         "export failed: cannot read "},
        {"unwritable folder",
         [](Shots& s) { std::ofstream(s.dir.path() / "file") << "x"; },
         {"--to", "FILE/out"},
         1,
         "cannot make the folder"},
        {"no such sequence", [](Shots& s) { fs::remove_all(s.from); }, {}, 1, "no folder"},
        {"size out of range", {}, {"--size", "500"}, 2, "the long edge must be 1000 to 4000"},
        {"quality not a number", {}, {"--quality", "high"}, 2, "quality=high: not a whole number"},
        {"crop of an unknown kind", {}, {"--crop", "circle"}, 2, "choose none, axis or rect"},
        {"template without frame", {}, {"--name", "{base}"}, 2, "has no {frame}"},
        {"no target folder", {}, {"--to", ""}, 2, "bad option or value: --to"},
        {"picture cut short",
         [](Shots& s) {
             fs::resize_file(s.from / "Jug0002.jpg", fs::file_size(s.from / "Jug0002.jpg") / 4);
         },
         {},
         1,
         "Jug0002.jpg: the picture is damaged or cut short: "},
        {"rectangle off the pictures",
         {},
         {"--rect", "1000,600,200,200"},
         2,
         "the crop rectangle 1000,600,200,200 does not lie inside the 1100 x 700 pictures"},
        {"frames named as hidden files",
         {},
         {"--name", ".{frame}"},
         2,
         "the frame name \".001.jpg\" starts with \".\""},
        {"enlarge neither yes nor no", {}, {"--enlarge", "maybe"}, 2, "choose yes or no"},
        // The cut-out's words and what it refuses.
        {"background of an unknown kind",
         {},
         {"--background", "pink"},
         2,
         "choose keep, white or transparent"},
        {"margin out of range",
         {},
         {"--centre", "--margin", "50"},
         2,
         "the margin must be 0 to 40 percent"},
        {"shadow on the kept background",
         {},
         {"--shadow"},
         2,
         "the shadow is kept on a white or transparent background only"},
        {"centring with another crop",
         {},
         {"--centre", "--crop", "axis"},
         2,
         "centring makes the crop itself"},
        {"nothing differs from the plate",
         [](Shots& s) { fs::copy_file(s.from / "Jug0001.jpg", s.dir.path() / "plate.jpg"); },
         {"--background", "white", "--plate", "PLATE"},
         1,
         "export failed: nothing found in frame 1 (Jug0001.jpg): it does not stand out from the "
         "plate"},
        {"no such plate",
         {},
         {"--background", "white", "--plate", "PLATE"},
         1,
         "export failed: no plate "},
    };
    for (const Case& c : cases) {
        Shots shots(3);
        if (c.spoil) c.spoil(shots);
        std::vector<std::string> args = {"--export-spin",     "Jug",  "--from",
                                         shots.from.string(), "--to", shots.to.string()};
        // The table is built before the temporary folder exists, so FILE/out and PLATE stand in it
        // for paths that are filled in here. word is a copy because the row is const.
        for (std::string word : c.extra) {
            if (word == "FILE/out") word = (shots.dir.path() / "file" / "out").string();
            if (word == "PLATE") word = (shots.dir.path() / "plate.jpg").string();
            args.push_back(word);
        }
        const Outcome r = run(args);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // Holds also for trouble past the first frame, such as the cut-short Jug0002.jpg: a failed
        // export may not leave a partial folder.
        EXPECT_FALSE(fs::exists(shots.to / "Jug")) << c.what;
    }
}

// A product's turn and its plate on the simulated studio, cut out from the
// command line: on white, centred (square frames), and on transparency (PNG).
TEST(SpinCommand, CutsTheProductOutOnWhiteOrTransparencyAndCentresIt) {
    TempDir dir;
    const fs::path from = dir.path() / "shots", to = dir.path() / "out";
    fs::create_directories(from);
    // The ASSERTs inside return from the lambda only, not from the test. Shots and plate both come
    // through here, so they share one size, 1200 x 800.
    auto store = [](const fs::path& file, camera::StudioSet set, double angle) {
        imaging::PixelArray picture;
        ASSERT_TRUE(camera::RenderStudio(picture, 1200, 800, angle, {}, set));
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(imaging::EncodeJpeg(picture, 92, 1, jpeg));
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    };
    for (int i = 1; i <= 4; ++i)
        store(from / ("Vase000" + std::to_string(i) + ".jpg"), camera::StudioSet::OffAxis,
              90.0 * i);
    store(dir.path() / "plate.jpg", camera::StudioSet::Empty, 0);
    const std::vector<std::string> base = {
        "--export-spin", "Vase",      "--from",  from.string(),
        "--to",          to.string(), "--plate", (dir.path() / "plate.jpg").string(),
        "--size",        "1000"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--background", "white", "--centre", "--margin", "8"});
    Outcome r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    QImage frame(QString::fromStdString((to / "Vase" / "Vase_01_001.jpg").string()));
    ASSERT_FALSE(frame.isNull());
    // Square; no larger than the crop, which is smaller than the size asked.
    EXPECT_EQ(frame.width(), frame.height());
    EXPECT_LT(frame.width(), 1000);
    // Three pixels in from the corner lies in the margin, where the background must be exactly
    // white even after JPEG compression.
    EXPECT_EQ(frame.pixel(3, 3), qRgb(255, 255, 255));

    args = base;
    args.insert(args.end(), {"--background", "transparent", "--shadow"});
    r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    frame = QImage(QString::fromStdString((to / "Vase" / "Vase_01_004.png").string()));
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(frame.hasAlphaChannel());
    EXPECT_EQ(qAlpha(frame.pixel(3, 3)), 0);
    // Both runs write to the same Vase folder, and the white one made JPEG frames there, so this
    // also checks that a new export does not leave old frames beside its own.
    EXPECT_FALSE(fs::exists(to / "Vase" / "Vase_01_004.jpg"));
}

// A picture smaller than the size asked for keeps its own unless enlarging is asked.
TEST(SpinCommand, FramesAreEnlargedOnlyWhenAsked) {
    for (const char* enlarge : {"no", "yes"}) {
        SCOPED_TRACE(enlarge);
        Shots shots(2);
        std::vector<std::string> args = {
            "--export-spin",   "Jug",    "--from", shots.from.string(), "--to",
            shots.to.string(), "--rect", "0,0,1,1"};
        // The "no" pass adds no words, so it tests the default. Comparing with a std::string
        // compares the text; two char pointers would compare addresses.
        if (enlarge == std::string("yes")) args.insert(args.end(), {"--enlarge", "yes"});
        const Outcome r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        std::vector<std::uint8_t> storage;
        std::span<const std::uint8_t> bytes;
        ASSERT_TRUE(
            core::ReadWholeFileInto(shots.to / "Jug" / "Jug_01_001.jpg", storage, &bytes, nullptr));
        ASSERT_TRUE(imaging::ReadThreadHeader(bytes, width, height, subsampling, colourspace));
        // No --size is given, so 2000 is the default long edge, and the square crop of one pixel
        // makes both edges 2000.
        EXPECT_EQ(width, enlarge == std::string("yes") ? 2000 : 1);
        EXPECT_EQ(height, enlarge == std::string("yes") ? 2000 : 1);
    }
}

TEST(SpinCommand, ExportWordsNeedTheExport) {
    std::string error;
    // Export words without --export-spin are refused with a usage line naming the three words that
    // belong together.
    EXPECT_FALSE(app::ParseOptions({"--from", "a", "--to", "b"}, &error));
    EXPECT_NE(error.find("--export-spin BASE --from FOLDER --to FOLDER"), std::string::npos);
    EXPECT_FALSE(app::ParseOptions({"--export-spin", "Jug", "--to", "b"}, &error));
    EXPECT_FALSE(app::ParseOptions({"--simulate", "--size", "2000"}, &error));
}

// The whole round on the command line: an Amazon package exported from a turn
// shot on white, checked, and checked again once spoiled.
TEST(SpinCommand, AnAmazonPackageIsExportedThenCheckedAgainstItsRules) {
    TempDir dir;
    const fs::path from = dir.path() / "shots", to = dir.path() / "out";
    fs::create_directories(from);
    for (int i = 1; i <= 24; ++i) {
        const double axis = imaging::kGuideAxis * 2400;
        // The half width swings between 300 and 400 pixels, like a box turning: i = 6 has cosine 0
        // and gives 300, i = 12 has cosine -1 and gives 400. Without abs the far half of the turn
        // would shrink it towards 200.
        const double half = 300 + 100 * std::abs(std::cos(i * M_PI / 12));
        const imaging::PixelArray picture =
            imaging::test::MakePicture(2400, 1600, [&](int x, int y) {
                // x + 0.5 is the pixel's centre, measured from the axis. Rows 101 to 1499 are
                // product, so white remains above and below.
                const bool product = std::abs(x + 0.5 - axis) < half && y > 100 && y < 1500;
                return product ? imaging::test::Pixel{120, 60, 40}
                               : imaging::test::Pixel{255, 255, 255};
            });
        StoreShot(from / ShotName("B0KORVA001", i), picture, 100);
    }
    const Outcome exported = run({"--export-spin", "B0KORVA001", "--from", from.string(), "--to",
                                  to.string(), "--profile", "amazon"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_TRUE(fs::is_regular_file(to / "B0KORVA001" / "B0KORVA001.zip"));

    auto check = [](std::vector<std::string> args) {
        std::string error;
        const std::optional<app::Options> o = app::ParseOptions(args, &error);
        if (!o) return Outcome{2, error};
        std::ostringstream out, err;
        const int code = app::RunProfileCheck(*o, out, err);
        return Outcome{code, out.str() + err.str()};
    };
    const std::string folder = (to / "B0KORVA001").string();
    // The profile may be its own word, as here, or follow an equals sign, as in the web check
    // below; the folder is a bare word after it.
    const Outcome kept = check({"--check-profile", "amazon", folder});
    EXPECT_EQ(kept.code, 0) << kept.err;
    EXPECT_NE(kept.err.find("keeps the 13 rules of the amazon profile"), std::string::npos)
        << kept.err;
    // The same package held to the web profile's rules breaks them.
    EXPECT_EQ(check({"--check-profile=web", folder}).code, 1);

    // Only the name changes, so of the 13 rules just the package one may break, and the message
    // has to name both the missing file and the one found.
    fs::rename(to / "B0KORVA001" / "B0KORVA001.zip", to / "B0KORVA001" / "vase.zip");
    const Outcome spoiled = check({"--check-profile", "amazon", folder});
    EXPECT_EQ(spoiled.code, 1);
    EXPECT_NE(spoiled.err.find("breaks 1 of the 13 rules of the amazon profile:\n  package: there "
                               "is no B0KORVA001.zip in the folder (it holds vase.zip)"),
              std::string::npos)
        << spoiled.err;

    // Code 2 means the check could not be made (unknown profile, no such folder, no folder given),
    // as against 1 for a package that breaks rules.
    EXPECT_EQ(check({"--check-profile", "ebay", folder}).code, 2);
    EXPECT_EQ(check({"--check-profile", "amazon", (dir.path() / "none").string()}).code, 2);
    EXPECT_EQ(check({"--check-profile", "amazon"}).code, 2);
}

// A turn of the simulated studio as captured (24 pictures, the vase on its
// table before the grey backdrop, no plate) made into an Amazon package by
// the profile alone, and with the cut-out's options spelled out as well: each
// keeps the profile's rules, its frames square, on pure white to their edges,
// the product (with the table a key keeps) in the middle.
TEST(SpinCommand, TheAmazonProfileCutsACapturedTurnOutOnWhiteByItself) {
    TempDir dir;
    const fs::path from = dir.path() / "shots";
    fs::create_directories(from);
    // Steps of 15 degrees from 0 to 345, so the 24 pictures close the turn without repeating the
    // first.
    for (int i = 1; i <= 24; ++i) {
        imaging::PixelArray picture;
        ASSERT_TRUE(camera::RenderStudio(picture, 2580, 1720, 15.0 * (i - 1), {}));
        StoreShot(from / ShotName("B0KORVA001", i), picture, 92);
    }
    const struct {
        const char* what;
        std::vector<std::string> words;
    } cases[] = {
        {"the profile alone", {}},
        {"with the cut-out's options", {"--crop", "none", "--background", "white", "--centre"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Separate folders, so the second export cannot pass on files left by the first.
        const fs::path to = dir.path() / (c.words.empty() ? "alone" : "spelled");
        std::vector<std::string> args = {"--export-spin", "B0KORVA001", "--from",    from.string(),
                                         "--to",          to.string(),  "--profile", "amazon"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const Outcome exported = run(args);
        ASSERT_EQ(exported.code, 0) << exported.err;
        const fs::path folder = to / "B0KORVA001";

        std::string error;
        const std::optional<app::Options> o =
            app::ParseOptions({"--check-profile", "amazon", folder.string()}, &error);
        ASSERT_TRUE(o) << error;
        std::ostringstream out, err;
        EXPECT_EQ(app::RunProfileCheck(*o, out, err), 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("keeps the 13 rules of the amazon profile"), std::string::npos)
            << out.str();

        // Three of the 24 frames, taken at 0, 90 and 270 degrees: (7 - 1) * 15 = 90 and (19 - 1) *
        // 15 = 270.
        for (const char* name : {"B0KORVA001_01.png", "B0KORVA001_07.png", "B0KORVA001_19.png"}) {
            QImage frame(QString::fromStdString((folder / name).string()));
            ASSERT_FALSE(frame.isNull()) << name;
            // Gives 32 bits a pixel with alpha 255, so scan lines can be read as QRgb and pixels
            // compare equal to qRgb values.
            frame = frame.convertToFormat(QImage::Format_RGB32);
            const int side = frame.width();
            ASSERT_EQ(frame.height(), side) << name;
            EXPECT_GE(side, 1500) << name;
            EXPECT_LE(side, 2000) << name;
            // Pure white along every edge.
            for (int t = 0; t < side; t += 7)
                for (const QPoint at :
                     {QPoint(t, 0), QPoint(t, side - 1), QPoint(0, t), QPoint(side - 1, t)})
                    ASSERT_EQ(frame.pixel(at), qRgb(255, 255, 255))
                        << name << " at " << at.x() << "," << at.y();
            // What is not white lies about the middle.
            int left = side, right = -1, top = side, bottom = -1;
            for (int y = 0; y < side; ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                for (int x = 0; x < side; ++x) {
                    const QRgb p = line[x];
                    // A pixel counts as white while its lowest channel is at least 250, so faint
                    // traces do not widen the box: 252, 251, 250 is skipped, 255, 255, 249 is
                    // counted.
                    if (std::min({qRed(p), qGreen(p), qBlue(p)}) >= 250) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            // left starts at side and right at -1, so a frame that is white all over fails here
            // before its middle is worked out.
            ASSERT_GT(right, left) << name;
            // At a side of 2000 the middle of the box may lie up to 60 pixels from 1000, and its
            // longer extent must reach 1700.
            EXPECT_NEAR((left + right) / 2.0, side / 2.0, 0.03 * side) << name;
            EXPECT_NEAR((top + bottom) / 2.0, side / 2.0, 0.03 * side) << name;
            EXPECT_GE(std::max(right - left, bottom - top), 0.85 * side) << name;
        }
    }
}

TEST(SpinCommand, ATurnAProfileCannotTakeIsAWrongValue) {
    Shots shots(3);
    const Outcome r = run({"--export-spin", "Jug", "--from", shots.from.string(), "--to",
                           shots.to.string(), "--profile", "amazon"});
    // The name fails the profile's rule, which counts as a wrong value (2) and not as a failed
    // export (1), and no Jug folder may be left behind.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("package rule: the name \"Jug\" is not the product's ASIN"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(shots.to / "Jug"));
}

}  // namespace
}  // namespace korva
