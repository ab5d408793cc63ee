/*
 * Turns the text of an operator script into a list of checked steps, and a step back into text.
 * ParseScript cuts the text into lines, SplitWords cuts a line into words, findAction looks the
 * first word up in kActions, and parseArguments checks the rest and fills a Step. The first error
 * ends the parse, so a caller gets either the whole list or nothing. No action is carried out
 * here; a step only records what to do. StepText writes the words in the order parseArguments
 * reads them, so the two must change together.
 */
#include "app/script.h"

#include <array>
#include <charconv>
#include <cmath>

#include "camera/product_presets.h"
#include "core/atomic_file.h"
#include "imaging/spin_options.h"
#include "imaging/spin_profile.h"

namespace korva::app::script {

namespace {

// ParseScript cuts only at '\n', so the '\r' of a CRLF line end is still on the line; counting it
// as a blank drops it like a trailing space.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A window or control name: a letter, then letters and digits.
bool isIdentifier(std::string_view s) {
    // The first character is tested alone because a digit is allowed later but not there: "Form2"
    // passes, "2Form" does not. An empty name fails before s[0] is read.
    if (s.empty() || !isLetter(s[0])) return false;
    for (char c : s)
        if (!isLetter(c) && !isDigit(c)) return false;
    return true;
}

struct ActionInfo {
    Action action;
    const char* name;
    const char* usage;  // what follows the action word
};

// The size is fixed, so a new action needs both a row and a larger size. Too many rows do not
// compile; too few leave a row with a null name, which findAction would then compare against.
constexpr std::array<ActionInfo, 19> kActions = {{
    {Action::Set, "set", "FIELD VALUE"},
    {Action::Click, "click", "FIELD"},
    {Action::Press, "press", "FIELD left|right"},
    {Action::Release, "release", "FIELD left|right"},
    {Action::Select, "select", "FIELD NAME"},
    {Action::Answer, "answer", "Yes|No|OK|Cancel"},
    {Action::Input, "input", "TEXT"},
    {Action::Wait, "wait", "FIELD VALUE SECONDS"},
    {Action::Expect, "expect", "FIELD VALUE"},
    {Action::Print, "print", "FIELD"},
    {Action::Screenshot, "screenshot", "WINDOW FILE.png"},
    {Action::Sleep, "sleep", "SECONDS"},
    {Action::Close, "close", "WINDOW"},
    {Action::Drag, "drag", "WINDOW X1 Y1 X2 Y2"},
    {Action::Move, "move", "WINDOW X Y"},
    {Action::Export, "export", "FOLDER [KEY=VALUE...]"},
    {Action::ShowRun, "show-run", "FILE"},
    {Action::Preset, "preset", "NAME [slot=SLOT] [camera=FILE] [KEY=VALUE...]"},
    {Action::CheckProfile, "check-profile", "NAME FOLDER"},
}};

const ActionInfo* findAction(std::string_view word) {
    for (const ActionInfo& a : kActions)
        if (word == a.name) return &a;
    return nullptr;
}

const ActionInfo& infoOf(Action action) {
    for (const ActionInfo& a : kActions)
        if (a.action == action) return a;
    return kActions[0];
}

std::string actionList() {
    std::string s;
    for (const ActionInfo& a : kActions) s += (s.empty() ? "" : ", ") + std::string(a.name);
    return s;
}

// The whole word must be a number from 0 to kMaxSeconds: "0.5" passes, "5s" stops at the "s" and
// fails ptr != end, and "-1" and "90000" are out of range.
std::optional<double> parseSeconds(const std::string& word) {
    double v = 0;
    const char* end = word.data() + word.size();
    // from_chars ignores the locale: a script reads the same everywhere.
    const auto [ptr, ec] = std::from_chars(word.data(), end, v);
    // from_chars also reads "inf" and "nan". NaN compares false with both limits, so without
    // isfinite it would get through.
    if (ec != std::errc() || ptr != end || !std::isfinite(v) || v < 0 || v > kMaxSeconds)
        return std::nullopt;
    return v;
}

// A window position in twips: a whole number from 0 to kMaxTwips.
constexpr int kMaxTwips = 100000;
std::optional<int> parseTwips(const std::string& word) {
    int v = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, v);
    // A number too big for an int leaves v at 0, so ec has to be checked: the range test alone
    // would let it pass as position 0.
    if (ec != std::errc() || ptr != end || v < 0 || v > kMaxTwips) return std::nullopt;
    return v;
}

bool endsWithPng(const std::string& file) {
    if (file.size() <= 4) return false;
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".png";
}

// Parses the words after the action word into `step`; false with `error` set.
bool parseArguments(const ActionInfo& info, const std::vector<std::string>& args, Step& step,
                    std::string* error) {
    // Like field and seconds below, this sets error and returns false, so a case can return the
    // result directly. They write through error without testing it, so it must not be null;
    // ParseScript passes a string of its own.
    const auto usage = [&] {
        *error = std::string("usage: ") + info.name + " " + info.usage;
        return false;
    };
    const auto field = [&](const std::string& word) {
        const std::optional<FieldRef> ref = ParseFieldRef(word);
        if (!ref) {
            *error = "\"" + word + "\" is not a field name (WINDOW.CONTROL, e.g. Form2.Text6)";
            return false;
        }
        step.field = *ref;
        return true;
    };
    const auto seconds = [&](const std::string& word) {
        const std::optional<double> s = parseSeconds(word);
        if (!s) {
            *error = "\"" + word + "\" is not a number of seconds (0 to " +
                     std::to_string(static_cast<int>(kMaxSeconds)) + ", decimal point)";
            return false;
        }
        step.seconds = *s;
        return true;
    };

    // Each case checks the number of words before it indexes args. A step left half filled when a
    // case fails is dropped by ParseScript.
    switch (info.action) {
        case Action::Click:
        case Action::Print:
            if (args.size() != 1) return usage();
            return field(args[0]);
        case Action::Set:
        case Action::Select:
        case Action::Expect:
            if (args.size() != 2) return usage();
            step.value = args[1];
            return field(args[0]);
        case Action::Press:
        case Action::Release:
            if (args.size() != 2) return usage();
            if (args[1] == "left") {
                step.button = MouseButton::Left;
            } else if (args[1] == "right") {
                step.button = MouseButton::Right;
            } else {
                *error = "mouse button \"" + args[1] + "\" is neither left nor right";
                return false;
            }
            return field(args[0]);
        case Action::Answer:
            if (args.size() != 1) return usage();
            for (Reply r : {Reply::Yes, Reply::No, Reply::OK, Reply::Cancel}) {
                if (args[0] == ReplyName(r)) {
                    step.reply = r;
                    return true;
                }
            }
            *error = "answer \"" + args[0] + "\" is none of Yes, No, OK, Cancel";
            return false;
        case Action::Input:
            if (args.size() != 1) return usage();
            step.value = args[0];
            return true;
        case Action::Wait:
            if (args.size() != 3) return usage();
            step.value = args[1];
            // The seconds are checked only if the field is good, so the message names the first
            // bad word.
            return field(args[0]) && seconds(args[2]);
        case Action::Screenshot:
            if (args.size() != 2) return usage();
            if (!isIdentifier(args[0])) {
                *error = "\"" + args[0] + "\" is not a window name";
                return false;
            }
            if (!endsWithPng(args[1])) {
                *error = "screenshot file \"" + args[1] + "\" does not end in .png";
                return false;
            }
            step.window = args[0];
            step.value = args[1];
            return true;
        case Action::Sleep:
            if (args.size() != 1) return usage();
            return seconds(args[0]);
        case Action::ShowRun:
            if (args.size() != 1 || args[0].empty()) return usage();
            // No window is involved: the member carries the record file, and StepText reads it
            // back from there.
            step.window = args[0];
            return true;
        case Action::CheckProfile:
            if (args.size() != 2 || args[1].empty()) return usage();
            // An unknown profile is refused while parsing, before any step can run. After that,
            // window carries the profile name and value the folder.
            if (!imaging::FindSpinProfile(args[0])) {
                *error = "there is no profile \"" + args[0] + "\"";
                return false;
            }
            step.window = args[0];
            step.value = args[1];
            return true;
        case Action::Close:
            if (args.size() != 1) return usage();
            if (!isIdentifier(args[0])) {
                *error = "\"" + args[0] + "\" is not a window name";
                return false;
            }
            step.window = args[0];
            return true;
        case Action::Drag: {
            if (args.size() != 5) return usage();
            if (!isIdentifier(args[0])) {
                *error = "\"" + args[0] + "\" is not a window name";
                return false;
            }
            step.window = args[0];
            // The pointers follow the order of the words, so args[1] to args[4] land in x1, y1, x2
            // and y2: "drag Form1 150 300 450 600" sets x2 to 450.
            int* const at[] = {&step.x1, &step.y1, &step.x2, &step.y2};
            for (int i = 0; i < 4; ++i) {
                const std::optional<int> v = parseTwips(args[i + 1]);
                if (!v) {
                    *error = "\"" + args[i + 1] + "\" is not a window position (0 to " +
                             std::to_string(kMaxTwips) + " twips)";
                    return false;
                }
                *at[i] = *v;
            }
            return true;
        }
        case Action::Move: {
            if (args.size() != 3) return usage();
            if (!isIdentifier(args[0])) {
                *error = "\"" + args[0] + "\" is not a window name";
                return false;
            }
            int* at[] = {&step.x, &step.y};
            for (int i = 0; i < 2; ++i) {
                const std::string& t = args[1 + i];
                // Six digits give at most 999999, which fits an int, so std::stoi below cannot
                // throw; the digit test also rules out a sign.
                const bool digits = !t.empty() && t.size() <= 6 &&
                                    t.find_first_not_of("0123456789") == std::string::npos;
                if (!digits) {
                    *error = "move position \"" + t + "\" is not a whole number of twips";
                    return false;
                }
                *at[i] = std::stoi(t);
            }
            step.window = args[0];
            return true;
        }
        case Action::Export: {
            // A folder holding "=" is refused so that a forgotten folder is noticed: in "export
            // size=2000" the option would otherwise be taken for the folder.
            if (args.empty() || args[0].empty() || args[0].find('=') != std::string::npos)
                return usage();
            step.value = args[0];
            // The words are checked now, so a wrong one stops the script before it starts.
            imaging::SpinSettings probe;
            for (std::size_t i = 1; i < args.size(); ++i) {
                const std::size_t eq = args[i].find('=');
                if (eq == std::string::npos) {
                    *error = "\"" + args[i] + "\" is not KEY=VALUE";
                    return false;
                }
                const std::string key = args[i].substr(0, eq), value = args[i].substr(eq + 1);
                // probe takes the words in turn and is then dropped; the step keeps the pairs as
                // text, in script order and with repeated keys.
                if (!imaging::ApplySpinOption(probe, key, value, error)) return false;
                step.options.emplace_back(key, value);
            }
            return true;
        }
        case Action::Preset: {
            if (args.empty() || args[0].find('=') != std::string::npos) return usage();
            if (const std::string why = camera::PresetNameRefusal(args[0]); !why.empty()) {
                *error = "preset name \"" + args[0] + "\" " + why;
                return false;
            }
            step.value = args[0];
            for (std::size_t i = 1; i < args.size(); ++i) {
                const std::size_t eq = args[i].find('=');
                // An empty key is refused here, so "=5" fails; the pairs themselves are judged
                // together once they are all collected.
                if (eq == std::string::npos || eq == 0) {
                    *error = "\"" + args[i] + "\" is not KEY=VALUE";
                    return false;
                }
                step.options.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
            }
            // Checked now as the preset file will be read.
            std::vector<std::string> refused;
            if (!camera::PresetFromWords(step.options, &refused)) {
                *error = "preset " + args[0] + ": " + refused.front();
                return false;
            }
            return true;
        }
    }
    // Each case above returns, so only an Action value without a case gets here. A new action
    // added to kActions but not to the switch would be refused with its usage text.
    return usage();
}

}  // namespace

const char* ActionName(Action action) {
    return infoOf(action).name;
}

const char* ReplyName(Reply reply) {
    switch (reply) {
        case Reply::Yes:
            return "Yes";
        case Reply::No:
            return "No";
        case Reply::OK:
            return "OK";
        case Reply::Cancel:
            return "Cancel";
    }
    return "?";
}

std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string* error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        // A "#" counts only where a word would begin, so a#b stays one word. A blank or
        // comment-only line leaves words empty, which is not an error.
        if (i == line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                *error = "no closing quote";
                return std::nullopt;
            }
            // Without this test, "a"b would silently become the two words a and b.
            if (i < line.size() && !isBlank(line[i])) {
                *error = "a blank must follow a closing quote";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && !isBlank(line[i])) word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Cuts at the first dot, so a second one falls into the control and fails isIdentifier. For
// "Form1.Text4(3)" the window is "Form1", the control "Text4(3)" and base "Text4"; base serves
// only the name check, and the returned control keeps its row.
std::optional<FieldRef> ParseFieldRef(std::string_view text) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view window = text.substr(0, dot);
    std::string_view control = text.substr(dot + 1);
    if (!isIdentifier(window)) return std::nullopt;
    std::string_view base = control;
    if (const size_t open = control.find('('); open != std::string_view::npos) {
        // A member of a control array: "Text4(3)".
        const std::string_view row = control.substr(open + 1);
        // row is what follows the "(": "3)" passes, while ")" alone is too short, so empty
        // parentheses are refused, as is text after the ")".
        if (row.size() < 2 || row.back() != ')') return std::nullopt;
        for (char c : row.substr(0, row.size() - 1))
            if (!isDigit(c)) return std::nullopt;
        base = control.substr(0, open);
    }
    if (!isIdentifier(base)) return std::nullopt;
    return FieldRef{std::string(window), std::string(control)};
}

std::optional<std::vector<Step>> ParseScript(std::string_view text, ParseError* error) {
    std::vector<Step> steps;
    int lineNumber = 0;
    size_t start = 0;
    // On the last line start becomes size() + 1, which ends the loop. Text ending in a line break
    // gives one more empty line, which is skipped; empty text gives an empty list, not an error.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const auto fail = [&](std::string message) {
            if (error) *error = {lineNumber, std::move(message)};
            return std::nullopt;
        };

        std::string message;
        const std::optional<std::vector<std::string>> words = SplitWords(line, &message);
        if (!words) return fail(message);
        if (words->empty()) continue;
        const ActionInfo* info = findAction(words->front());
        if (!info)
            return fail("unknown action \"" + words->front() + "\" (actions: " + actionList() +
                        ")");
        Step step;
        step.line = lineNumber;
        step.action = info->action;
        const std::vector<std::string> args(words->begin() + 1, words->end());
        if (!parseArguments(*info, args, step, &message)) return fail(message);
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string ParseError::Text() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

std::optional<std::vector<Step>> LoadScript(const std::string& path, ParseError* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = {0, "cannot read script \"" + path + "\": " + why};
        return std::nullopt;
    };
    // Read as the program's other text files are: a FIFO or a device such as
    // /dev/zero is refused at once, not waited on or read without end.
    std::string text, why;
    if (!core::ReadWholeFile(path, &text, &why)) {
        // The reader names the file itself; the message names it once.
        const std::string named = path + ": ";
        // With path "a.txt" and a reason such as "cannot open a.txt: no access", everything
        // through "a.txt: " is cut and "no access" is left.
        const std::size_t at = why.find(named);
        return fail(at == std::string::npos ? why : why.substr(at + named.size()));
    }
    return ParseScript(text, error);
}

std::string QuoteWord(std::string_view word) {
    // SplitWords gives a quote or "#" a meaning only at the start of a word and reads backslashes
    // outside quotes literally, so a"b and a\b can stay unquoted. An empty word needs quotes, or
    // it would vanish from the line.
    bool plain = !word.empty() && word[0] != '"' && word[0] != '#';
    for (char c : word) plain = plain && !isBlank(c) && c != '\n';
    if (plain) return std::string(word);
    std::string out = "\"";
    for (char c : word) {
        // These are the two characters SplitWords unescapes: say "hi" becomes "say \"hi\"".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string SecondsText(double seconds) {
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale, so parseSeconds gets the same value again.
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

std::string StepText(const Step& s) {
    std::string out = ActionName(s.action);
    const auto add = [&](const std::string& word) { out += " " + QuoteWord(word); };
    switch (s.action) {
        case Action::Click:
        case Action::Print:
            add(s.field.Text());
            break;
        case Action::Set:
        case Action::Select:
        case Action::Expect:
            add(s.field.Text());
            add(s.value);
            break;
        case Action::Press:
        case Action::Release:
            add(s.field.Text());
            add(s.button == MouseButton::Left ? "left" : "right");
            break;
        case Action::Answer:
            add(ReplyName(s.reply));
            break;
        case Action::Input:
            add(s.value);
            break;
        case Action::Wait:
            add(s.field.Text());
            add(s.value);
            add(SecondsText(s.seconds));
            break;
        case Action::Screenshot:
            add(s.window);
            add(s.value);
            break;
        case Action::Sleep:
            add(SecondsText(s.seconds));
            break;
        case Action::Close:
        case Action::ShowRun:
            add(s.window);
            break;
        case Action::Drag:
            add(s.window);
            for (int v : {s.x1, s.y1, s.x2, s.y2}) add(std::to_string(v));
            break;
        case Action::Move:
            add(s.window);
            add(std::to_string(s.x));
            add(std::to_string(s.y));
            break;
        case Action::Export:
        case Action::Preset:
            add(s.value);
            // Key and value are quoted as one word, because SplitWords sees an opening quote only
            // at the start of a word: "note=a b" is read back whole, while note="a b" would fall
            // into two words.
            for (const auto& [key, value] : s.options) add(key + "=" + value);
            break;
        case Action::CheckProfile:
            add(s.window);
            add(s.value);
            break;
    }
    return out;
}

}  // namespace korva::app::script
