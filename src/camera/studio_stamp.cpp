/*
 * Turns a stamp into one line of "name=value" parts joined by "; " and reads such a line back,
 * refusing it unless the prefix and all four fields are there. Angle and ev come back rounded to
 * two decimals.
 */
#include "camera/studio_stamp.h"

#include <charconv>
#include <string>

namespace korva::camera {

namespace {
constexpr std::string_view kPrefix = "KORVA simulated camera; ";

// The text after "name=" up to the next "; " (or the end).
std::optional<std::string_view> field(std::string_view text, std::string_view name,
                                      bool toEnd = false) {
    const std::string key = std::string(name) + "=";
    // The first match wins, so the model has to stay last: text inside it such as "shot=9" is then
    // found after the real field.
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view v = text.substr(at + key.size());
    if (!toEnd) v = v.substr(0, v.find("; "));
    return v;
}

template <class T>
bool number(std::optional<std::string_view> v, T& out) {
    if (!v) return false;
    const char* end = v->data() + v->size();
    const auto [p, ec] = std::from_chars(v->data(), end, out);
    // The number must fill the whole field: "17x" stops at the x and is refused, as is an empty
    // value.
    return ec == std::errc() && p == end;
}

// Two decimals with a point, whatever the C library's locale: the reader
// takes only the point form.
std::string fixed2(double value) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2).ptr;
    return std::string(buf, end);
}
}  // namespace

std::string FormatStudioStamp(const StudioStamp& s) {
    return std::string(kPrefix) + "angle=" + fixed2(s.angleDeg) + "; ev=" + fixed2(s.ev) +
           "; shot=" + std::to_string(s.shot) + "; model=" + s.model;
}

std::optional<StudioStamp> ParseStudioStamp(std::string_view text) {
    if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    StudioStamp s;
    // Runs to the end of the text, so a model containing "; " survives.
    const auto model = field(text, "model", true);
    if (!number(field(text, "angle"), s.angleDeg) || !number(field(text, "ev"), s.ev) ||
        !number(field(text, "shot"), s.shot) || !model)
        return std::nullopt;
    s.model = std::string(*model);
    return s;
}

}  // namespace korva::camera
