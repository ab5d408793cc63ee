#include "turntable/motion_file.h"

#include <vector>

#include "core/atomic_file.h"

namespace korva {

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
}  // namespace

std::vector<std::string> SplitMotionFields(std::string_view t) {
    std::vector<std::string> fields;
    size_t i = 0;
    bool afterComma = false;
    while (i < t.size()) {
        while (i < t.size() && isBlank(t[i])) ++i;
        if (i >= t.size()) {
            if (afterComma) fields.emplace_back();
            break;
        }
        if (isLineEnd(t[i])) {
            // A line end straight after a comma closes an empty field; on its own
            // it is a blank line.
            if (afterComma) fields.emplace_back();
            afterComma = false;
            skipLineEnd(t, i);
            continue;
        }
        std::string field;
        if (t[i] == '"') {
            const size_t close = t.find('"', i + 1);
            const size_t end = close == std::string_view::npos ? t.size() : close;
            field.assign(t.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? t.size() : close + 1;
            // Anything between the closing quote and the separator is dropped.
            while (i < t.size() && t[i] != ',' && !isLineEnd(t[i])) ++i;
        } else {
            const size_t start = i;
            while (i < t.size() && t[i] != ',' && !isLineEnd(t[i])) ++i;
            size_t end = i;
            while (end > start && isBlank(t[end - 1])) --end;
            field.assign(t.substr(start, end - start));
        }
        fields.push_back(std::move(field));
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
    return fields;
}

bool ParseMotionFile(std::string_view text, MotionTable* table, std::string* error) {
    const std::vector<std::string> f = SplitMotionFields(text);
    if (f.size() < static_cast<size_t>(kMotionFields)) {
        if (error)
            *error = "The file ends after " + std::to_string(f.size()) + " of its " +
                     std::to_string(kMotionFields) + " fields.";
        return false;
    }
    for (int r = 0; r < kMotionRows; ++r) {
        const std::string* row = &f[static_cast<size_t>(r * kFieldsPerRow)];
        (*table)[static_cast<size_t>(r)] =
            MotionRow{row[0], row[1], row[2], row[3], row[4], row[5]};
    }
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
    if (!ReadWholeFile(path, &text, error)) return false;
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
    return WriteFileAtomically(path, FormatMotionFile(table), error);
}

}  // namespace korva
