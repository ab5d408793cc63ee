// What every published frame of a spin export is: upright as its picture's
// Exif orientation asks, in sRGB from the profile its picture carried, tagged
// sRGB, and carrying nothing else of the camera's file.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <iterator>
#include <set>

#include "core/atomic_file.h"
#include "imaging/colour/srgb.h"
#include "imaging/jpeg_comment.h"
#include "imaging/picture_tags.h"
#include "imaging/pictures.h"
#include "imaging/published_frames.h"
#include "imaging/spin_export.h"
#include "support/temp_dir.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Pixel;

// The whole file, with the default-constructed iterator as the end mark. A file that cannot be
// opened gives an empty vector rather than an error, so a wrong path shows up only in the checks
// made on the bytes.
Bytes readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A small picture as rows of pixels, turned and mirrored the plain way.
struct Grid {
    int w = 0, h = 0;
    // Row by row from the top, w × h entries. The helpers below fill it with push_back, so their
    // loops must run over y outside and x inside.
    std::vector<Pixel> px;
    // No bounds check: x must lie in 0 to w - 1 and y in 0 to h - 1.
    Pixel at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};
// Width and height change places, and the left column read from the bottom up becomes the top row.
// The 3 × 2 grid 1 2 3 / 4 5 6 becomes the 2 × 3 grid 4 1 / 5 2 / 6 3: its first pixel is g.at(0,
// 1), which is 4.
Grid rotateCw(const Grid& g) {  // 90 degrees clockwise
    Grid r{g.h, g.w, {}};
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) r.px.push_back(g.at(y, g.h - 1 - x));
    return r;
}
// Three clockwise quarter turns make one counterclockwise turn, so only rotateCw holds index
// arithmetic. 1 2 3 / 4 5 6 becomes 3 6 / 2 5 / 1 4.
Grid rotateCcw(const Grid& g) {
    return rotateCw(rotateCw(rotateCw(g)));
}
// Only the order within each row changes; the size stays, and mirroring twice gives the grid back.
Grid mirror(const Grid& g) {  // left to right
    Grid r{g.w, g.h, {}};
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) r.px.push_back(g.at(g.w - 1 - x, y));
    return r;
}
// Three bytes a pixel in r, g, b order with no padding between rows, so two images can be compared
// by their vectors alone. Levels must lie in 0 to 255, since the cast would wrap others.
RgbImage toRgb(const Grid& g) {
    RgbImage im{g.w, g.h, {}};
    for (const Pixel& p : g.px)
        for (int c : p) im.pixels.push_back(static_cast<std::uint8_t>(c));
    return im;
}

// ---- tags --------------------------------------------------------------------

TEST(PictureTags, OrientationIsReadInEitherByteOrderAndMalformedExifCountsAsNone) {
    struct Case {
        const char* what;
        bool bigEndian;
        // Builds the IFD0 entries with the case's own writer: an entry's data is already in the
        // block's byte order, so entries made by a writer of the other order would contradict the
        // header.
        std::function<std::vector<test::ExifEntry>(const test::ExifWriter&)> entries;
        int cutTo;  // bytes of the segment kept (its length field fixed); 0: all
        int orientation;
    };
    const Case cases[] = {
        {"little-endian, rotate 90 CW", false,
         [](const auto& w) {
             // The text takes 9 bytes with its terminator, too long for the entry's four, so it is
             // stored after the IFD. The reader has to step over an entry holding an offset to
             // reach the orientation.
             return std::vector{w.Text(0x010F, "KorvaCam"), w.Short(0x0112, 6)};
         },
         0, 6},
        {"big-endian, rotate 270 CW", true,
         [](const auto& w) { return std::vector{w.Short(0x0112, 8)}; }, 0, 8},
        {"no orientation tag", false,
         [](const auto& w) { return std::vector{w.Text(0x013B, "Jane Example")}; }, 0, 1},
        {"a value Exif does not have", false,
         [](const auto& w) { return std::vector{w.Short(0x0112, 9)}; }, 0, 1},
        {"the tag as a LONG", false,
         [](const auto& w) {
             // Built by hand because Short() writes type 3. In little-endian order the value's
             // bytes are 06 00 00 00, which read as a SHORT would also give 6, so only a check of
             // the entry's type leads to the expected 1.
             return std::vector{test::ExifEntry{0x0112, 4, 1, w.u32(6)}};
         },
         0, 1},
        {"the IFD cut short", false,
         [](const auto& w) {
             // With cutTo at 30 the cut falls inside this first entry: 4 bytes of marker and
             // length, 6 of "Exif\0\0" and 8 of TIFF header put the entry count at 18 and the
             // first entry at 20 to 31. The count still promises two entries.
             return std::vector{w.Text(0x010F, "KorvaCam"), w.Short(0x0112, 6)};
         },
         30, 1},
    };
    for (const Case& c : cases) {
        const test::ExifWriter w(c.bigEndian);
        Bytes segment = w.Segment(c.entries(w), {}, {});
        if (c.cutTo > 0) {
            // A segment's length counts its own two bytes but not the marker's, so 30 kept bytes
            // are written as 28. Without this the segment would claim bytes of whatever follows it
            // in the JPEG. The zero high byte limits cutTo to 257.
            segment.resize(c.cutTo);
            segment[2] = 0;
            segment[3] = static_cast<std::uint8_t>(c.cutTo - 2);
        }
        const Bytes jpeg = test::CameraJpeg(test::Uniform(16, 8, {90, 90, 90}), segment);
        PictureTags tags;
        std::string error;
        // Reading has to succeed for the malformed blocks too: they fall back to orientation 1 and
        // do not make the picture unreadable.
        ASSERT_TRUE(ReadPictureTags(jpeg, tags, &error)) << c.what << ": " << error;
        EXPECT_EQ(tags.orientation, c.orientation) << c.what;
        // The flag tells that an Exif block is there, not that it could be used, so it is expected
        // even for the block cut short.
        EXPECT_TRUE(tags.exif) << c.what;
    }
}

// Goes through the reader first, with whole, incomplete and empty profiles, then through
// InsertIccProfile and the reader together. The Adobe RGB bytes serve as the reference throughout,
// so a joined profile must match them exactly, in order and length.
TEST(PictureTags, AProfileInPiecesIsJoinedAndAMissingPieceIsDamage) {
    const Bytes adobe = test::AdobeRgbProfile();
    const PixelArray grey = test::Uniform(16, 8, {90, 90, 90});
    PictureTags tags;
    std::string error;
    ASSERT_TRUE(ReadPictureTags(test::CameraJpeg(grey, test::IccSegments(adobe, 3)), tags, &error))
        << error;
    EXPECT_EQ(tags.icc, adobe);
    EXPECT_FALSE(tags.exif);
    // Piece 2 is left out, but pieces 1 and 3 still carry a total of 3, which is how the reader
    // can tell that one is missing and name both numbers.
    EXPECT_FALSE(
        ReadPictureTags(test::CameraJpeg(grey, test::IccSegments(adobe, 3, 2)), tags, &error));
    EXPECT_NE(error.find("colour profile is damaged: 2 of its 3 pieces"), std::string::npos)
        << error;
    // An empty profile in one piece still makes a segment: its length is 16, just the header
    // fields, with no profile bytes behind them.
    EXPECT_FALSE(ReadPictureTags(test::CameraJpeg(grey, test::IccSegments({}, 1)), tags, &error));
    EXPECT_NE(error.find("its pieces hold nothing"), std::string::npos) << error;
    // A profile written by the export reads back whole, after the JFIF header.
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(grey, 90, 1, jpeg));
    ASSERT_TRUE(InsertIccProfile(jpeg, adobe));
    // Bytes 0 and 1 are the start marker, so byte 3 is the code of the first segment's marker;
    // 0xE0 is APP0, where JFIF lives.
    EXPECT_EQ(jpeg[3], 0xE0);  // JFIF still first
    ASSERT_TRUE(ReadPictureTags(jpeg, tags, &error)) << error;
    EXPECT_EQ(tags.icc, adobe);
    // Fill bytes before a marker belong to its segment: the profile goes after the whole JFIF.
    ASSERT_TRUE(EncodeJpeg(grey, 90, 1, jpeg));
    // JPEG allows any number of 0xFF bytes before a marker. Five more here put the JFIF marker's
    // code at byte 8 instead of 3, so an insertion that took the position as fixed would land
    // inside the header.
    jpeg.insert(jpeg.begin() + 2, 5, 0xFF);
    ASSERT_TRUE(InsertIccProfile(jpeg, adobe));
    ASSERT_TRUE(ReadPictureTags(jpeg, tags, &error)) << error;
    EXPECT_EQ(tags.icc, adobe);
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // Only success matters here, not the values read: the header must still be found past the fill
    // bytes and the inserted profile.
    EXPECT_TRUE(ReadThreadHeader(jpeg, width, height, subsampling, colourspace, &error)) << error;
}

// The stored grids are made with the plain helpers above, independently of Orient, and each has to
// come back as the same upright picture. As the six pixels differ, a wrong turn or a missed
// mirroring changes the result.
TEST(PictureTags, EveryOrientationComesOutUpright) {
    // Six distinct pixels, 3 wide and 2 high, as the picture is seen.
    const Grid upright{3, 2, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}}};
    // What the camera stored for each orientation: the upright picture
    // turned back the way the tag says to turn it.
    const std::pair<int, Grid> stored[] = {
        {1, upright},
        {2, mirror(upright)},
        {3, rotateCw(rotateCw(upright))},
        {4, mirror(rotateCw(rotateCw(upright)))},
        {5, mirror(rotateCw(upright))},
        {6, rotateCcw(upright)},
        {7, mirror(rotateCcw(upright))},
        {8, rotateCw(upright)},
    };
    // Orientations 5 to 8 are stored 2 wide and 3 high, so Orient must swap the sides for them.
    // For 6 the stored rows are 3 6 / 2 5 / 1 4, and one clockwise turn gives 1 2 3 / 4 5 6.
    for (const auto& [orientation, grid] : stored) {
        const RgbImage in = toRgb(grid);
        RgbImage out;
        Orient(in.View(), orientation, out);
        EXPECT_EQ(out.width, 3) << OrientationName(orientation);
        EXPECT_EQ(out.height, 2) << OrientationName(orientation);
        EXPECT_EQ(out.pixels, toRgb(upright).pixels) << OrientationName(orientation);
    }
}

// ---- colour ------------------------------------------------------------------

// Colours well inside sRGB once converted, and white.
const std::array<std::array<int, 3>, 5> kPatches = {
    {{180, 100, 80}, {90, 160, 110}, {70, 90, 170}, {128, 128, 128}, {255, 255, 255}}};

// Checks the profile conversion against AdobeToSrgb, which computes the same colours from formulas
// without going through the profile.
TEST(Colour, AdobeRgbPatchesBecomeTheirSrgbValues) {
    std::string error;
    const auto toSrgb = colour::ToSrgb::FromProfile(test::AdobeRgbProfile(), &error);
    ASSERT_TRUE(toSrgb) << error;
    EXPECT_EQ(toSrgb->Description(), "Adobe RGB (1998)");
    std::vector<std::uint8_t> pixels;
    for (const auto& p : kPatches)
        for (int c : p) pixels.push_back(static_cast<std::uint8_t>(c));
    // Converts in place, and the count is in pixels, not bytes: 5 for the 15 bytes here.
    toSrgb->Convert(pixels.data(), kPatches.size());
    for (std::size_t i = 0; i < kPatches.size(); ++i) {
        const auto want = test::AdobeToSrgb(kPatches[i][0], kPatches[i][1], kPatches[i][2]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixels[i * 3 + c], want[c], 1.5) << "patch " << i << " channel " << c;
    }
    // The greens and reds of Adobe RGB are stronger than sRGB's: the same
    // numbers read as sRGB would look washed out.
    EXPECT_GT(pixels[0], kPatches[0][0] + 10);
    // Bytes 12 to 14 are patch 4. White has to be exact, where the other patches may be up to 1.5
    // levels off.
    EXPECT_EQ(pixels[12], 255);  // white stays pure white
    EXPECT_EQ(pixels[13], 255);
    EXPECT_EQ(pixels[14], 255);
}

TEST(Colour, SrgbIsToldFromOtherProfilesAndUnusableOnesAreRefused) {
    EXPECT_TRUE(colour::IsSrgbProfile(colour::SrgbProfile()));
    EXPECT_FALSE(colour::IsSrgbProfile(test::AdobeRgbProfile()));
    std::string error;
    // A well-formed profile refused for its colour space. The garbage below is refused because it
    // is no profile at all, and the two messages keep the cases apart.
    EXPECT_FALSE(colour::ToSrgb::FromProfile(test::LabProfile(), &error));
    EXPECT_NE(error.find("neither RGB nor grey"), std::string::npos) << error;
    const Bytes garbage(600, 0x41);
    EXPECT_FALSE(colour::ToSrgb::FromProfile(garbage, &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    // Unreadable bytes count as "not sRGB", an ordinary answer rather than a failure.
    EXPECT_FALSE(colour::IsSrgbProfile(garbage));
}

// ---- the export --------------------------------------------------------------

// A portrait turn as a camera stores it: each picture 900 wide and 600 high,
// tagged "Rotate 90 CW", with an Adobe RGB profile. Seen upright it is 600 ×
// 900: a black mark at the top left, then two colour patches, then white.
struct PortraitTurn {
    TempDir dir;
    fs::path from, to;
    std::vector<fs::path> files;
    // Writes n files with the same picture, Vase1001.jpg onwards. `extra` holds whole, ready-made
    // segments, which go after the turn's own Exif and profile; `folder` names the source folder,
    // so a test can put telling text in the path.
    explicit PortraitTurn(int n, const Bytes& extra = {}, const std::string& folder = "shots") {
        from = dir.path() / folder;
        to = dir.path() / "out";
        fs::create_directories(from);
        Grid upright{600, 900, {}};
        for (int y = 0; y < 900; ++y)
            for (int x = 0; x < 600; ++x) {
                // Three bands of 300 rows: patch 0, patch 1, then patch 4, which is white. Tests
                // that sample rows 150, 450 and 750 rely on these being the middles of the bands.
                const auto& patch = kPatches[y < 300 ? 0 : y < 600 ? 1 : 4];
                const bool mark = x < 80 && y < 80;
                upright.px.push_back(mark ? Pixel{0, 0, 0} : Pixel{patch[0], patch[1], patch[2]});
            }
        // Tag value 6 asks the viewer to turn the picture clockwise, so what is stored is the
        // upright picture turned the other way. The black mark then sits at the bottom left of the
        // 900 × 600 file.
        const Grid stored = rotateCcw(upright);
        const PixelArray picture =
            test::MakePicture(stored.w, stored.h, [&](int x, int y) { return stored.at(x, y); });
        const test::ExifWriter w(false);
        Bytes segments = w.Segment({w.Short(0x0112, 6)}, {}, {});
        // Two pieces, so the export has to join the profile before it can use it.
        const Bytes icc = test::IccSegments(test::AdobeRgbProfile(), 2);
        segments.insert(segments.end(), icc.begin(), icc.end());
        segments.insert(segments.end(), extra.begin(), extra.end());
        for (int i = 0; i < n; ++i) {
            files.push_back(from / ("Vase" + std::to_string(1001 + i) + ".jpg"));
            test::WriteBytes(files.back(), test::CameraJpeg(picture, segments));
        }
    }
};

// The base name is also the name of the folder the export makes under its target. The long edge of
// 1000 lies above the turn's 900, and the frames are expected at their full 600 × 900, not
// enlarged.
SpinSettings vase() {
    SpinSettings s;
    s.base = "Vase";
    s.longEdge = 1000;
    s.webpLongEdge = 300;
    return s;
}

// Follows one turn through the whole export and checks the decoded frames, their tags and the
// description against the upright picture that PortraitTurn started from.
TEST(PublishedFrames, APortraitTurnInAdobeRgbComesOutUprightInSrgb) {
    PortraitTurn turn(3);
    const SpinExportResult r = ExportSpin(turn.files, turn.to, vase());
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    for (const std::string& name : r.frameNames) {
        const Bytes bytes = readBytes(r.folder / name);
        PixelArray frame;
        ASSERT_TRUE(DecodeJpeg(bytes, kReadWholeImage, frame)) << name;
        // Upright: portrait, the mark at the top left.
        ASSERT_EQ(frame.Width(), 600) << name;
        ASSERT_EQ(frame.Height(), 900) << name;
        // Column 30 lies inside the 80-pixel mark and column 570 in the first patch, so this pair
        // fails for a frame that is upside down or mirrored. Red alone is enough, as the mark is
        // black and the patch's red is high.
        EXPECT_LT(test::PixelAt(frame, 30, 30)[0], 40) << name;
        EXPECT_GT(test::PixelAt(frame, 570, 30)[0], 100) << name;
        // The patches in sRGB, within what JPEG's rounding moves a flat area.
        const std::pair<int, std::size_t> rows[] = {{150, 0}, {450, 1}, {750, 4}};
        // Each pair is a row and the index of the patch expected there. Column 300 is clear of the
        // mark, so row 150 shows the plain patch.
        for (const auto& [row, patch] : rows) {
            const auto want =
                test::AdobeToSrgb(kPatches[patch][0], kPatches[patch][1], kPatches[patch][2]);
            const Pixel got = test::PixelAt(frame, 300, row);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], 4) << name << " row " << row << " channel " << c;
        }
        // Tagged sRGB, untagged otherwise.
        PictureTags tags;
        std::string error;
        ASSERT_TRUE(ReadPictureTags(bytes, tags, &error)) << error;
        EXPECT_TRUE(colour::IsSrgbProfile(tags.icc)) << name;
        EXPECT_EQ(tags.orientation, 1) << name;
        EXPECT_FALSE(tags.exif) << name;
    }
    // The description gives the upright size.
    std::string json, error;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "spin.json", &json, &error)) << error;
    // Text that is not JSON gives an empty object, whose numbers read as 0, so a broken
    // description fails the size checks below.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    // The stored files are 900 × 600, so sizes copied from their headers would come out swapped.
    EXPECT_EQ(o["width"].toInt(), 600);
    EXPECT_EQ(o["height"].toInt(), 900);
}

// Plants recognisable text in each place a camera file or its path can carry it: XMP, Exif with
// its sub-IFDs, a JPEG comment and the source folder's name. Then it searches the bytes of every
// file the export wrote.
TEST(PublishedFrames, NothingOfTheCamerasOwnInformationIsPublished) {
    const test::ExifWriter w(true);
    Bytes extra = test::XmpSegment("<x:xmpmeta><dc:creator>Jane Example</dc:creator></x:xmpmeta>");
    // The Exif the camera wrote: make, owner, serial number and where it was.
    const Bytes exif = w.Segment({w.Text(0x010F, "KorvaCam"), w.Text(0x013B, "Jane Example")},
                                 {w.Text(0xA430, "Jane Example"), w.Text(0xA431, "SN44170923")},
                                 {w.Text(0x0001, "N"), w.Rational3(0x0002, 60, 10, 1234)});
    // This makes a second Exif block in each file, big-endian and without an orientation, behind
    // the little-endian one that PortraitTurn writes with the orientation.
    extra.insert(extra.end(), exif.begin(), exif.end());
    // The studio's folder is named after its owner.
    PortraitTurn turn(3, extra, "Jane Example shots");
    // The comment goes into a finished JPEG, so the files are read back and rewritten, and this
    // has to happen before the export runs.
    for (const fs::path& f : turn.files) {
        Bytes b = readBytes(f);
        ASSERT_TRUE(InsertJpegComment(b, "shot by Jane Example on SN44170923"));
        test::WriteBytes(f, b);
    }
    const SpinExportResult r = ExportSpin(turn.files, turn.to, vase());
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(r.folder)) {
        if (!e.is_regular_file()) continue;
        ++files;
        const Bytes b = readBytes(e.path());
        const std::string text(b.begin(), b.end());
        // The owner's name is in all four places, the serial number in Exif and the comment, the
        // make in Exif, and the last string is the XMP packet's own element.
        for (const char* secret : {"Jane Example", "SN44170923", "KorvaCam", "xmpmeta"})
            EXPECT_EQ(text.find(secret), std::string::npos)
                << e.path().filename() << " holds \"" << secret << "\"";
    }
    EXPECT_GE(files, 7);  // three frames, description, viewer, WebP, zip
    // The description names the pictures it was made from, without their folders.
    std::string json, error;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "spin.json", &json, &error)) << error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    // An exact match, so a path in front of the name would fail. The third source is Vase1003.jpg
    // because numbering starts at 1001.
    EXPECT_EQ(o["sources"].toArray()[2].toString(), "Vase1003.jpg");
}

// Each case breaks the profile at another stage: joining the pieces, accepting the colour space,
// and parsing the joined bytes. All three must end in a failed export that leaves no output
// folder.
TEST(PublishedFrames, AProfileThatCannotBeUsedFailsTheExportNamingThePicture) {
    const Bytes adobe = test::AdobeRgbProfile();
    const struct {
        const char* what;
        Bytes segments;
        const char* message;
    } cases[] = {
        {"a piece missing", test::IccSegments(adobe, 2, 1),
         "Vase1002.jpg: its colour profile is damaged"},
        {"a Lab profile", test::IccSegments(test::LabProfile(), 1), "neither RGB nor grey"},
        {"no profile at all", test::IccSegments(Bytes(600, 0x41), 1),
         "Vase1002.jpg: its colour profile cannot be read"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so the check that no output exists cannot be upset by an
        // earlier case.
        TempDir dir;
        std::vector<fs::path> files;
        for (int i = 0; i < 3; ++i) {
            files.push_back(dir.path() / ("Vase" + std::to_string(1001 + i) + ".jpg"));
            // Only the second picture, Vase1002.jpg, carries the profile under test. Its
            // neighbours have none, so the name in the message shows that the right picture was
            // blamed.
            test::WriteBytes(files.back(), test::CameraJpeg(test::Uniform(120, 80, {90, 90, 90}),
                                                            i == 1 ? c.segments : Bytes{}));
        }
        const SpinExportResult r = ExportSpin(files, dir.path() / "out", vase());
        EXPECT_EQ(r.outcome, SpinExportResult::Failed) << c.what;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        EXPECT_FALSE(fs::exists(dir.path() / "out" / "Vase")) << c.what;
    }
}

}  // namespace
}  // namespace korva::imaging
