/*
 * Translates in both directions between a camera body's text labels and the program's setting
 * indexes, and reads and writes the text forms around them: port paths, parameter files, version
 * numbers and failure messages. A label is trimmed and lowercased, then matched either by its
 * words or by its numeric value against the program's list. The way back from an index mostly
 * reuses that forward reading: each choice the body offers is translated in turn, and the first
 * that gives the wanted index is taken. Text that does not fit yields an empty optional rather
 * than a guess, so callers must check before using a result.
 */
#include "camera/gphoto_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "camera/setting_ids.h"

namespace korva::camera::gphoto {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of UTF-8 text become where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The reverse search's base() points one past the last non-space character. For blank text b ends
// up at the end and e at the start, so the b < e test is what turns it into an empty string
// instead of an invalid range.
std::string trim(std::string_view s) {
    const auto notSpace = [](char c) { return !std::isspace(static_cast<unsigned char>(c)); };
    const auto b = std::find_if(s.begin(), s.end(), notSpace);
    const auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    return b < e ? std::string(b, e) : std::string();
}

bool contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

// A whole decimal number, or nothing.
std::optional<double> number(std::string_view text) {
    const std::string s = trim(text);
    if (s.empty()) return std::nullopt;
    // from_chars reads a decimal point whatever the C library's locale.
    double v = 0;
    // from_chars does not take a leading plus sign, so it is stepped over here; a shift written
    // "+3" then reads as 3.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // The whole text must be used up, so "5.6mm" is no number. from_chars also accepts "inf" and
    // "nan", which the finite test turns away before callers do arithmetic with them.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The entry of the program's list (from `first` on) nearest to `value`, when
// it is within `tolerance` of it (relative); list steps are a third of a stop,
// about 26 percent, apart.
std::optional<std::int32_t> nearest(std::int32_t id, std::int32_t first, double value,
                                    double tolerance) {
    // Entries below first are skipped because the callers treat them apart, such as auto for ISO
    // or bulb for shutter time.
    const std::vector<std::string>& list = ProgramList(id);
    std::optional<std::int32_t> best;
    double bestError = tolerance;
    for (std::int32_t i = first; i < static_cast<std::int32_t>(list.size()); ++i) {
        const std::optional<double> v =
            id == kShutterTime ? ExposureSeconds(list[i]) : number(list[i]);
        if (!v || *v <= 0) continue;
        // The error is relative to the list entry, so one tolerance serves both long and short
        // times. "0.0166s" against "1/60" (0.016667) is off by about 0.004, well inside the 0.06
        // used for shutter times. Entries that are not positive numbers were skipped above, which
        // also keeps this division valid.
        const double error = std::fabs(value - *v) / *v;
        if (error <= bestError) {
            bestError = error;
            best = i;
        }
    }
    return best;
}

// Expects lowercased text. RAW is tested first because a label such as "raw + large fine jpeg"
// also holds the words of a plain JPEG format. A size without a known fineness gives nothing, and
// small gives the same index for fine and normal.
std::optional<std::int32_t> qualityIndex(const std::string& l) {
    if (contains(l, "raw")) return kRawPlusJpeg;
    const bool fine = contains(l, "fine");
    const bool normal = contains(l, "normal");
    if (contains(l, "large")) {
        if (fine) return kLargeFine;
        if (normal) return kLargeNormal;
    } else if (contains(l, "medium")) {
        if (fine) return kMediumFine;
        if (normal) return kMediumNormal;
    } else if (contains(l, "small") && (fine || normal)) {
        return kSmallFine;
    }
    return std::nullopt;
}

// Expects lowercased text and returns the first word of the table found anywhere in it, so the
// table's order decides for a label that holds two of them. Shortened words cover variants: "shad"
// matches both "shade" and "shadow".
std::optional<std::int32_t> whiteBalanceIndex(const std::string& l) {
    static const std::vector<std::pair<std::string_view, std::int32_t>> words = {
        {"auto", 0},     {"awb", 0},    {"daylight", 1},    {"shad", 2},  {"cloud", 3},
        {"tungsten", 4}, {"incand", 4}, {"fluorescent", 5}, {"flash", 6},
    };
    for (const auto& [word, index] : words)
        if (contains(l, word)) return index;
    return std::nullopt;
}

// Compares the whole lowercased label, not parts of it, because "p" or "m" would be found inside
// many unrelated mode names.
std::optional<std::int32_t> shootingModeIndex(const std::string& l) {
    if (l == "p" || l == "program") return 0;
    if (l == "tv" || l == "shutter priority") return 1;
    if (l == "m" || l == "manual") return kManualMode;
    if (l == "av" || l == "aperture priority") return 3;
    return std::nullopt;
}

}  // namespace

// Covers the same ids as IndexForLabel; an id added to one needs a case in the other for its value
// to be both found and understood.
std::optional<std::string> WidgetFor(std::int32_t id) {
    switch (id) {
        case kImageQuality:
            return "imageformat";
        case kWhiteBalance:
            return "whitebalance";
        case kDriveMode:
            return "drivemode";
        case kBracketing:
            return "aeb";
        case kShootingMode:
            return "autoexposuremode";
        case kIso:
            return "iso";
        case kAperture:
            return "aperture";
        case kShutterTime:
            return "shutterspeed";
        default:
            return std::nullopt;
    }
}

// Trimming and lowercasing happen once here, and the word helpers rely on it. Indexes returned
// directly, such as 1 for ISO auto and for bulb, lie before the point where the numeric search
// starts, so a number can never land on them.
std::optional<std::int32_t> IndexForLabel(std::int32_t id, std::string_view label) {
    const std::string l = lower(trim(label));
    if (l.empty()) return std::nullopt;
    switch (id) {
        case kIso: {
            if (contains(l, "auto")) return 1;
            const std::optional<double> v = number(l);
            if (!v) return std::nullopt;
            return nearest(kIso, 2, *v, 0.01);
        }
        case kAperture: {
            // The prefix is removed only at the start of the label, so "f/5.6" and "5.6" both
            // reach the search as 5.6.
            const std::optional<double> v = number(l.rfind("f/", 0) == 0 ? l.substr(2) : l);
            if (!v) return std::nullopt;
            return nearest(kAperture, 1, *v, 0.03);
        }
        case kShutterTime: {
            if (l == "bulb") return 1;
            const std::optional<double> v = ExposureSeconds(l);
            if (!v) return std::nullopt;
            return nearest(kShutterTime, 2, *v, 0.06);
        }
        case kImageQuality:
            return qualityIndex(l);
        case kWhiteBalance:
            return whiteBalanceIndex(l);
        case kDriveMode:
            if (l.rfind("single", 0) == 0) return 0;
            if (contains(l, "continuous")) return 1;
            if (contains(l, "timer")) return 2;
            return std::nullopt;
        case kBracketing:
            // Every label other than "off" or "0" counts as bracketing on, whatever its step.
            // Asking ChoiceForIndex for index 1 therefore picks the first choice in the body's
            // list that is not off.
            return l == "off" || l == "0" ? 0 : 1;
        case kShootingMode:
            return shootingModeIndex(l);
        default:
            return std::nullopt;
    }
}

std::optional<std::size_t> ChoiceForIndex(std::int32_t id, std::int32_t index,
                                          const std::vector<std::string>& choices) {
    // A RAW-only body reads as RAW + JPEG (its files are named ".cr2"), but
    // choosing RAW + JPEG must give the pair: a lone RAW would leave the run
    // waiting for a JPEG that never comes.
    if (id == kImageQuality && index == kRawPlusJpeg)
        if (const auto pair = ChoiceForQuality(2, 5, 0, choices)) return pair;
    // Also reached for RAW + JPEG when no pair was found; then the first label containing "raw" is
    // taken. A label without a place in the program's list translates to an empty optional, which
    // never equals the index.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (IndexForLabel(id, choices[i]) == index) return i;
    return std::nullopt;
}

// Drops spaces and punctuation as well as case, so "User defined 1" is compared as "userdefined1".
// The program's own style names are tried before the numbered slots.
std::optional<std::int32_t> StyleForLabel(std::string_view label) {
    std::string l;
    for (char c : lower(label))
        if (std::isalnum(static_cast<unsigned char>(c))) l.push_back(c);
    const std::vector<std::string>& styles = ProgramStyles();
    for (std::size_t i = 0; i < styles.size(); ++i)
        if (l == lower(styles[i])) return static_cast<std::int32_t>(i);
    // "User defined 1", "User set 2", "PC 3".
    const char last = l.empty() ? '\0' : l.back();
    // The final digit selects the slot: "User set 2" gives 6 + 1 = 7 and "PC 3" gives 9 + 2 = 11.
    // The range test keeps other digits from running into the next group's numbers.
    if (last >= '1' && last <= '3') {
        if (l.rfind("user", 0) == 0) return 6 + (last - '1');
        if (l.rfind("pc", 0) == 0) return 9 + (last - '1');
    }
    return std::nullopt;
}

std::optional<std::size_t> ChoiceForStyle(std::int32_t style,
                                          const std::vector<std::string>& choices) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (StyleForLabel(choices[i]) == style) return i;
    return std::nullopt;
}

// Works from the words in the labels and not through IndexForLabel, because it must tell a RAW +
// JPEG pair from RAW alone, which that function reads as the same index.
std::optional<std::size_t> ChoiceForQuality(std::int32_t imageType, std::int32_t compression,
                                            std::int32_t jpegSize,
                                            const std::vector<std::string>& choices) {
    if ((imageType != 1 && imageType != 2) || (compression != 5 && compression != 3))
        return std::nullopt;
    const bool raw = imageType == 2;
    const char* size = jpegSize == 0 ? "large" : jpegSize <= 2 ? "medium" : "small";
    if (jpegSize < 0 || jpegSize > 3) return std::nullopt;
    const char* fineness = compression == 5 ? "fine" : "normal";
    // RAW + JPEG pairs are made with the large fine JPEG.
    if (raw) {
        // The requested size and compression are overridden for pairs, though they must still have
        // passed the checks above.
        size = "large";
        fineness = "fine";
    } else if (jpegSize == 3 && compression != 5) {
        return std::nullopt;  // small pictures are fine only
    }
    // A RAW choice must also show a sign of a JPEG, which rules out a lone "RAW". Fineness words
    // count because a label may name only size and fineness, as in "Large Fine".
    const auto jpegPart = [](const std::string& l) {
        return contains(l, "jpeg") || contains(l, "jpg") || contains(l, "fine") ||
               contains(l, "normal");
    };
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::string l = lower(choices[i]);
        if (contains(l, "raw") != raw || !jpegPart(l)) continue;
        if (contains(l, size) && contains(l, fineness)) return i;
    }
    return std::nullopt;
}

// The unit letter is removed before the split at the slash, so "1/60s" works like "1/60".
std::optional<double> ExposureSeconds(std::string_view text) {
    std::string s = lower(trim(text));
    if (s.empty() || s == "bulb") return std::nullopt;
    if (s.back() == 's') s.pop_back();
    const std::size_t slash = s.find('/');
    if (slash != std::string::npos) {
        const std::optional<double> a = number(s.substr(0, slash));
        const std::optional<double> b = number(s.substr(slash + 1));
        if (!a || !b || *b <= 0) return std::nullopt;
        return *a / *b;
    }
    // In the program's notation the apostrophe stands where the decimal point would: "0'5" becomes
    // "0.5", and "30'" becomes "30.", which still reads as 30.
    std::replace(s.begin(), s.end(), '\'', '.');
    const std::optional<double> v = number(s);
    if (!v || *v <= 0) return std::nullopt;
    return v;
}

std::optional<std::int32_t> ShiftForLabel(std::string_view label) {
    const std::optional<double> v = number(label);
    // Fractions are refused rather than rounded, and the range is checked before the conversion to
    // an integer.
    if (!v || *v != std::trunc(*v) || *v < -9 || *v > 9) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<PtpIpAddress> ParsePtpIpPort(std::string_view port) {
    constexpr std::string_view prefix = "ptpip:";
    if (port.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::vector<std::string> parts;
    std::string rest(port.substr(prefix.size()));
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = rest.find(':', start);
        // On the last part colon is npos; the resulting large count is cut off at the end of the
        // string by substr. A trailing colon adds an empty part, which is later refused as a port
        // number.
        parts.push_back(rest.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // The host is required, while ports left out keep the defaults of PtpIpAddress. With
    // "ptpip:HOST:PORT" only the command port changes.
    if (parts.empty() || parts[0].empty() || parts.size() > 3) return std::nullopt;
    PtpIpAddress a;
    a.host = parts[0];
    const auto portNumber = [](const std::string& s) -> std::optional<std::uint16_t> {
        const std::optional<double> v = number(s);
        // Limits are tested while the value is still a double, since converting one outside the
        // 16-bit range would be undefined.
        if (!v || *v < 1 || *v > 65535 || *v != std::trunc(*v)) return std::nullopt;
        return static_cast<std::uint16_t>(*v);
    };
    if (parts.size() >= 2) {
        const auto p = portNumber(parts[1]);
        if (!p) return std::nullopt;
        a.commandPort = *p;
    }
    if (parts.size() == 3) {
        const auto p = portNumber(parts[2]);
        if (!p) return std::nullopt;
        a.eventPort = *p;
    }
    return a;
}

// The format line must stay ahead of the model and the settings, because ParseGphotoParameters
// refuses a file whose first line that is neither blank nor a comment is anything else.
std::string FormatGphotoParameters(const GphotoParameters& p) {
    std::string out = "# KORVA camera parameters (libgphoto2)\nformat = gphoto2\n";
    if (!p.model.empty()) out += "model = " + p.model + "\n";
    for (const auto& [name, value] : p.settings) out += name + " = " + value + "\n";
    return out;
}

// Collects into a local object and moves it to out only at the end, so a failed parse leaves the
// caller's object untouched. error may be null. Settings keep their order and repeated names are
// all kept.
bool ParseGphotoParameters(std::string_view text, GphotoParameters& out, std::string* error) {
    GphotoParameters p;
    bool formatSeen = false;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    const auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // Using <= lets a last line without a line break be read, and gives empty text one blank line.
    // Each pass sets pos one past the line's end, so it exceeds the size after the last line and
    // the loop stops.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign divides the line, so a value may contain further ones.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("\"" + line + "\" is not \"name = value\"");
        const std::string key = trim(std::string_view(line).substr(0, eq));
        const std::string value = trim(std::string_view(line).substr(eq + 1));
        if (key.empty() || key.find_first_of(" \t") != std::string::npos)
            return fail("\"" + key + "\" is not a setting name");
        if (!formatSeen) {
            if (key != "format" || value != "gphoto2")
                return fail("not a parameter file of a camera driven through libgphoto2");
            formatSeen = true;
        } else if (key == "model") {
            p.model = value;
        } else {
            // A body has a few hundred settings; more is not a parameter file.
            if (p.settings.size() == kMostGphotoParameters)
                return fail("more than " + std::to_string(kMostGphotoParameters) + " settings");
            p.settings.emplace_back(key, value);
        }
    }
    if (!formatSeen) {
        // Also reached for a file of only blank lines and comments.
        if (error) *error = "the file is empty";
        return false;
    }
    out = std::move(p);
    return true;
}

std::size_t ParameterLine(std::string_view text, std::string_view name) {
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        if (trim(std::string_view(line).substr(0, eq)) == name) return lineNumber;
    }
    return 0;
}

// Uses only the first two parts, and the minor part's digits become the decimals: "2.5.30" gives 2
// + 5/10 = 2.5, and "2.10.1" gives 2 + 10/100 = 2.1. An unreadable minor part leaves the major
// number alone; an unreadable major one gives 0.
float VersionNumber(std::string_view version) {
    const std::size_t dot = version.find('.');
    const std::optional<double> major = number(version.substr(0, dot));
    if (!major) return 0.0f;
    if (dot == std::string_view::npos) return static_cast<float>(*major);
    const std::string_view rest = version.substr(dot + 1);
    const std::string minor(rest.substr(0, rest.find('.')));
    const std::optional<double> m = number(minor);
    if (!m) return static_cast<float>(*major);
    return static_cast<float>(*major + *m / std::pow(10.0, static_cast<double>(minor.size())));
}

std::string FailureWords(int result, const std::string& libraryWords) {
    if (result != kUsbClaimFailed) return libraryWords;
    // The desktop's file manager mounts a camera as it is plugged in (gvfs'
    // gphoto2 volume monitor) and then holds it, as does any other camera
    // program left running.
    return libraryWords +
           ". Another program holds the camera: close the file manager's view of the "
           "camera or stop the desktop's camera mounting (systemctl --user stop "
           "gvfs-gphoto2-volume-monitor), close any other camera program, then try again";
}

}  // namespace korva::camera::gphoto
