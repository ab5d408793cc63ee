/*
 * Turns main-window values into the lines of the settings file and back. Writing puts quotes round
 * the texts, chosen by position, and escapes nothing. Reading goes in steps: SettingsFileLines
 * settles the encoding and splits the bytes, SettingsLineValue takes the quotes off one line, and
 * SettingsNumber parses a value as a number. None of the reading steps looks at the line's kind,
 * so a quoted number reads the same as a bare one.
 */
#include "core/settings_format.h"

#include <charconv>
#include <cstdint>

namespace korva::core {

namespace {

// Lines written as numbers: the port selector, the zoom slider and the
// sixteen check boxes (lines 8 to 23). The rest are texts.
bool isNumberLine(int line) {
    return line == 1 || line == 7 || (line >= 8 && line <= 23);
}

// The lead byte gives the number of bytes that follow and the top bits; each following byte adds
// six more. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 are left out of this range because they could only start overlong forms of
            // characters below 0x80.
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + more is the index of the last byte needed, so a character cut off at the end fails
        // here before s[i + k] could read past it.
        if (i + more >= s.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// Windows-1252 characters 0x80 to 0x9F; the five unassigned ones keep their
// own value, as Windows converts them.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, which covers code points up to 0xFFFF; fromCp1252 passes only single
// bytes and 16-bit table entries.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string fromCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        // Where char is signed, a byte such as 0xE9 would otherwise be negative and become a wrong
        // code point.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// A line number outside 1 to 30 counts as Text.
SettingKind SettingsLineKind(int line) {
    return isNumberLine(line) ? SettingKind::Number : SettingKind::Text;
}

// Quotes inside a text need no escape, since reading goes by the first and last quote: a"b is
// written as "a"b" and comes back whole. A line break inside a value would split it and shift the
// lines after it.
std::string FormatSettingsFile(const std::array<std::string, kSettingsLines>& values) {
    std::string out;
    for (int line = 1; line <= kSettingsLines; ++line) {
        const std::string& v = values[static_cast<size_t>(line - 1)];
        if (SettingsLineKind(line) == SettingKind::Number)
            out += v;
        else
            out += "\"" + v + "\"";
        out += "\r\n";
    }
    return out;
}

std::string FormatSettingsLines(const std::vector<std::string>& values, std::size_t numbers) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i < numbers ? values[i] : "\"" + values[i] + "\"") + "\r\n";
    return out;
}

std::vector<std::string> SettingsFileLines(std::string_view bytes, std::size_t most) {
    // One invalid byte makes the whole file count as Windows-1252; the two encodings are not mixed
    // within a file.
    const std::string text = validUtf8(bytes) ? std::string(bytes) : fromCp1252(bytes);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size() && lines.size() < most) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        size_t stop = end;
        // The test against start keeps an empty line from looking at the character before it,
        // which at the start of the text does not exist.
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(start, stop - start));
        if (last) break;
        start = end + 1;
    }
    return lines;
}

std::string SettingsLineValue(std::string_view line) {
    const size_t open = line.find('"');
    if (open == std::string_view::npos) return std::string(line);
    // Anything before the opening quote is blank space the reader skips.
    for (size_t i = 0; i < open; ++i)
        if (!blank(line[i])) return std::string(line);
    const size_t close = line.rfind('"');
    if (close == open) return std::string(line.substr(open + 1));
    return std::string(line.substr(open + 1, close - open - 1));
}

std::optional<long> SettingsNumber(std::string_view value) {
    size_t b = 0, e = value.size();
    while (b < e && blank(value[b])) ++b;
    while (e > b && blank(value[e - 1])) --e;
    if (b == e) return std::nullopt;
    long n = 0;
    const char* first = value.data() + b;
    const char* last = value.data() + e;
    const auto [end, ec] = std::from_chars(first, last, n);
    // Refuses a number too large for long, and leftovers: "12a" and "1.5" both stop before last.
    if (ec != std::errc() || end != last) return std::nullopt;
    return n;
}

}  // namespace korva::core
