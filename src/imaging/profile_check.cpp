/*
 * Judges a finished spin package against a profile and turns the findings into a report for the
 * operator. CheckProfileFolder settles the folder and base name, then a Checker takes one of two
 * paths: the profile's png flag picks the zip of PNG frames, otherwise the folder of JPEG files
 * with its spin.json. On the PNG path each frame is first reduced to a Measure, and the rules are
 * then judged over all the measures together. Both paths add breaks to one shared report, which
 * Run thins to one break per rule before ProfileReportText words it.
 */
#include "imaging/profile_check.h"

#include <zip.h>

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "core/atomic_file.h"
#include "imaging/colour/srgb.h"
#include "imaging/jpeg_codec.h"
#include "imaging/jpeg_comment.h"
#include "imaging/picture_tags.h"
#include "imaging/video/turn_video.h"

namespace korva::imaging {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Values 250 to 254 lie between the two tests: a pixel with all channels in that range is neither
// product nor pure white. In the edge band it lowers the white share but does not count as the
// product touching the edge.
constexpr int kProductBelow = 250;     // a pixel darker than this in any channel is the product
constexpr double kWhiteEdge = 0.90;    // share of the edge band that must be pure white
constexpr double kCentreSlack = 0.03;  // of the width, the turn's centre from the middle

// The size must exceed 8, so memcmp stays inside the buffer and empty bytes, which stand for a
// frame that could not be read, fail here.
bool isPng(const Bytes& b) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() > 8 && std::memcmp(b.data(), signature, 8) == 0;
}

// The first text or Exif chunk of a PNG ("tEXt", "eXIf"), or "".
std::string pngMetadataChunk(const Bytes& b) {
    // The walk starts behind the 8 signature bytes, so the caller must have checked isPng first.
    std::size_t pos = 8;
    while (pos + 8 <= b.size()) {
        // The length is big-endian. The top byte is widened to unsigned before the shift because a
        // value of 128 or more shifted by 24 would not fit an int.
        const std::uint32_t length =
            (std::uint32_t{b[pos]} << 24) | (b[pos + 1] << 16) | (b[pos + 2] << 8) | b[pos + 3];
        const std::string type(reinterpret_cast<const char*>(&b[pos + 4]), 4);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "eXIf") return type;
        // The loop condition keeps pos + 8 within the buffer, so the subtraction cannot wrap. A
        // length running past the end stops the walk, and what was found up to there stands.
        if (type == "IEND" || length > b.size() - pos - 8) break;
        // 12 is the chunk's length, type and checksum fields of 4 bytes each, which the length
        // does not count. A first chunk with 13 bytes of data at position 8 puts the next at 8 +
        // 12 + 13 = 33.
        pos += 12 + std::size_t{length};
    }
    return {};
}

// What one frame is, measured.
struct Measure {
    std::string name;
    // While this is false the fields below hold only their defaults, so a reader of the measure
    // must test it first.
    bool readable = false;
    int width = 0, height = 0;
    bool grey = false;
    std::string colour;    // why its colour breaks the rule; "" when it keeps it
    std::string metadata;  // what metadata it carries; ""
    double whiteEdge = 0;  // share of the edge band that is pure white
    bool touchesEdge = false;
    bool product = false;                          // some pixel is the product
    int left = 0, right = 0, top = 0, bottom = 0;  // the product's extent, inclusive
};

// Fills the extent and edge fields of m in one pass over the pixels. The conversion to three bytes
// a pixel lets the loop index red, green and blue directly, whatever format the PNG decoded to.
void measurePixels(const QImage& image, Measure& m) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    // The shorter side sets the band: 2000 x 1800 gives 18 pixels, and 150 x 150 gives 1, raised
    // to 2.
    const int band = std::max(2, std::min(w, h) / 100);
    long long edge = 0, white = 0;
    // The extent starts inside out, so the first product pixel sets all four sides through min and
    // max. If none is found, right stays -1, which is how m.product is decided below.
    m.left = w;
    m.top = h;
    m.right = m.bottom = -1;
    for (int y = 0; y < h; ++y) {
        // Lines are fetched one by one because QImage pads each to a multiple of four bytes, so a
        // row need not start where the last one's pixels end.
        const std::uint8_t* line = rgb.constScanLine(y);
        const bool edgeRow = y < band || y >= h - band;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = line + x * 3;
            const bool inBand = edgeRow || x < band || x >= w - band;
            const bool product =
                p[0] < kProductBelow || p[1] < kProductBelow || p[2] < kProductBelow;
            if (inBand) {
                ++edge;
                white += p[0] == 255 && p[1] == 255 && p[2] == 255;
                if (product) m.touchesEdge = true;
            }
            if (product) {
                m.left = std::min(m.left, x);
                m.right = std::max(m.right, x);
                m.top = std::min(m.top, y);
                m.bottom = std::max(m.bottom, y);
            }
        }
    }
    m.product = m.right >= 0;
    // An image without pixels has no edge band; its share is 0 rather than a division by zero.
    m.whiteEdge = edge > 0 ? static_cast<double>(white) / edge : 0;
}

// Returns a measure with only the name set when the bytes are no PNG or do not decode. judgeFrames
// reports such a frame under "png" and leaves it out of the other rules.
Measure measurePng(const std::string& name, const Bytes& bytes) {
    Measure m;
    m.name = name;
    QImage image;
    if (!isPng(bytes) || !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                             static_cast<int>(bytes.size()), "PNG"))
        return m;
    m.readable = true;
    m.width = image.width();
    m.height = image.height();
    // For a 32-bit image Qt answers this from the pixels, so a picture stored in colour whose
    // pixels are all grey counts as grey too.
    m.grey = image.isGrayscale();
    const QColorSpace space = image.colorSpace();
    if (m.grey) {
        m.colour = name + " is a grey picture";
    } else if (space.isValid() && !(space == QColorSpace::SRgb)) {
        // Reached only when the picture has a valid colour space that Qt does not find equal to
        // its own sRGB. The profile's bytes then decide, so an sRGB profile written differently
        // can still pass. A picture without a colour space keeps the rule.
        const QByteArray icc = space.iccProfile();
        if (!colour::IsSrgbProfile({reinterpret_cast<const std::uint8_t*>(icc.data()),
                                    static_cast<std::size_t>(icc.size())}))
            m.colour = name + " carries the profile \"" + space.description().toStdString() +
                       "\", not sRGB";
    }
    if (const std::string chunk = pngMetadataChunk(bytes); !chunk.empty())
        m.metadata = name + " has a " + chunk + " chunk";
    measurePixels(image, m);
    return m;
}

// "B0_01.png" or "B0_01.png and 23 more frames".
std::string which(const std::vector<const Measure*>& frames) {
    // The list must not be empty: front() would be undefined and the size would wrap. The callers
    // test for that first.
    const std::size_t more = frames.size() - 1;
    return frames.front()->name + (more == 0 ? std::string()
                                             : " and " + std::to_string(more) +
                                                   (more == 1 ? " more frame" : " more frames"));
}

// Rounds down, so a share just short of a limit does not read as the limit itself: 0.899 gives "89
// %", not "90 %".
std::string percent(double share) {
    return std::to_string(static_cast<int>(std::floor(share * 100))) + " %";
}

// A missing file, text that is not JSON and JSON that is not an object all give nullopt, so
// callers cannot tell them apart. Fields absent from the object later read as "" or 0.
std::optional<QJsonObject> readDescription(const fs::path& folder) {
    std::string text, error;
    if (!core::ReadWholeFile(folder / "spin.json", &text, &error)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

class Checker {
  public:
    // The profile is held by reference and must outlive the Checker; the folder and base are its
    // own copies.
    Checker(const SpinProfile& p, const fs::path& folder, std::string base)
        : p_(p), folder_(folder), base_(std::move(base)) {}

    ProfileReport Run() {
        if (p_.png)
            checkMarketplace();
        else
            checkWeb();
        // A rule broken twice is named once, with its first cause.
        ProfileReport unique;
        // The order of the checks matters here: the first detail given for a rule is the one the
        // operator sees. A stray zip entry and a gap in the numbers both break "layout", and the
        // stray entry is the one named.
        std::set<std::string> seen;
        for (const RuleBreak& b : report_.broken)
            if (seen.insert(b.rule).second) unique.broken.push_back(b);
        unique.unchecked = report_.unchecked;
        return unique;
    }

  private:
    void broke(const std::string& rule, const std::string& detail) {
        report_.broken.push_back({rule, detail});
    }

    // ---- the marketplace package: the zip is what is sent ----
    void checkMarketplace() {
        const std::string zipName = SpinProfileZipName(p_, base_);
        const std::string inside = SpinProfileZipFolder(p_, base_);
        if (!SpinProfileTakesBase(p_, base_))
            broke("package", "the package's name \"" + base_ + "\" is not " + p_.baseRule);
        // With an error code, a folder that cannot be opened yields no entries instead of
        // throwing, and ends up reported as having no zip.
        std::error_code ec;
        std::vector<std::string> zips;
        for (const auto& e : fs::directory_iterator(folder_, ec))
            if (e.path().extension() == ".zip") zips.push_back(e.path().filename().string());
        if (std::find(zips.begin(), zips.end(), zipName) == zips.end()) {
            broke("package", "there is no " + zipName + " in the folder" +
                                 (zips.empty() ? std::string() : " (it holds " + zips[0] + ")"));
            return;
        }
        if (zips.size() > 1) broke("package", "the folder holds more than one zip");
        int code = 0;
        zip_t* zip = zip_open((folder_ / zipName).c_str(), ZIP_RDONLY, &code);
        if (!zip) {
            broke("package", zipName + " is not a readable zip");
            return;
        }
        // Frames by their number, as the names give it.
        std::map<int, zip_int64_t> numbered;
        // Entry names in the zip use "/" and carry the inner folder, if the profile has one. With
        // base "B0" and inner folder "B0" the frames start with "B0/B0_"; without a folder, with
        // "B0_".
        const std::string prefix = inside.empty() ? "" : inside + "/";
        const std::string stem = prefix + base_ + "_";
        const zip_int64_t entries = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const std::string name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
            if (!prefix.empty() && name == prefix) continue;  // the folder's own entry
            // The length is tested first, which keeps the later offsets inside the name. For stem
            // "B0_" and padding 2, "B0_01.png" fits with 3 + 2 + 4 = 9 characters, while
            // "B0_1.png" does not.
            const bool named =
                name.size() == stem.size() + p_.padding + 4 &&
                name.compare(0, stem.size(), stem) == 0 &&
                name.compare(name.size() - 4, 4, ".png") == 0 &&
                std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end() - 4,
                            [](unsigned char c) { return std::isdigit(c); });
            // A wrongly named entry breaks the rule but does not end the check; it is left out of
            // the count and is not measured.
            if (!named) {
                broke("layout", zipName + " holds " + name + ", which is not " + prefix + base_ +
                                    "_" + std::string(p_.padding, 'N') + ".png");
                continue;
            }
            // The map sorts the frames by number whatever their order in the zip. Entries with the
            // same number share one slot, so n below counts distinct numbers.
            numbered[std::stoi(name.substr(stem.size(), p_.padding))] = i;
        }
        const int n = static_cast<int>(numbered.size());
        // The n numbers are distinct, so finding each of the n expected ones proves there is
        // neither a gap nor a wrong start. With start 1 and frames 1, 2 and 4, n is 3 and the
        // search for 3 fails.
        for (int k = 0; k < n; ++k)
            if (!numbered.count(p_.startIndex + k)) {
                broke("layout", "the frames are not numbered " + std::to_string(p_.startIndex) +
                                    " to " + std::to_string(p_.startIndex + n - 1) +
                                    " without a gap");
                break;
            }
        if (n == 0) {
            broke("count", zipName + " holds no frames");
            zip_close(zip);
            return;
        }
        // An empty list of counts means the profile accepts any number of frames.
        if (!p_.counts.empty() &&
            std::find(p_.counts.begin(), p_.counts.end(), n) == p_.counts.end())
            broke("count", "the package has " + std::to_string(n) + " frames");
        // Filled in frame order, which judgeFrames relies on when it names the first offender and
        // compares widths with the first frame.
        std::vector<Measure> measures;
        for (const auto& [number, index] : numbered) {
            const std::string name = zip_get_name(zip, static_cast<zip_uint64_t>(index), 0);
            const std::string shortName = name.substr(prefix.size());
            Bytes bytes;
            zip_stat_t st;
            // The entry's size is needed for the buffer, so the entry is opened only when its stat
            // succeeds. On failure the bytes stay empty and the frame is measured as unreadable.
            zip_file_t* f = zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) == 0
                                ? zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0)
                                : nullptr;
            if (f) {
                bytes.resize(st.size);
                const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
                zip_fclose(f);
                // A short read is dropped whole, so a partly filled buffer is not decoded as if it
                // were the frame.
                if (got != static_cast<zip_int64_t>(st.size)) bytes.clear();
            }
            measures.push_back(measurePng(shortName, bytes));
        }
        // The measures hold copies of the names and no decoded pixels, so the zip can be closed
        // before they are judged.
        zip_close(zip);
        judgeFrames(measures);
        checkTurn();
    }

    // Sorts the frames by the rule they break, then reports each rule once with its first frame
    // and the number of others. The lists point into the vector, which must stay unchanged
    // meanwhile.
    void judgeFrames(const std::vector<Measure>& frames) {
        std::vector<const Measure*> unreadable, notSquare, badSize, notWhite, cut, colour, tagged;
        for (const Measure& m : frames) {
            if (!m.readable) {
                unreadable.push_back(&m);
                continue;
            }
            if (m.width != m.height || m.width != frames.front().width) notSquare.push_back(&m);
            // A leastEdge of 0 switches the size rule off, upper limit included. Otherwise the
            // longer side must lie within both limits, ends included.
            if (p_.leastEdge > 0 && (std::max(m.width, m.height) < p_.leastEdge ||
                                     std::max(m.width, m.height) > p_.mostEdge))
                badSize.push_back(&m);
            // The cut-off test applies only to a frame on white. On a darker background the
            // background itself falls below the product threshold and would be taken for a product
            // at the edge.
            if (m.whiteEdge < kWhiteEdge)
                notWhite.push_back(&m);
            else if (m.touchesEdge)
                cut.push_back(&m);
            if (!m.colour.empty()) colour.push_back(&m);
            if (!m.metadata.empty()) tagged.push_back(&m);
        }
        if (!unreadable.empty()) broke("png", which(unreadable) + ": not a readable PNG file");
        // A frame lands here for unequal sides or for a width other than the first frame's. When
        // its own sides are equal, the text adds the first frame's side, since its own size would
        // not show what is wrong.
        if (!notSquare.empty()) {
            const Measure& m = *notSquare.front();
            broke("square", which(notSquare) + ": " + std::to_string(m.width) + " x " +
                                std::to_string(m.height) + " pixels" +
                                (m.width == m.height
                                     ? ", the first frame " + std::to_string(frames.front().width) +
                                           " pixels a side"
                                     : std::string()));
        }
        if (!badSize.empty())
            broke("size", which(badSize) + ": " + std::to_string(badSize.front()->width) + " x " +
                              std::to_string(badSize.front()->height) + " pixels");
        if (!notWhite.empty())
            broke("white", which(notWhite) + ": not on pure white (" +
                               percent(notWhite.front()->whiteEdge) +
                               " of the edge is 255, 255, 255); the cut-out stage removes the "
                               "background: export with the background white");
        if (!cut.empty()) broke("whole", which(cut) + ": the product reaches the frame's edge");
        if (!colour.empty()) broke("colour", colour.front()->colour);
        if (!tagged.empty()) broke("metadata", tagged.front()->metadata);

        // The product is measured only in frames on white.
        std::vector<const Measure*> onWhite;
        // Frames without any product pixel are left out as well, since their extent is still
        // inside out.
        for (const Measure& m : frames)
            if (m.readable && m.whiteEdge >= kWhiteEdge && m.product) onWhite.push_back(&m);
        if (onWhite.empty()) {
            // The fill rule is listed as unchecked only when the profile sets a fill.
            if (p_.fill > 0)
                report_.unchecked.push_back("fill: no frame on white to measure the product in");
            report_.unchecked.push_back("centre: no frame on white to measure the product in");
            return;
        }
        // The largest share over the turn counts, not each frame's, so a product that is narrow
        // from the side passes if one view fills enough. A frame with a product has a share above
        // 0, so the first one always replaces the starting value.
        double best = 0;
        const Measure* widest = onWhite.front();
        double midlines = 0;
        for (const Measure* m : onWhite) {
            const double share = std::max((m->right - m->left + 1.0) / m->width,
                                          (m->bottom - m->top + 1.0) / m->height);
            if (share > best) {
                best = share;
                widest = m;
            }
            // The extent is inclusive, hence the + 1. In a frame 1000 pixels wide, a product from
            // 100 to 899 spans 800 pixels, a share of 0.8, with its midline at 1000 / 2 / 1000 =
            // 0.5, exactly the middle.
            midlines += (m->left + m->right + 1) / 2.0 / m->width;
        }
        if (p_.fill > 0 && best < p_.fill)
            broke("fill", "the product spans at most " + percent(best) + " of a frame (" +
                              widest->name + ")");
        // The early return above keeps the divisor from being zero. A mean of 0.55 lies 0.05 off
        // the middle, beyond the slack, and is reported as 5 % to the right.
        const double centre = midlines / onWhite.size();
        if (std::abs(centre - 0.5) > kCentreSlack)
            broke("centre", "the turn's centre lies " + percent(std::abs(centre - 0.5)) +
                                " of the width " + (centre < 0.5 ? "left" : "right") +
                                " of the middle");
    }

    // Only the first of direction, angle and start angle that fails is reported. A missing
    // direction or angle fails its test, while a missing start angle reads as 0 and passes.
    void checkTurn() {
        const std::optional<QJsonObject> o = readDescription(folder_);
        if (!o) {
            report_.unchecked.push_back("turn: no spin.json to read the turn from");
            return;
        }
        if ((*o)["direction"].toString() != "counterclockwise")
            broke("turn",
                  "spin.json says the frames turn " + (*o)["direction"].toString().toStdString());
        else if ((*o)["angle"].toDouble() != 360)
            broke("turn", "spin.json says the frames cover " +
                              std::to_string((*o)["angle"].toInt()) + " degrees");
        else if ((*o)["startAngle"].toDouble() != 0)
            broke("turn", "spin.json says the first frame is at " +
                              std::to_string((*o)["startAngle"].toInt()) + " degrees");
    }

    // ---- the web spin: a folder served as it is ----
    void checkWeb() {
        // A missing description does not end the check: the file list stays empty, the frame loop
        // does nothing, and the viewer and the zip are still looked at.
        const std::optional<QJsonObject> o = readDescription(folder_);
        std::vector<std::string> files;
        if (!o) {
            broke("description", "there is no readable spin.json");
        } else {
            for (const QJsonValue& v : (*o)["files"].toArray())
                files.push_back(v.toString().toStdString());
            if (files.empty()) broke("description", "spin.json lists no frames");
        }
        std::error_code ec;
        if (!fs::is_regular_file(folder_ / "index.html", ec))
            broke("viewer", "there is no index.html");
        // A size absent from spin.json reads as 0, so each readable frame then differs from it.
        const int width = o ? (*o)["width"].toInt() : 0, height = o ? (*o)["height"].toInt() : 0;
        for (const std::string& name : files) {
            Bytes bytes;
            std::string text, error;
            if (!core::ReadWholeFile(folder_ / name, &text, &error)) {
                broke("description", "spin.json lists " + name + ", which is not there");
                // A listed file that cannot be read or is no JPEG skips its remaining tests, and
                // the loop goes on with the next.
                continue;
            }
            bytes.assign(text.begin(), text.end());
            int w = 0, h = 0, subsampling = 0, space = 0;
            if (!LooksLikeJpeg(bytes) ||
                !ReadThreadHeader(bytes, w, h, subsampling, space, &error)) {
                broke("jpeg", name + " is not a readable JPEG file");
                continue;
            }
            if (w != width || h != height)
                broke("description", name + " is " + std::to_string(w) + " x " + std::to_string(h) +
                                         " pixels, spin.json says " + std::to_string(width) +
                                         " x " + std::to_string(height));
            PictureTags tags;
            if (!ReadPictureTags(bytes, tags, &error) || !colour::IsSrgbProfile(tags.icc))
                broke("srgb", name + (tags.icc.empty() ? " carries no colour profile"
                                                       : " carries a profile other than sRGB"));
            // One cause is named per file, Exif before XMP before a comment, even if it carries
            // several.
            if (tags.exif || tags.xmp || FindJpegComment(bytes))
                broke("metadata", name + " carries " +
                                      (tags.exif  ? "Exif"
                                       : tags.xmp ? "XMP"
                                                  : "a comment"));
        }
        // The video, when the export made one: H.264, every frame of the turn in each loop.
        if (o && (*o).contains("video")) {
            // The video is checked only when spin.json names one; without that entry nothing is
            // reported about it.
            const std::string name = (*o)["video"].toString().toStdString();
            const std::optional<video::VideoFacts> facts =
                video::ReadVideoFacts(folder_ / name, &error_);
            // A missing or zero loop count is taken as one loop. With 24 files and 2 loops the
            // video must have 48 frames.
            const int loops = std::max(1, (*o)["settings"].toObject()["videoLoops"].toInt());
            if (!facts)
                broke("video", error_);
            else if (facts->codec != "h264")
                broke("video", name + " is " + facts->codec + ", not H.264");
            else if (facts->frames != static_cast<int>(files.size()) * loops)
                broke("video", name + " has " + std::to_string(facts->frames) + " frames, not " +
                                   std::to_string(files.size()) + " in each of " +
                                   std::to_string(loops) + (loops == 1 ? " loop" : " loops"));
        }
        // The zip holds the frames, no more and no fewer.
        const std::string zipName = SpinProfileZipName(p_, base_);
        int code = 0;
        zip_t* zip = zip_open((folder_ / zipName).c_str(), ZIP_RDONLY, &code);
        if (!zip) {
            broke("zip", "there is no readable " + zipName);
            return;
        }
        std::set<std::string> inZip;
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
            inZip.insert(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
        zip_close(zip);
        // Comparing sets ignores the order of the entries but catches both a missing frame and an
        // extra one. Names must match in full, so a frame stored under a folder in the zip does
        // not count.
        if (inZip != std::set<std::string>(files.begin(), files.end()))
            broke("zip", zipName + " does not hold the frames spin.json lists, and only them");
    }

    const SpinProfile& p_;
    fs::path folder_;
    std::string base_;
    std::string error_;
    // Collects every break as found, repeats included; Run makes the thinned copy that callers
    // get.
    ProfileReport report_;
};

}  // namespace

bool ProfileReport::Breaks(const std::string& rule) const {
    return std::any_of(broken.begin(), broken.end(),
                       [&](const RuleBreak& b) { return b.rule == rule; });
}

ProfileReport CheckProfileFolder(const SpinProfile& profile, const fs::path& folder,
                                 const std::string& base) {
    fs::path f = folder;
    // "out/B0/" has an empty last part, and its parent is "out/B0". Without this step the base
    // taken from the folder's name below would be empty.
    if (f.filename().empty()) f = f.parent_path();  // a folder given with its slash
    std::error_code ec;
    // A missing folder is answered here with a single "package" break, so the Checker works only
    // on a path that was a directory.
    if (!fs::is_directory(f, ec)) {
        ProfileReport r;
        r.broken.push_back({"package", "there is no folder " + folder.string()});
        return r;
    }
    return Checker(profile, f, base.empty() ? f.filename().string() : base).Run();
}

std::string ProfileReportText(const SpinProfile& profile, const fs::path& folder,
                              const ProfileReport& report) {
    // The count of kept rules leaves out the unchecked ones: with 10 rules and 2 unchecked, the
    // first line speaks of 8. The count of broken rules is right only for a report with one break
    // per rule, as Run returns it.
    const std::size_t rules = profile.rules.size();
    std::string text =
        report.Kept()
            ? folder.string() + " keeps the " + std::to_string(rules - report.unchecked.size()) +
                  " rules of the " + profile.name + " profile it could check\n"
            : folder.string() + " breaks " + std::to_string(report.broken.size()) + " of the " +
                  std::to_string(rules) + " rules of the " + profile.name + " profile:\n";
    for (const RuleBreak& b : report.broken) {
        // The rule's wording is looked up by name in the profile, so the names given to broke must
        // match the profile's; one that does not leaves the brackets empty.
        std::string rule;
        for (const ProfileRule& r : profile.rules)
            if (b.rule == r.name) rule = r.text;
        text += "  " + b.rule + ": " + b.detail + " (" + rule + ")\n";
    }
    for (const std::string& u : report.unchecked) text += "  not checked: " + u + "\n";
    return text;
}

}  // namespace korva::imaging
