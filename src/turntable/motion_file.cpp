#include "turntable/motion_file.h"

#include <vector>

#include "core/atomic_file.h"
#include "turntable/commands.h"

namespace korva::turntable {

namespace {
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Consumes one line end (CR LF, LF or CR) at `i`.
void skipLineEnd(std::string_view t, size_t& i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    ++i;
}

constexpr const char* kFieldNames[kFieldsPerRow] = {"command", "loop to / time", "loops / elapsed",
                                                    "notes",   "action",         "star count"};

// "Row 3, command" for field `index` (0-based) of the file.
std::string fieldName(size_t index) {
    if (index >= static_cast<size_t>(kMotionFields))
        return "Field " + std::to_string(index + 1) + " (after the last row)";
    return "Row " + std::to_string(index / kFieldsPerRow + 1) + ", " +
           kFieldNames[index % kFieldsPerRow];
}

// Why a field's text may not be taken, empty when it may.
std::string fieldRefusal(std::string_view field) {
    if (field.size() > kLongestMotionField)
        return "it is " + std::to_string(field.size()) + " characters long, more than the " +
               std::to_string(kLongestMotionField) + " a field may have";
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            static const char hex[] = "0123456789ABCDEF";
            return std::string("it holds the control character 0x") + hex[byte >> 4] +
                   hex[byte & 15];
        }
    }
    return {};
}

// Splits the text into fields, keeping the first kMotionFields; false with the
// field named when the text cannot be read as fields.
bool splitFields(std::string_view t, std::vector<std::string>& fields, std::string* error) {
    size_t count = 0;  // fields read, kept or not
    auto refuse = [&](const std::string& why) {
        if (error) *error = fieldName(count) + ": " + why + ".";
        return false;
    };
    auto take = [&](std::string_view field) {
        if (count < static_cast<size_t>(kMotionFields)) {
            if (std::string why = fieldRefusal(field); !why.empty()) return refuse(why);
            fields.emplace_back(field);
        } else if (!field.empty()) {
            return refuse("the file holds more than " + std::to_string(kMotionFields) + " fields");
        }
        ++count;
        return true;
    };
    size_t i = 0;
    bool afterComma = false;
    while (i < t.size()) {
        while (i < t.size() && isBlank(t[i])) ++i;
        if (i >= t.size()) {
            if (afterComma && !take({})) return false;
            break;
        }
        if (isLineEnd(t[i])) {
            // A line end straight after a comma closes an empty field; on its own
            // it is a blank line.
            if (afterComma && !take({})) return false;
            afterComma = false;
            skipLineEnd(t, i);
            continue;
        }
        std::string_view field;
        if (t[i] == '"') {
            const size_t close = t.find('"', i + 1);
            if (close == std::string_view::npos)
                return refuse("its opening double quote is never closed");
            field = t.substr(i + 1, close - i - 1);
            // A quote that swallowed a line end was a stray one: every later
            // field would be read into the wrong cell.
            if (field.find_first_of("\r\n") != std::string_view::npos)
                return refuse("its double quotes run over a line end");
            i = close + 1;
            while (i < t.size() && isBlank(t[i])) ++i;
            if (i < t.size() && t[i] != ',' && !isLineEnd(t[i]))
                return refuse("text follows its closing double quote");
        } else {
            const size_t start = i;
            while (i < t.size() && t[i] != ',' && !isLineEnd(t[i])) ++i;
            size_t end = i;
            while (end > start && isBlank(t[end - 1])) --end;
            field = t.substr(start, end - start);
            if (field.find('"') != std::string_view::npos)
                return refuse("it holds a stray double quote");
        }
        if (!take(field)) return false;
        afterComma = false;
        if (i < t.size()) {
            if (t[i] == ',') {
                afterComma = true;
                ++i;
            } else {
                skipLineEnd(t, i);
            }
        }
    }
    if (count < static_cast<size_t>(kMotionFields)) {
        if (error)
            *error = "The file ends after " + std::to_string(count) + " of its " +
                     std::to_string(kMotionFields) + " fields.";
        return false;
    }
    return true;
}
}  // namespace

bool ParseMotionFile(std::string_view text, MotionTable* table, std::string* error) {
    std::vector<std::string> f;
    f.reserve(kMotionFields);
    if (!splitFields(text, f, error)) return false;
    MotionTable parsed;
    for (int r = 0; r < kMotionRows; ++r) {
        const size_t first = static_cast<size_t>(r * kFieldsPerRow);
        if (std::string why = StoredCommandRefusal(f[first]); !why.empty()) {
            if (error) *error = fieldName(first) + ": " + why + ".";
            return false;
        }
        const std::string* row = &f[first];
        parsed[static_cast<size_t>(r)] = MotionRow{row[0], row[1], row[2], row[3], row[4], row[5]};
    }
    *table = parsed;
    return true;
}

std::string FormatMotionFile(const MotionTable& table) {
    std::string out;
    auto put = [&out](const std::string& field) {
        out += '"';
        out += field;
        out += "\"\r\n";
    };
    for (const MotionRow& r : table) {
        put(r.command);
        put(r.time);
        put(r.loops);
        put(r.notes);
        put(r.action);
        put(r.stars);
    }
    return out;
}

bool LoadMotionFile(const std::filesystem::path& path, MotionTable* table, std::string* error) {
    std::string text;
    if (!core::ReadWholeFile(path, &text, error)) return false;
    MotionTable parsed;
    if (!ParseMotionFile(text, &parsed, error)) {
        if (error) *error = path.string() + ": " + *error;
        return false;
    }
    *table = parsed;
    return true;
}

bool SaveMotionFile(const std::filesystem::path& path, const MotionTable& table,
                    std::string* error) {
    // The format has no escape for a double quote: such a field would not read
    // back as written, so the save is refused rather than storing a broken table.
    for (size_t r = 0; r < table.size(); ++r) {
        const MotionRow& row = table[r];
        for (const std::string* f :
             {&row.command, &row.time, &row.loops, &row.notes, &row.action, &row.stars}) {
            if (f->find('"') != std::string::npos) {
                if (error)
                    *error = "Row " + std::to_string(r + 1) +
                             " holds a double quote, which a motion command file cannot store.";
                return false;
            }
        }
    }
    const std::string text = FormatMotionFile(table);
    MotionTable check;
    if (!ParseMotionFile(text, &check, error)) return false;
    return core::WriteFileAtomically(path, text, error);
}

}  // namespace korva::turntable
