/*
 * Packs loose arguments into a request, passes it to dialogs_ and unpacks the optional answer into
 * the caller's own variables. A cancel overwrites those variables too, so a caller that wants its
 * old values back must keep copies. The custom colours are built from the palette when first
 * needed and then stay with the instance, whether a dialog or a slot accessor asked for them.
 */
#include "ui/widgets/common_dialog.h"

#include <QApplication>
#include <QPalette>
#include <filesystem>
#include <stdexcept>

namespace korva::ui {

namespace {

// Bits taken out of the caller's flags before the dialog's own are added: 0x60 here and 0x30 for
// colours. The two dialogs number these bits differently, so the masks are not interchangeable.
constexpr std::int32_t kOfnHookAndTemplate = 0x20 | 0x40;
constexpr std::int32_t kCcHookAndTemplate = 0x10 | 0x20;

// The desktop's colours for the system colour indexes 0 to 15 (scroll bar,
// desktop, captions, menu, window, frame, texts, borders, workspace,
// highlight, button face), taken from the toolkit's palette.
std::int32_t SysColor(int index) {
    // The index is not checked here; the one caller counts from 0 to 15, and the table must keep
    // an entry for each.
    static constexpr QPalette::ColorRole kRoles[16] = {
        QPalette::Button,
        QPalette::Dark,
        QPalette::Highlight,
        QPalette::Mid,
        QPalette::Window,
        QPalette::Base,
        QPalette::Shadow,
        QPalette::WindowText,
        QPalette::Text,
        QPalette::HighlightedText,
        QPalette::Button,
        QPalette::Midlight,
        QPalette::Dark,
        QPalette::Highlight,
        QPalette::HighlightedText,
        QPalette::Button,
    };
    const QColor c = QApplication::palette().color(kRoles[index]);
    // Red is in the lowest byte: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Runs before the index is cast to an unsigned type, where −1 would become a huge position. Both
// accessors call it first, so a bad slot does not even create the colours.
void CheckSlot(int i) {
    if (i < 0 || i >= 16) throw std::out_of_range("custom colour slot");
}

}  // namespace

// Splits the whole text first, then pairs the parts: "Images|*.bmp:All|*.*" becomes four parts and
// two filters. Starting with one empty part makes an empty text yield an empty list.
std::vector<core::FileFilter> FileFilters(std::string_view filter) {
    std::vector<std::string> parts(1);
    for (char c : filter) {
        if (c == '|' || c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    std::vector<core::FileFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

bool cCommonDialog::VBGetOpenFileName(std::string& Filename, std::string& FileTitle,
                                      bool FileMustExist, bool MultiSelect, bool& ReadOnly,
                                      bool HideReadOnly, std::string& Filter,
                                      std::int32_t& FilterIndex, const std::string& InitDir,
                                      const std::string& DlgTitle, const std::string& DefaultExt,
                                      QWidget* Owner, std::int32_t& flags) {
    core::OpenFileRequest request;
    // A true Boolean adds its bit, but a false one does not remove a bit the caller already set in
    // flags.
    request.flags = (flags & ~kOfnHookAndTemplate) | (FileMustExist ? core::kOfnFileMustExist : 0) |
                    (MultiSelect ? core::kOfnAllowMultiSelect : 0) |
                    (ReadOnly ? core::kOfnReadOnly : 0) |
                    (HideReadOnly ? core::kOfnHideReadOnly : 0);
    request.filters = FileFilters(Filter);
    request.fileName = Filename;
    request.filterIndex = FilterIndex;
    request.initialDir = InitDir;
    request.title = DlgTitle;
    request.defaultExt = DefaultExt;
    request.owner = Owner;

    const std::optional<core::OpenFileAnswer> answer = dialogs_.GetOpenFileName(request);
    apiReturn_ = answer ? 1 : 0;
    if (!answer) {
        extendedError_ = 0;
        Filename.clear();
        FileTitle.clear();
        Filter.clear();
        flags = 0;
        FilterIndex = -1;
        return false;
    }
    Filename = answer->fileName;
    FileTitle = std::filesystem::path(answer->fileName).filename().string();
    flags = answer->flags;
    FilterIndex = answer->filterIndex;
    // The dialog counts filters from 1, so index 2 picks filters[1]. An index of 0 or one past the
    // list gives an empty Filter instead of a read outside it.
    const auto chosen = static_cast<std::size_t>(FilterIndex - 1);
    Filter = FilterIndex >= 1 && chosen < request.filters.size()
                 ? request.filters[chosen].description + "|" + request.filters[chosen].patterns
                 : std::string();
    ReadOnly = (flags & core::kOfnReadOnly) != 0;
    return true;
}

bool cCommonDialog::VBChooseColor(std::int32_t& Color, bool AnyColor, bool FullOpen,
                                  bool DisableFullOpen, QWidget* Owner, std::int32_t flags) {
    core::ColourRequest request;
    request.color = Color;
    request.owner = Owner;
    // Exactly one of the any-colour and solid-colour bits is added from AnyColor, and the bit for
    // starting at request.color is added on every call.
    request.flags = (flags & ~kCcHookAndTemplate) |
                    (AnyColor ? core::kCcAnyColor : core::kCcSolidColor) | core::kCcRgbInit |
                    (FullOpen ? core::kCcFullOpen : 0) |
                    (DisableFullOpen ? core::kCcPreventFullOpen : 0);
    const std::optional<std::int32_t> chosen = dialogs_.ChooseColor(request, customColors());
    apiReturn_ = chosen ? 1 : 0;
    // −1 cannot be mistaken for a packed colour, as those run from 0 to 16777215.
    Color = chosen.value_or(-1);
    return chosen.has_value();
}

core::CustomColors& cCommonDialog::customColors() {
    // Filled once, all 16 together, so setting one slot first still leaves the other 15 with
    // system colours. A later palette change does not reach an instance already filled.
    if (!custom_) {
        custom_.emplace();
        for (int i = 0; i < 16; ++i) (*custom_)[static_cast<std::size_t>(i)] = SysColor(i);
    }
    return *custom_;
}

std::int32_t cCommonDialog::CustomColor(int i) {
    CheckSlot(i);
    return customColors()[static_cast<std::size_t>(i)];
}

void cCommonDialog::SetCustomColor(int i, std::int32_t color) {
    CheckSlot(i);
    customColors()[static_cast<std::size_t>(i)] = color;
}

}  // namespace korva::ui
