#pragma once

// Number and text rules the program's fields follow: values are kept as text
// and parsed where they are used, and conversions round half to even.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::core {

// Leading number of a text, 0 when there is none: blanks are skipped, parsing
// stops at the first character that cannot continue the number ("24 Shots" → 24,
// "Number of Shots" → 0). The decimal separator is always ".".
double Val(std::string_view text);

// Seconds of a delay list entry ("1.5", ",25", "Manual" → 0): the lists are
// written with the locale's decimal separator, so a comma is read as a point.
double DelaySeconds(std::string_view text);

// Why the text of a delay list (named `caption` to the operator) may not be
// used as a delay, empty when it may: a number of seconds from 0 to `longest`
// in either decimal form ("2", ".25", "1,5"), blanks around it allowed, or,
// where `manual` allows it, the entry "Manual". A negative delay, a word or a
// number followed by more text would otherwise be taken as some other delay.
std::string DelayRefusal(std::string_view caption, std::string_view text, double longest,
                         bool manual);

// Round half to even ("banker's rounding").
double RoundHalfEven(double value);

// A value that does not fit the 16-bit integer the program keeps it in.
class Overflow : public std::range_error {
  public:
    using std::range_error::range_error;
};

// Round half to even into a 16-bit integer; throws Overflow outside -32768..32767.
std::int16_t CInt16(double value);

// Round half to even into a 32-bit integer; throws Overflow when out of range.
std::int32_t CInt32(double value);

// Whole part of a number held within [low, high], for counters and counts
// read from fields: a text such as "99999999999999999999" or "1e30" gives the
// nearest bound instead of overflowing; not-a-number gives `low`.
long WholeWithin(double value, long low, long high);

// 1-based substring: `length` characters from position `start`, clipped to the
// text; a negative length means "to the end".
std::string Mid(std::string_view text, int start, int length = -1);

// Decimal text of a number, as short as it can be written (3 → "3", 0.25 → "0.25"),
// with a decimal point whatever the C library's locale.
std::string NumberText(double value);

}  // namespace korva::core
