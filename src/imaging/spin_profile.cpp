/*
 * Keeps a fixed table of export profiles and applies or enforces them on SpinSettings.
 * ApplySpinProfile copies a profile's preset into the settings and records its name; the two
 * problem functions later look the profile up again by that name. SpinProfileSettingsProblem
 * judges the choices alone, while SpinProfileTurnProblem needs the real frame count and size. Both
 * return the first broken rule as text, or an empty string when none is broken.
 */
#include "imaging/spin_profile.h"

#include <algorithm>
#include <cctype>

namespace korva::imaging {

namespace {

// Rules every profile shares: what the export itself promises of a published frame.
const ProfileRule kMetadataRule = {
    "metadata", "no camera metadata in a frame: no Exif (serial number, owner, GPS), XMP or text"};

// The table is built on the first call and lives until the program ends, so pointers into it stay
// valid. Values are given by position and must follow the field order of SpinProfile; swapping two
// neighbours of the same type would still compile. In the web entry, zero edges and an empty list
// of counts switch off the size and count checks below.
const std::vector<SpinProfile>& profiles() {
    static const std::vector<SpinProfile> all = {
        {"web",
         "Web shop",
         "{base}_{row}_{frame}",
         1,
         3,
         2000,
         false,
         0,
         0,
         false,
         false,
         false,
         {},
         0,
         "{base}.zip",
         "",
         "",
         {
             {"description", "spin.json lists the frames, each of its width and height"},
             {"jpeg", "the frames are JPEG files"},
             {"srgb", "every frame carries the sRGB profile"},
             kMetadataRule,
             {"viewer", "index.html, the viewer page, is beside the frames"},
             {"zip", "BASE.zip holds the frames and nothing else"},
             {"video", "the video spin.json names, if any, is an H.264 MP4 of the turn's frames"},
         }},
        {"amazon",
         "Amazon 360° View",
         "{base}_{frame}",
         1,
         2,
         2000,
         true,
         1500,
         2500,
         true,
         true,
         true,
         {24, 48, 72},
         0.85,
         "{base}.zip",
         "{base}",
         "the product's ASIN: ten capital letters and digits",
         {
             {"package", "one zip per product, ASIN.zip, named by the product's ASIN"},
             {"layout",
              "the zip holds one folder ASIN with the frames ASIN_01.png, "
              "ASIN_02.png, ... and nothing else"},
             {"count", "24, 48 or 72 frames"},
             {"png", "the frames are PNG files"},
             {"square", "square frames, all of one size"},
             {"size", "1500 to 2500 pixels a side"},
             {"white", "the background removed: pure white, 255, 255, 255"},
             {"whole", "the whole product in every frame: nothing but white at the edges"},
             {"fill",
              "the product spans at least 85 % of the frame's width or height in at "
              "least one frame"},
             {"centre", "the centre of rotation in the middle of each frame"},
             {"turn",
              "one full turn, the first frame at 0 degrees facing the camera, turning "
              "counter-clockwise"},
             {"colour", "RGB frames, in sRGB where they carry a profile"},
             kMetadataRule,
         }},
    };
    return all;
}

std::string replaced(std::string text, const std::string& base) {
    // Searches again after each replacement until no {base} is left; 6 is the length of that word.
    // "{base}.zip" with the base mug becomes "mug.zip", and other words in braces stay as they
    // are.
    for (std::size_t at; (at = text.find("{base}")) != std::string::npos;)
        text.replace(at, 6, base);
    return text;
}

// Joins with commas and puts "or" before the last: 24, 48, 72 becomes "24, 48 or 72". A single
// count stands alone.
std::string listed(const std::vector<int>& counts) {
    std::string s;
    for (std::size_t i = 0; i < counts.size(); ++i)
        s += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
    return s;
}

}  // namespace

// The pointer refers to the shared table, so the caller must not free it.
const SpinProfile* FindSpinProfile(const std::string& name) {
    for (const SpinProfile& p : profiles())
        if (name == p.name) return &p;
    return nullptr;
}

std::vector<std::string> SpinProfileNames() {
    std::vector<std::string> names;
    for (const SpinProfile& p : profiles()) names.push_back(p.name);
    return names;
}

// Overwrites the frame names, numbering and long edge whatever they were, so words meant to change
// these must be applied afterwards. A crop or centring chosen earlier is kept. An unknown name
// leaves the settings untouched and lists the known ones in the error.
bool ApplySpinProfile(SpinSettings& s, const std::string& name, std::string* error) {
    const SpinProfile* p = FindSpinProfile(name);
    if (!p) {
        if (error) {
            std::string known;
            for (const std::string& n : SpinProfileNames())
                known += (known.empty() ? "" : ", ") + n;
            *error = "profile=" + name + ": no such profile (there are " + known + ")";
        }
        return false;
    }
    s.profile = p->name;
    s.nameTemplate = p->nameTemplate;
    s.startIndex = p->startIndex;
    s.padding = p->padding;
    s.longEdge = p->longEdge;
    // The product cut out on white, and centring's square crop about the
    // table's axis unless a crop of the operator's own is given.
    if (p->white) {
        s.background = SpinBackground::White;
        if (s.crop == SpinCrop::None) s.centre = true;
    }
    // Has an effect only for a square profile that is not white: for a white one without a crop,
    // the step above has just turned centring on, which makes the frames square by itself. The
    // order of the two steps therefore matters.
    if (p->square && s.crop == SpinCrop::None && !s.centre) s.crop = SpinCrop::Axis;
    return true;
}

bool SpinProfileTakesBase(const SpinProfile& p, const std::string& base) {
    // Made a std::string so that the text is compared, not the pointers. For amazon, "B0ABCDEF12"
    // passes, while a lower-case letter or an eleventh character fails. The unsigned char
    // parameter keeps isdigit defined for bytes above 127.
    if (std::string(p.name) != "amazon") return true;
    return base.size() == 10 && std::all_of(base.begin(), base.end(), [](unsigned char c) {
               return std::isdigit(c) || (c >= 'A' && c <= 'Z');
           });
}

std::string SpinProfileZipName(const SpinProfile& p, const std::string& base) {
    return replaced(p.zipName, base);
}

std::string SpinProfileZipFolder(const SpinProfile& p, const std::string& base) {
    return replaced(p.zipFolder, base);
}

// A rectangle crop passes the square rule here whatever its shape; SpinProfileTurnProblem catches
// an uneven one from the frame size.
std::string SpinProfileSettingsProblem(const SpinSettings& s) {
    const SpinProfile* p = FindSpinProfile(s.profile);
    if (!p) return "there is no profile " + s.profile;
    const std::string rule = std::string("the ") + p->name + " profile's ";
    if (!SpinProfileTakesBase(*p, s.base))
        return rule + "package rule: the name \"" + s.base + "\" is not " + p->baseRule;
    // A marketplace that lays the zip out by name takes its names only.
    if (std::string(p->zipFolder).size() > 0 &&
        (p->nameTemplate != s.nameTemplate || p->startIndex != s.startIndex ||
         p->padding != s.padding))
        return rule + "layout rule: the frames are named " + replaced(p->nameTemplate, "ASIN") +
               " numbered from " + std::to_string(p->startIndex) + " in " +
               std::to_string(p->padding) + " digits";
    // Both limits are allowed values: for amazon, 1500 and 2500 pass and 1499 and 2501 do not. A
    // least edge of 0 skips the upper limit too.
    if (p->leastEdge > 0 && (s.longEdge < p->leastEdge || s.longEdge > p->mostEdge))
        return rule + "size rule: the frames are " + std::to_string(p->leastEdge) + " to " +
               std::to_string(p->mostEdge) + " pixels a side, not " + std::to_string(s.longEdge);
    // Centring makes a square crop of its own.
    if (p->square && s.crop == SpinCrop::None && !s.centre)
        return rule +
               "square rule: the whole picture is not square; choose crop=axis, a "
               "square rectangle or centring";
    // The counterClockwise flag also stands for the demand of a full turn, and the angle must be
    // exactly 360.
    if (p->counterClockwise && s.angle != 360)
        return rule + "turn rule: a package is one full turn, not " + std::to_string(s.angle) +
               " degrees";
    return {};
}

std::string SpinProfileTurnProblem(const SpinSettings& s, int frames, int width, int height) {
    const SpinProfile* p = FindSpinProfile(s.profile);
    if (!p) return "there is no profile " + s.profile;
    const std::string rule = std::string("the ") + p->name + " profile's ";
    // With amazon's counts a turn of 36 frames is refused; an empty list accepts any number.
    if (!p->counts.empty() &&
        std::find(p->counts.begin(), p->counts.end(), frames) == p->counts.end())
        return rule + "count rule: a package has " + listed(p->counts) + " frames, this turn " +
               std::to_string(frames);
    if (p->square && width != height)
        return rule + "square rule: the frames would be " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels";
    // A long edge within the limits does not ensure frames of that size: with 2000 asked for, a
    // 1200 pixel crop that is not enlarged stays at 1200, below amazon's 1500. Only the lower
    // limit is tested here; the upper one is held against the settings.
    if (p->leastEdge > 0 && std::max(width, height) < p->leastEdge)
        return rule + "size rule: the frames would be " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels, less than " + std::to_string(p->leastEdge) +
               " (a crop of the pictures that small is made larger only with enlarge=yes)";
    return {};
}

}  // namespace korva::imaging
