/*
 * Writes a body's settings as key = value text and reads them back. Both directions walk the same
 * two tables, SettingLists and StyleFields, so an entry added to either is written, recognised and
 * range-checked without further code. Reading works line by line on a copy of the settings and
 * hands it over only after the last line has passed, so a refused file leaves the caller's values
 * alone.
 */
#include "camera/cam_file.h"

#include <charconv>
#include <set>

namespace korva::camera {

namespace {

constexpr std::string_view kHeading = "# KORVA camera parameters";
constexpr int kFormat = 1;

// The picture-style and white-balance values of a file, with where they live.
struct StyleField {
    // Pairs a key and its range with a pointer to member, so one loop can reach the field in
    // whichever BodySettings it is given.
    StyleRange range;
    std::int32_t BodySettings::*member;
};

const std::vector<StyleField>& StyleFields() {
    static const std::vector<StyleField> fields = {
        {kStyleRange, &BodySettings::style},
        {kContrastRange, &BodySettings::contrast},
        {kSharpnessRange, &BodySettings::sharpness},
        {kSaturationRange, &BodySettings::saturation},
        {kColourToneRange, &BodySettings::colourTone},
        {kFilterRange, &BodySettings::filter},
        {kToningRange, &BodySettings::toning},
        {{"wb-shift-amber-blue", kWbShiftRange.min, kWbShiftRange.max, 0},
         &BodySettings::wbAmberBlue},
        {{"wb-shift-green-magenta", kWbShiftRange.min, kWbShiftRange.max, 0},
         &BodySettings::wbGreenMagenta},
    };
    return fields;
}

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The whole text must be used up: from_chars stops at the first character that does not fit, so
// "5x" and "5.0" fail on p == end. A number too large for 32 bits fails through ec, and a leading
// "+" is refused.
bool wholeNumber(std::string_view text, std::int32_t& out) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

}  // namespace

std::string FormatCamFile(const BodySettings& s, const std::string& model) {
    std::string out = std::string(kHeading) + "\n";
    // The format line has to come before the settings, because ParseCamFile refuses a setting it
    // meets earlier.
    out += "format = " + std::to_string(kFormat) + "\n";
    out += "model = " + model + "\n";
    for (const SettingList& l : SettingLists())
        out += std::string(l.key) + " = " + std::to_string(s.at(l.id)) + "\n";
    for (const StyleField& f : StyleFields())
        out += std::string(f.range.key) + " = " + std::to_string(s.*f.member) + "\n";
    return out;
}

bool ParseCamFile(std::string_view text, BodySettings& settings, std::string* error) {
    // Starting from the current settings, not from defaults, is what lets keys absent from the
    // file keep their values.
    BodySettings read = settings;
    std::set<std::string, std::less<>> seen;
    bool formatSeen = false;
    int lineNo = 0;
    const auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        // A last line without a newline leaves an empty view, which ends the loop.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++lineNo;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return fail("\"" + std::string(line) + "\" is not of the form key = value");
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        // Checked before the key is interpreted, so a repeated "model" or "format" is refused as
        // well.
        if (!seen.insert(std::string(key)).second)
            return fail("\"" + std::string(key) + "\" is given twice");
        // Skipped ahead of the number check, since a model name is free text. It may therefore
        // also stand above the format line.
        if (key == "model") continue;
        std::int32_t n = 0;
        if (!wholeNumber(value, n))
            return fail("the value of \"" + std::string(key) + "\" is not a whole number");
        if (key == "format") {
            if (n != kFormat) return fail("format " + std::to_string(n) + " is not known");
            formatSeen = true;
            continue;
        }
        if (!formatSeen) return fail("the file does not start with its format line");
        std::int32_t min = 0, max = 0;
        std::int32_t* target = nullptr;
        for (const SettingList& l : SettingLists())
            if (key == l.key) {
                min = 0;
                // Indexes count from 0: "iso" has 21 entries, so 0 to 20 pass and 21 is refused.
                max = l.count - 1;
                // Points into the copy. The [] adds an entry if the id has none, and the pointer
                // stays good because map entries do not move.
                target = &read.index[l.id];
            }
        for (const StyleField& f : StyleFields())
            if (key == f.range.key) {
                min = f.range.min;
                max = f.range.max;
                target = &(read.*f.member);
            }
        if (!target) return fail("\"" + std::string(key) + "\" is not a camera parameter");
        if (n < min || n > max)
            return fail(std::string(key) + " " + std::to_string(n) + " is outside " +
                        std::to_string(min) + " to " + std::to_string(max));
        *target = n;
    }
    // Reached by an empty text or one with nothing but comments and a model line. No single line
    // is at fault, so the message carries no line number.
    if (!formatSeen) {
        if (error) *error = "this is not a camera parameter file";
        return false;
    }
    settings = read;
    return true;
}

}  // namespace korva::camera
