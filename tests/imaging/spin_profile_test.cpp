// Marketplace profiles: the amazon package as the export writes it, its
// check passing on that package and naming the broken rule in packages
// spoiled one rule at a time, and the exports the profile refuses.

#include <gtest/gtest.h>
#include <zip.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "core/atomic_file.h"
#include "imaging/jpeg_codec.h"
#include "imaging/pictures.h"
#include "imaging/profile_check.h"
#include "imaging/spin_export.h"
#include "imaging/spin_options.h"
#include "imaging/spin_profile.h"
#include "support/temp_dir.h"

namespace korva::imaging {
namespace {

namespace fs = std::filesystem;
using test::Pixel;
using Bytes = std::vector<std::uint8_t>;

// Base name for the settings, the shot files and the export folder. The expected frame and zip
// names below spell it out again, so a change here has to be made in those strings too.
constexpr char kAsin[] = "B0KORVA001";

// A turn on pure white, 2400 × 1600 pictures: a blue-grey product on the
// table's axis, 90 % of the height, whose width swings as it turns and whose
// red level tells the frame's number. `backdrop` is the background.
struct WhiteTurn {
    TempDir dir;
    fs::path from, to;
    std::vector<fs::path> files;
    // Draws n pictures and saves them as JPEG files under `from`, in turn order. `to` is only
    // named here, not created. The encoding is checked with EXPECT_TRUE because GoogleTest's
    // ASSERT macros return from the function and cannot be used in a constructor.
    WhiteTurn(int n, Pixel backdrop = {255, 255, 255}) {
        from = dir.path() / "shots";
        to = dir.path() / "out";
        fs::create_directories(from);
        const int w = 2400, h = 1600;
        const double axis = kGuideAxis * w;
        for (int i = 0; i < n; ++i) {
            const double turn = 2 * M_PI * i / n;
            // Half the product's width: 0.2 * 1600 = 320 pixels when it faces the camera, and 0.6
            // of that, 192, at a quarter turn. It therefore stays well inside a 1600-pixel square
            // about the axis.
            const double half = 0.2 * h * (0.6 + 0.4 * std::abs(std::cos(turn)));
            const PixelArray picture = test::MakePicture(w, h, [&](int x, int y) {
                const bool product =
                    std::abs(x + 0.5 - axis) < half && y >= 0.05 * h && y < 0.95 * h;
                return product ? Pixel{40 + 5 * i, 90, 160} : backdrop;
            });
            std::vector<std::uint8_t> jpeg;
            EXPECT_TRUE(EncodeJpeg(picture, 100, 1, jpeg));
            // Numbering from 1001 keeps four digits in each name, so sorting by name gives the
            // order of the turn.
            files.push_back(from / (std::string(kAsin) + std::to_string(1001 + i) + ".jpg"));
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before an export reads it.
            std::ofstream(files.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()),
                       static_cast<std::streamsize>(jpeg.size()));
        }
    }
};

// The turns here are shot on pure white, as in a light tent: packaged as
// photographed, square about the guide lines' axis, without the cut-out the
// profile would otherwise run.
SpinSettings amazon() {
    // The profile is applied first and the three choices after it, so that they stand over what
    // the profile sets.
    SpinSettings s;
    s.base = kAsin;
    std::string error;
    for (const auto& [key, value] : {std::pair{"profile", "amazon"},
                                     {"background", "keep"},
                                     {"centre", "no"},
                                     {"crop", "axis"}})
        EXPECT_TRUE(ApplySpinOption(s, key, value, &error)) << error;
    s.webpLongEdge = 200;
    return s;
}

// ---- zips, read and written whole ---------------------------------------------

using Entries = std::vector<std::pair<std::string, Bytes>>;

// Returns the entries in the archive's own order, names with their unpacked bytes. If the zip
// cannot be opened, the test is marked failed and the list is empty, so a caller that indexes into
// it must check its size first.
Entries readZip(const fs::path& p) {
    Entries out;
    int code = 0;
    zip_t* zip = zip_open(p.c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(zip, nullptr) << p;
    if (!zip) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
        Bytes b(st.size);
        // A folder's entry has no data, so there is nothing to open or read.
        if (st.size > 0) {
            zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
            zip_fread(f, b.data(), st.size);
            zip_fclose(f);
        }
        // The name in `st` belongs to the open archive. Storing it as a std::string copies it
        // before zip_close makes the pointer invalid.
        out.emplace_back(st.name, std::move(b));
    }
    zip_close(zip);
    return out;
}

void writeZip(const fs::path& p, const Entries& entries) {
    // ZIP_EXCL makes zip_open fail on a file that exists, so the old package has to go first.
    fs::remove(p);
    int code = 0;
    zip_t* zip = zip_open(p.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        if (name.ends_with("/")) {
            // libzip ends a directory's name with the slash itself, so the name is passed without
            // it and reads back the same.
            zip_dir_add(zip, name.substr(0, name.size() - 1).c_str(), 0);
            continue;
        }
        // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees
        // it. The bytes are read in zip_close, so `entries` must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_file_add(zip, name.c_str(), s, 0);
    }
    // The archive is written to disk only at this point, so errors from compressing or writing
    // show up here.
    ASSERT_EQ(zip_close(zip), 0);
}

QImage decode(const Bytes& b) {
    QImage im;
    im.loadFromData(reinterpret_cast<const uchar*>(b.data()), static_cast<int>(b.size()), "PNG");
    // Three bytes a pixel whatever the file held; the "white" case below walks the rows on that
    // basis.
    return im.convertToFormat(QImage::Format_RGB888);
}
Bytes encode(const QImage& im, const char* format = "PNG") {
    QByteArray a;
    QBuffer buffer(&a);
    buffer.open(QIODevice::WriteOnly);
    im.save(&buffer, format);
    return Bytes(a.begin(), a.end());
}
QImage whiteCanvas(int w, int h) {
    QImage c(w, h, QImage::Format_RGB888);
    // A new QImage's pixels are uninitialised, so the canvas must be filled before anything is
    // painted on part of it.
    c.fill(Qt::white);
    return c;
}

// The export's package, made once for all the checks.
class AmazonPackage : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test but calls this once, which is why the
    // turn and the result are static. The outcome is not looked at here; the tests assert Done
    // before they use the folder.
    static void SetUpTestSuite() {
        turn_ = new WhiteTurn(24);
        result_ = new SpinExportResult(ExportSpin(turn_->files, turn_->to, amazon()));
    }
    // The result's folder lies inside the turn's temporary directory, so the turn has to live
    // until the last test is over.
    static void TearDownTestSuite() {
        delete result_;
        delete turn_;
    }
    static WhiteTurn* turn_;
    static SpinExportResult* result_;
};
WhiteTurn* AmazonPackage::turn_ = nullptr;
SpinExportResult* AmazonPackage::result_ = nullptr;

TEST_F(AmazonPackage, TheExportWritesWhatTheRulesAskAndTheCheckPassesOnIt) {
    const SpinExportResult& r = *result_;
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    EXPECT_EQ(r.folder.filename(), kAsin);
    ASSERT_EQ(r.frameNames.size(), 24u);
    EXPECT_EQ(r.frameNames.front(), "B0KORVA001_01.png");
    EXPECT_EQ(r.frameNames.back(), "B0KORVA001_24.png");
    const Entries zip = readZip(r.folder / "B0KORVA001.zip");
    // The folder's own entry and 24 frames, so frame k, counted from 0, is entry k + 1.
    ASSERT_EQ(zip.size(), 25u);
    EXPECT_EQ(zip[0].first, "B0KORVA001/");
    EXPECT_EQ(zip[1].first, "B0KORVA001/B0KORVA001_01.png");
    // Square frames of the 1600-pixel square about the axis, on white, in
    // counter-clockwise order: the turn was shot clockwise, so after frame 1
    // come the pictures from the last back.
    for (int k : {0, 1, 2, 23}) {
        const QImage f = decode(zip[k + 1].second);
        ASSERT_EQ(f.width(), 1600) << k;
        ASSERT_EQ(f.height(), 1600) << k;
        EXPECT_EQ(f.pixelColor(5, 5), QColor(255, 255, 255)) << k;
        // Worked through: k = 1 shows picture 23 with red 155, k = 2 picture 22 with red 150, and
        // k = 23 picture 1 with red 45. Neighbouring pictures differ by 5, so a tolerance of 2 for
        // JPEG loss still tells them apart.
        const int source = k == 0 ? 0 : 24 - k;
        EXPECT_NEAR(f.pixelColor(800, 800).red(), 40 + 5 * source, 2) << k;
    }
    std::string json, error;
    ASSERT_TRUE(core::ReadWholeFile(r.folder / "spin.json", &json, &error)) << error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    EXPECT_EQ(o["direction"].toString(), "counterclockwise");
    EXPECT_EQ(o["profile"].toString(), "amazon");

    const ProfileReport report = CheckProfileFolder(*FindSpinProfile("amazon"), r.folder);
    EXPECT_TRUE(report.Kept()) << ProfileReportText(*FindSpinProfile("amazon"), r.folder, report);
    // A pass must not rest on a rule the check left out.
    EXPECT_TRUE(report.unchecked.empty());
}

// Each case spoils the package one way; the check must name that rule.
struct Spoil {
    const char* rule;
    // Changes to `frames` are made in memory and zipped again by the test afterwards; changes to
    // `folder` act on disk at once.
    std::function<void(Entries& frames, const fs::path& folder)> spoil;
};

// Replaces each PNG by f's version of it, keeping names and order; the folder's entry is passed
// over.
void eachFrame(Entries& zip, const std::function<QImage(const QImage&)>& f) {
    for (auto& [name, bytes] : zip)
        if (name.ends_with(".png")) bytes = encode(f(decode(bytes)));
}

const Spoil kSpoils[] = {
    {"square",
     [](Entries& z, const fs::path&) {
         // Entry 0 is the folder, so z[3] is the frame named _03. One frame of 1600 x 1500 is
         // enough to break the rule.
         z[3].second = encode(decode(z[3].second).copy(0, 0, 1600, 1500));
     }},
    {"size",
     [](Entries& z, const fs::path&) {
         // The frames stay square and equal to one another; only their size changes.
         eachFrame(z, [](const QImage& f) { return f.scaled(1400, 1400); });
     }},
    {"white",
     [](Entries& z, const fs::path&) {
         eachFrame(z, [](const QImage& f) {
             QImage g = f;
             for (int y = 0; y < g.height(); ++y) {
                 // scanLine detaches g from the image it shares with f, so f is not altered. The
                 // product's colours have no channel at 255, so it is the white that turns to 244.
                 uchar* line = g.scanLine(y);
                 for (int i = 0; i < g.width() * 3; ++i)
                     if (line[i] == 255) line[i] = 244;
             }
             return g;
         });
     }},
    {"fill",
     [](Entries& z, const fs::path&) {
         eachFrame(z, [](const QImage& f) {
             QImage c = whiteCanvas(1600, 1600);
             // The frame is shrunk to 60 % and stays in the middle (320 + 960 + 320 = 1600). The
             // product's height falls from 90 % to 54 % of the frame. The temporary painter ends
             // with the statement, before c is returned.
             QPainter(&c).drawImage(QRect(320, 320, 960, 960), f);
             return c;
         });
     }},
    {"centre",
     [](Entries& z, const fs::path&) {
         eachFrame(z, [](const QImage& f) {
             QImage c = whiteCanvas(1600, 1600);
             // Moves the picture 160 pixels to the right, a tenth of the width. The 160 columns
             // dropped on the right are background, since the product reaches column 1120 at most,
             // so it stays whole.
             QPainter(&c).drawImage(QPoint(160, 0), f.copy(0, 0, 1440, 1600));
             return c;
         });
     }},
    {"whole",
     [](Entries& z, const fs::path&) {
         QImage f = decode(z[5].second);
         // A block of product-like colour that runs to the left edge, as if something were cut off
         // by the frame.
         QPainter(&f).fillRect(0, 700, 400, 200, QColor(60, 90, 160));
         z[5].second = encode(f);
     }},
    {"png", [](Entries& z, const fs::path&) { z[7].second = encode(decode(z[7].second), "JPEG"); }},
    {"count", [](Entries& z, const fs::path&) { z.resize(z.size() - 4); }},
    {"layout",
     [](Entries& z, const fs::path&) {
         z.push_back({"B0KORVA001/notes.txt", {'h', 'i'}});
     }},
    {"layout",
     [](Entries& z, const fs::path&) {
         for (auto& [name, bytes] : z)
             if (name.ends_with(".png")) name = name.substr(name.find('/') + 1);
         // Erased after the loop, which skips this entry because its name does not end in .png.
         // The frames then lie at the top of the zip.
         z.erase(z.begin());  // the folder's own entry
     }},
    {"package",
     [](Entries&, const fs::path& folder) {
         // The entries are left alone. With the expected name gone, the test does not write the
         // zip back.
         fs::rename(folder / "B0KORVA001.zip", folder / "vase.zip");
     }},
    {"turn",
     [](Entries&, const fs::path& folder) {
         std::string json, error;
         core::ReadWholeFile(folder / "spin.json", &json, &error);
         // The word has 16 letters, the length replaced below. Only the recorded direction
         // changes; the frames keep their order.
         const std::size_t at = json.find("counterclockwise");
         json.replace(at, 16, "clockwise");
         std::ofstream(folder / "spin.json", std::ios::trunc) << json;
     }},
    {"metadata",
     [](Entries& z, const fs::path&) {
         QImage f = decode(z[2].second);
         // Qt writes an image's text into the PNG as a text chunk, which the pixels do not show.
         f.setText("Author", "Jane Example");
         z[2].second = encode(f);
     }},
    {"colour",
     [](Entries& z, const fs::path&) {
         z[4].second = encode(decode(z[4].second).convertToFormat(QImage::Format_Grayscale8));
     }},
};

TEST_F(AmazonPackage, TheCheckNamesTheRuleEachSpoiledPackageBreaks) {
    ASSERT_EQ(result_->outcome, SpinExportResult::Done) << result_->message;
    const SpinProfile& amazonProfile = *FindSpinProfile("amazon");
    int i = 0;
    for (const Spoil& c : kSpoils) {
        TempDir dir;
        const fs::path folder = dir.path() / kAsin;
        // Each case works on a copy, so the shared export stays as it was and no case sees
        // another's damage. The copy keeps the folder name, which is also the package's name.
        fs::copy(result_->folder, folder, fs::copy_options::recursive);
        Entries zip = readZip(folder / "B0KORVA001.zip");
        c.spoil(zip, folder);
        // The "package" case has renamed the zip; writing it again would put the expected name
        // back and undo the spoiling.
        if (fs::exists(folder / "B0KORVA001.zip")) writeZip(folder / "B0KORVA001.zip", zip);
        const ProfileReport report = CheckProfileFolder(amazonProfile, folder);
        const std::string text = ProfileReportText(amazonProfile, folder, report);
        // Asks only that this rule is among those broken, since one change may break others as
        // well. The index tells the two "layout" cases apart.
        EXPECT_TRUE(report.Breaks(c.rule)) << "case " << i << " (" << c.rule << "):\n" << text;
        // Named with the rule's own words.
        EXPECT_NE(text.find(std::string("  ") + c.rule + ": "), std::string::npos) << text;
        ++i;
    }
}

// ---- exports the profile refuses -------------------------------------------------

TEST(AmazonExport, ATurnTheRulesCannotTakeIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        int frames;
        std::function<void(SpinSettings&)> change;
        // Part of the text expected in the refusal, not the whole of it.
        const char* message;
    } cases[] = {
        {"36 frames", 36, [](SpinSettings&) {},
         "count rule: a package has 24, 48 or 72 frames, this turn 36"},
        {"a name that is no ASIN", 24, [](SpinSettings& s) { s.base = "Vase"; }, "package rule"},
        {"a frame name of its own", 24, [](SpinSettings& s) { s.nameTemplate = "{base}-{frame}"; },
         "layout rule"},
        {"frames too large", 24, [](SpinSettings& s) { s.longEdge = 3000; }, "size rule"},
        {"half a turn", 24, [](SpinSettings& s) { s.angle = 180; }, "turn rule"},
        {"the whole picture", 24, [](SpinSettings& s) { s.crop = SpinCrop::None; }, "square rule"},
    };
    WhiteTurn turn(36);
    for (const Case& c : cases) {
        SpinSettings s = amazon();
        c.change(s);
        // One turn of 36 serves all the cases. Those that take its first 24 pictures meet the
        // count rule, so the refusal must come from their own change.
        const std::vector<fs::path> files(turn.files.begin(), turn.files.begin() + c.frames);
        const SpinExportResult r = ExportSpin(files, turn.to, s);
        EXPECT_EQ(r.outcome, SpinExportResult::Failed) << c.what;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        // The folder is named after the base, which one case changes, so the path is built from s
        // and not from kAsin.
        EXPECT_FALSE(fs::exists(turn.to / s.base)) << c.what;
    }
}

TEST(AmazonExport, FramesKeptOffWhiteAreNeverPublishedAsTheyAre) {
    // A light grey backdrop, as a studio's paper photographs, kept by the
    // operator's choice after the profile.
    WhiteTurn turn(24, {232, 228, 225});
    // Here the settings are acceptable and the pictures are not. The message names the first frame
    // and counts the other 23, so all 24 were judged, and still no folder is left behind.
    const SpinExportResult refused = ExportSpin(turn.files, turn.to, amazon());
    EXPECT_EQ(refused.outcome, SpinExportResult::Failed);
    EXPECT_NE(
        refused.message.find("white: B0KORVA001_01.png and 23 more frames: not on pure white"),
        std::string::npos)
        << refused.message;
    EXPECT_NE(refused.message.find("cut-out stage"), std::string::npos) << refused.message;
    EXPECT_FALSE(fs::exists(turn.to / kAsin));
}

// ---- the web profile ---------------------------------------------------------------

TEST(WebProfile, OurExportKeepsItsRulesAndAFrameWithACommentBreaksOne) {
    WhiteTurn turn(3);
    SpinSettings s;
    s.base = "Vase";
    s.longEdge = 1000;
    s.webpLongEdge = 200;
    const SpinExportResult r = ExportSpin(turn.files, turn.to, s);
    ASSERT_EQ(r.outcome, SpinExportResult::Done) << r.message;
    const SpinProfile& web = *FindSpinProfile("web");
    const ProfileReport kept = CheckProfileFolder(web, r.folder);
    EXPECT_TRUE(kept.Kept()) << ProfileReportText(web, r.folder, kept);
    // A frame put back from the camera's own file.
    fs::copy_file(turn.files[1], r.folder / r.frameNames[1], fs::copy_options::overwrite_existing);
    // The swapped file did not pass through the export, and this one frame is enough to break two
    // rules.
    const ProfileReport broken = CheckProfileFolder(web, r.folder);
    EXPECT_TRUE(broken.Breaks("srgb"));
    EXPECT_TRUE(broken.Breaks("description"));  // 2400 x 1600, not the listed size
}

}  // namespace
}  // namespace korva::imaging
