/*
 * Converts between text and numbers, with rounding, range checks and a one-based substring. Val is
 * the lenient reader, taking the number at the start of a text and ignoring the rest. DelaySeconds
 * lets it accept a decimal comma, and DelayRefusal checks the characters strictly before relying
 * on that value. Of the narrowing conversions, CInt16 and CInt32 round and throw, while
 * WholeWithin truncates and clamps.
 */
#include "core/vb.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korva::core {

double Val(std::string_view text) {
    std::string digits;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) digits += text[i++];
    bool seenPoint = false, seenDigit = false, seenExp = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Blanks inside the number are passed over, so "1 2" gives 12.
        if (c == ' ' || c == '\t') continue;
        if (c >= '0' && c <= '9') {
            digits += c;
            seenDigit = true;
        } else if (c == '.' && !seenPoint && !seenExp) {
            digits += c;
            seenPoint = true;
        } else if ((c == 'e' || c == 'E') && seenDigit && !seenExp) {
            // Only an exponent when digits follow it.
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            // Ends the number before the e, so "5em" gives 5.
            if (j >= text.size() || text[j] < '0' || text[j] > '9') break;
            digits += 'e';
            if (text[i + 1] == '+' || text[i + 1] == '-') digits += text[++i];
            seenExp = true;
        } else {
            break;
        }
    }
    if (!seenDigit) return 0.0;
    double value = 0.0;
    const char* begin = digits.data();
    if (*begin == '+') ++begin;
    // from_chars accepts a minus sign but no leading plus, hence the skip above. A number out of
    // double's range leaves value at 0.0.
    std::from_chars(begin, digits.data() + digits.size(), value);
    return value;
}

double DelaySeconds(std::string_view text) {
    std::string pointed(text);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    return Val(pointed);
}

// An empty result means the text is accepted. "Manual" is compared before trimming, so it must
// match exactly.
std::string DelayRefusal(std::string_view caption, std::string_view text, double longest,
                         bool manual) {
    if (manual && text == "Manual") return {};
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // Any other character, a sign included, puts separators at 2, and it never gets back to the
    // one allowed. So "-1" and "1e3" are refused, while "2,5" has two digits and one separator and
    // goes on to the limit check.
    int digits = 0, separators = 0;
    for (const char c : t) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' || c == ',')
            ++separators;
        else
            separators = 2;  // not a plain number
    }
    if (digits > 0 && separators <= 1 && DelaySeconds(t) <= longest) return {};
    return std::string(caption) + " \"" + std::string(text) +
           "\" is not a number of seconds from 0 to " + NumberText(longest) +
           (manual ? " or \"Manual\"" : "");
}

double RoundHalfEven(double value) {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return std::nearbyint(value);
}

std::int16_t CInt16(double value) {
    const double r = RoundHalfEven(value);
    // Checked after rounding, so 32767.4 passes as 32767 and 32767.5 throws. The negated test also
    // catches NaN, which fails both comparisons.
    if (!(r >= -32768.0 && r <= 32767.0)) throw Overflow("Overflow");
    return static_cast<std::int16_t>(r);
}

std::int32_t CInt32(double value) {
    const double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw Overflow("Overflow");
    return static_cast<std::int32_t>(r);
}

long WholeWithin(double value, long low, long high) {
    // Compared as doubles before the narrowing, so nothing out of range is cast.
    if (!(value >= static_cast<double>(low))) return low;
    if (value >= static_cast<double>(high)) return high;
    return static_cast<long>(std::trunc(value));
}

// Mid("abcdef", 3, 2) gives "cd". A negative length means the rest of the text, and a length past
// the end is cut short.
std::string Mid(std::string_view text, int start, int length) {
    if (start < 1) start = 1;
    const size_t from = static_cast<size_t>(start - 1);
    if (from >= text.size()) return {};
    if (length < 0) return std::string(text.substr(from));
    return std::string(text.substr(from, static_cast<size_t>(length)));
}

// Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
std::string NumberText(double value) {
    char buf[64];
    // Up to 15 significant digits, trailing zeros dropped, as the old runtime
    // printed numbers; to_chars ignores the locale, which printf would follow.
    const auto end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    return std::string(buf, end);
}

}  // namespace korva::core
