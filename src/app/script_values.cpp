/*
 * Decides whether a script's text fits a control, and in which form it is handed on. SettableValue
 * tries the control's type in a chain of casts, and the first branch that matches settles the
 * answer; any other ui::Field takes the text as it is. Refusals are worded to follow the field's
 * name, which Runner::set puts before them.
 */
#include "app/script_values.h"

#include <QAbstractSlider>
#include <QImageReader>
#include <QProgressBar>
#include <charconv>
#include <filesystem>

#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"
#include "ui/widgets/picture_box.h"

namespace korva::app::script {

namespace {

// The whole text must be the number: "12px" stops at the p, "+5" and " 5" do not start one, and a
// number too large for int sets ec. All give nothing.
std::optional<int> wholeNumber(const std::string& s) {
    int v = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

std::optional<std::string> inRange(const std::string& value, int min, int max,
                                   std::string* refusal) {
    const std::optional<int> v = wholeNumber(value);
    // The text passes as typed, not rewritten from the number: with 0 to 100, "007" stays "007"
    // and "101" is refused.
    if (v && *v >= min && *v <= max) return value;
    *refusal = "takes a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SettableValue(QWidget& control, const std::string& value,
                                         std::string* refusal) {
    const auto refuse = [&](std::string why) -> std::optional<std::string> {
        *refusal = std::move(why);
        return std::nullopt;
    };
    if (dynamic_cast<ui::CheckField*>(&control)) {
        if (value == "0" || value == "1") return value;
        return refuse("is a check box: 0 or 1");
    }
    if (dynamic_cast<ui::OptionField*>(&control)) {
        // The one branch that changes the text: "TRUE" is handed on as "True".
        if (lower(value) == "true") return std::string("True");
        if (lower(value) == "false") return std::string("False");
        return refuse("is an option button: True or False");
    }
    if (auto* s = dynamic_cast<QAbstractSlider*>(&control))
        return inRange(value, s->minimum(), s->maximum(), refusal);
    if (auto* p = dynamic_cast<QProgressBar*>(&control))
        return inRange(value, p->minimum(), p->maximum(), refusal);
    if (auto* list = dynamic_cast<ui::ListField*>(&control)) {
        if (list->isEditable() || list->findText(QString::fromStdString(value)) >= 0) return value;
        return refuse("is a fixed list without the item \"" + value + "\"");
    }
    if (dynamic_cast<ui::DirListField*>(&control) || dynamic_cast<ui::DriveListField*>(&control)) {
        // With ec, a path that cannot be examined is refused like a missing folder instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_directory(value, ec)) return value;
        return refuse("is a folder list and \"" + value + "\" is not a folder");
    }
    if (auto* files = dynamic_cast<ui::FileListField*>(&control)) {
        for (int i = 0; i < files->ListCount(); ++i)
            if (files->List(i) == value) return value;
        return refuse("does not list a file \"" + value + "\"");
    }
    if (dynamic_cast<ui::PictureBox*>(&control)) {
        // canRead() is a quick test of the format; the picture is not decoded here.
        if (QImageReader(QString::fromStdString(value)).canRead()) return value;
        return refuse("cannot load \"" + value + "\" as a picture");
    }
    // Runner::set casts an accepted control to ui::Field&, which throws std::bad_cast for a
    // control that is not one.
    if (!dynamic_cast<ui::Field*>(&control)) return refuse("holds no value");
    return value;
}

}  // namespace korva::app::script
