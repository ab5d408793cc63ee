/*
 * Reads and writes presets as text, reads the label catalogue, and looks labels up in it. Both
 * readers split the text into lines, trim them, skip blank lines and comments, and gather a reason
 * for each line they refuse; a result comes back only when that list stays empty. A preset given
 * as words is first turned into file text and sent through the same reader, so one set of rules
 * covers both ways in.
 */
#include "camera/product_presets.h"

#include <algorithm>

#include "camera/file_names.h"
#include "imaging/spin_export.h"
#include "imaging/spin_options.h"

namespace korva::camera {

namespace {

// The lines of a text without their ends (LF or CR LF); a last line without
// an end counts.
std::vector<std::string_view> linesOf(std::string_view text) {
    // The views point into `text`, which must outlive them. Blank lines are kept, so that index
    // plus one is the line number named in a refusal: "a\r\n\nb" gives "a", "" and "b".
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool hasControl(std::string_view s) {
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative and count as
    // below 0x20. A tab is a control character here too, but callers trim the line first, so only
    // a tab inside it is refused.
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool endsWithCam(std::string_view name) {
    // Without this check the subtraction below would wrap around for a shorter name, and substr
    // would throw.
    if (name.size() < 4) return false;
    std::string end(name.substr(name.size() - 4));
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".cam";
}

// Why `value` cannot name a camera parameter file, or empty.
std::string cameraRefusal(std::string_view value) {
    if (!endsWithCam(value)) return "a camera parameter file ends in \".cam\"";
    // front() has a character to read, because the suffix check above has already turned away
    // anything shorter than four.
    if (value.front() == '/') {
        // Only a whole ".." folder is matched: "/data/../x.cam" is refused, while
        // "/data/a..b/x.cam" passes.
        if (value.find("/../") != std::string_view::npos || value.ends_with("/.."))
            return "the path may not hold \"..\"";
        return {};
    }
    if (!PlainFileName(value)) return "a file of the program folder by its name, or a full path";
    return {};
}

// The export's words, each checked by the export's own reader (a key it
// knows, a value of its kind); empty, or the reason one cannot be taken. The
// ranges that depend on the pictures and on each other are the export's to
// check when it runs, as for the script's own export words.
std::string exportRefusal(std::string_view text,
                          std::vector<std::pair<std::string, std::string>>& words) {
    // A throwaway target: the options are applied to it only to have each value checked. What the
    // caller keeps is the words as written.
    imaging::SpinSettings s;
    while (true) {
        text = trimmed(text);
        if (text.empty()) break;
        const std::size_t end = text.find_first_of(" \t");
        const std::string word(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
        // The first "=" divides the word, so a value may hold further ones. A word that starts
        // with "=" has no key and is refused.
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) return "\"" + word + "\" is not KEY=VALUE";
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "base") return "the output's name (base=) is the run's, not the preset's";
        if (!imaging::IsSpinOption(key)) return "the export has no choice \"" + key + "\"";
        // `words` holds what was accepted so far, so a repeated key is caught at its second use.
        // On a refusal the list may be left half filled, and the caller must then drop it.
        if (std::any_of(words.begin(), words.end(), [&](const auto& w) { return w.first == key; }))
            return "\"" + key + "\" is given twice";
        std::string error;
        if (!imaging::ApplySpinOption(s, key, value, &error)) return error;
        words.emplace_back(key, value);
    }
    if (words.empty()) return "no export choices after \"export=\"";
    return {};
}

// One catalogue line's fields; false with the reason when its quotes are broken.
bool csvFields(std::string_view line, std::vector<std::string>& fields, std::string& why) {
    fields.clear();
    std::size_t i = 0;
    // Each round takes one field and stops at the comma or the end of the line. The line `"a
    // ""b""", c` gives the two fields `a "b"` and `c`.
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // A doubled quote stands for one quote inside the field; a single one closes
                    // it. Blanks and commas between the quotes are kept.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += line[i++];
            }
            if (!closed) {
                why = "a quoted field is not closed";
                return false;
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i < line.size() && line[i] != ',') {
                why = "text after a quoted field";
                return false;
            }
        } else {
            // Without a further comma, find returns npos and the minimum makes the field run to
            // the end of the line.
            const std::size_t end = std::min(line.find(',', i), line.size());
            const std::string_view raw = trimmed(line.substr(i, end - i));
            if (raw.find('"') != std::string_view::npos) {
                why = "a quote inside a field that is not quoted";
                return false;
            }
            field = std::string(raw);
            i = end;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) return true;
        // A comma at the very end leads to one more round, which adds an empty field: "Vase," has
        // two fields, the second empty.
        ++i;  // the comma
    }
}

std::string lower(std::string s) {
    // tolower is defined only for EOF and values that fit an unsigned char, hence the parameter
    // type.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::string PresetFileName(const std::string& name) {
    return "Preset-" + name + ".txt";
}

std::string PresetNameRefusal(std::string_view name) {
    if (!PlainFileName(name)) return "may not be empty or hold a folder or \"..\"";
    if (name.front() == '.') return "may not start with \".\"";
    return {};
}

std::optional<Preset> ParsePreset(std::string_view text, std::vector<std::string>* errors) {
    // Filled line by line even after a refusal, so that one pass reports every bad line. The
    // half-filled preset is never returned, and `errors` is left untouched on success.
    Preset p;
    std::vector<std::string> refused;
    const std::vector<std::string_view> lines = linesOf(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = trimmed(lines[n]);
        const auto refuse = [&](const std::string& why) {
            refused.push_back("line " + std::to_string(n + 1) + ": " + why);
        };
        if (line.empty() || line.front() == '#') continue;
        if (hasControl(line)) {
            refuse("holds a control character");
            continue;
        }
        // Split at the first "=" only: "export=size=1500 crop=axis" gives the key "export" and the
        // value "size=1500 crop=axis".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            refuse("\"" + std::string(line) + "\" is not key=value");
            continue;
        }
        const std::string key(trimmed(line.substr(0, eq)));
        const std::string value(trimmed(line.substr(eq + 1)));
        // Looks at accepted values only, so a line after a refused one of the same key is judged
        // on its own. An empty "slot=" does count as given, since the optional then holds an empty
        // text.
        const bool twice = (key == "slot" && p.slot) || (key == "camera" && p.camera) ||
                           (key == "export" && !p.exportWords.empty());
        if (twice) {
            refuse("\"" + key + "\" is given twice");
        } else if (key == "slot") {
            if (!value.empty() && !PlainFileName(value))
                refuse("settings slot \"" + value + "\" may not hold a folder or \"..\"");
            else
                p.slot = value;
        } else if (key == "camera") {
            if (value.empty())
                refuse("no camera parameter file after \"camera=\"");
            else if (std::string why = cameraRefusal(value); !why.empty())
                refuse("camera parameter file \"" + value + "\": " + why);
            else
                p.camera = value;
        } else if (key == "export") {
            std::vector<std::pair<std::string, std::string>> words;
            if (std::string why = exportRefusal(value, words); !why.empty())
                refuse("export: " + why);
            else
                p.exportWords = std::move(words);
        } else {
            refuse("unknown key \"" + key + "\" (keys: slot, camera, export)");
        }
    }
    // Reported only when no line was refused, as a file of bad lines already has its reasons. This
    // message carries no line number, which PresetFromWords relies on.
    if (refused.empty() && !p.slot && !p.camera && p.exportWords.empty())
        refused.push_back("the preset binds nothing: no slot, camera or export line");
    if (!refused.empty()) {
        if (errors) *errors = std::move(refused);
        return std::nullopt;
    }
    return p;
}

std::string FormatPreset(const Preset& preset) {
    std::string out = "# KORVA-IMAGING preset\n";
    // An unset slot writes no line, while a set but empty one writes "slot=", so the two stay
    // distinct when read back.
    if (preset.slot) out += "slot=" + *preset.slot + "\n";
    if (preset.camera) out += "camera=" + *preset.camera + "\n";
    if (!preset.exportWords.empty()) {
        out += "export=";
        for (std::size_t i = 0; i < preset.exportWords.size(); ++i)
            out +=
                (i ? " " : "") + preset.exportWords[i].first + "=" + preset.exportWords[i].second;
        out += "\n";
    }
    return out;
}

std::optional<Preset> PresetFromWords(const std::vector<std::pair<std::string, std::string>>& words,
                                      std::vector<std::string>* errors) {
    // The export words are collected into a single line, since a second export line would be
    // refused. slot=2, size=1500 and quality=85 become "slot=2" and "export=size=1500 quality=85".
    // An unknown key lands among the export words and is refused there.
    std::string lines, exported;
    for (const auto& [key, value] : words) {
        if (key == "slot" || key == "camera")
            lines += key + "=" + value + "\n";
        else
            exported += (exported.empty() ? "" : " ") + key + "=" + value;
    }
    // Read as the file would be, so the words meet the file's own rules
    // (a slot or camera given twice shows as two lines).
    std::vector<std::string> refused;
    std::optional<Preset> p =
        ParsePreset(lines + (exported.empty() ? "" : "export=" + exported + "\n"), &refused);
    if (!p && errors) {
        // Line numbers of a file nobody wrote would mislead: the reasons alone.
        errors->clear();
        for (const std::string& r : refused) {
            const std::size_t colon = r.find(": ");
            errors->push_back(
                r.rfind("line ", 0) == 0 && colon != std::string::npos ? r.substr(colon + 2) : r);
        }
    }
    return p;
}

std::optional<std::vector<CatalogueRow>> ParseCatalogue(std::string_view text,
                                                        std::vector<std::string>* errors) {
    std::vector<CatalogueRow> rows;
    std::vector<std::string> refused;
    const std::vector<std::string_view> lines = linesOf(text);
    bool first = true;
    std::vector<std::string> fields;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = trimmed(lines[n]);
        const auto refuse = [&](const std::string& why) {
            refused.push_back("line " + std::to_string(n + 1) + ": " + why);
        };
        if (line.empty() || line.front() == '#') continue;
        // Only the first line that is neither blank nor a comment can be the header. The flag is
        // cleared before the checks, so a refused first line uses up that chance and a later
        // "prefix,preset" is read as a row.
        const bool header = first;
        first = false;
        if (hasControl(line)) {
            refuse("holds a control character");
            continue;
        }
        std::string why;
        if (!csvFields(line, fields, why)) {
            refuse(why);
            continue;
        }
        if (header && fields.size() == 2 && lower(fields[0]) == "prefix" &&
            lower(fields[1]) == "preset")
            continue;
        if (fields.size() != 2) {
            refuse(std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                   ", not the two of prefix,preset");
            continue;
        }
        // An empty prefix would match every label, since any text starts with the empty one.
        if (fields[0].empty()) {
            refuse("no label prefix");
            continue;
        }
        if (std::string bad = PresetNameRefusal(fields[1]); !bad.empty()) {
            refuse("preset name \"" + fields[1] + "\" " + bad);
            continue;
        }
        // Prefixes are compared exactly, so "Va" and "VA" may stand side by side. Rows refused
        // earlier are not in `rows` and do not count as a first use.
        if (std::any_of(rows.begin(), rows.end(),
                        [&](const CatalogueRow& r) { return r.prefix == fields[0]; })) {
            refuse("prefix \"" + fields[0] + "\" is given twice");
            continue;
        }
        rows.push_back({fields[0], fields[1]});
    }
    if (!refused.empty()) {
        if (errors) *errors = std::move(refused);
        return std::nullopt;
    }
    // A text with no rows at all gives an empty list, not a refusal.
    return rows;
}

const CatalogueRow* FindCatalogueRow(const std::vector<CatalogueRow>& rows,
                                     std::string_view label) {
    // The result points into `rows` and holds only as long as that vector is neither changed nor
    // destroyed.
    const CatalogueRow* best = nullptr;
    // With prefixes "VA" and "VA-1", the label "VA-100" finds "VA-1" and "VA-200" finds "VA". Row
    // order does not matter after ParseCatalogue: two different prefixes of one label cannot be
    // equally long, and repeated ones were refused.
    for (const CatalogueRow& r : rows)
        if (label.starts_with(r.prefix) && (!best || r.prefix.size() > best->prefix.size()))
            best = &r;
    return best;
}

}  // namespace korva::camera
