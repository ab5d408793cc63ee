#pragma once

// The open-file and colour dialogs with their arguments given as plain values,
// through the program's dialogs seam. Each use makes a fresh instance; an
// instance keeps 16 custom colours for the colour dialog.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"

class QWidget;

namespace korva::ui {

// The dialog's list of file types from a filter text: "|" and ":" both
// separate, alternately a description and its patterns. The list ends at an
// empty description; a description without patterns is left out.
std::vector<core::FileFilter> FileFilters(std::string_view filter);

class cCommonDialog {
  public:
    explicit cCommonDialog(core::Dialogs& dialogs) : dialogs_(dialogs) {}

    // Asks for a file to open. True when the operator chose one: Filename is
    // then its path, FileTitle its name, flags and FilterIndex what the dialog
    // returned, Filter the chosen entry as "description|patterns", and ReadOnly
    // whether the returned flags hold the read-only bit. False when cancelled:
    // Filename, FileTitle and Filter become empty, flags 0 and FilterIndex −1.
    // The caller's flags lose the hook and template bits (0x20, 0x40); the
    // Booleans add their own bits. Owner null means none.
    bool VBGetOpenFileName(std::string& Filename, std::string& FileTitle, bool FileMustExist,
                           bool MultiSelect, bool& ReadOnly, bool HideReadOnly, std::string& Filter,
                           std::int32_t& FilterIndex, const std::string& InitDir,
                           const std::string& DlgTitle, const std::string& DefaultExt,
                           QWidget* Owner, std::int32_t& flags);

    // Asks for a colour, starting at Color and offering the custom colours.
    // True with Color the chosen colour; false with Color −1 when cancelled.
    bool VBChooseColor(std::int32_t& Color, bool AnyColor, bool FullOpen, bool DisableFullOpen,
                       QWidget* Owner, std::int32_t flags);

    // 1 after a dialog that was confirmed, 0 after one that was not.
    std::int32_t APIReturn() const { return apiReturn_; }
    // Error code of the last failed open-file dialog; 0 for a plain cancel,
    // which is all these dialogs report.
    std::int32_t ExtendedError() const { return extendedError_; }

    // Custom colour slot i (0–15); the slots start as the system colours 0–15.
    // Throws std::out_of_range for another i.
    std::int32_t CustomColor(int i);
    void SetCustomColor(int i, std::int32_t color);

  private:
    core::CustomColors& customColors();

    core::Dialogs& dialogs_;
    std::int32_t apiReturn_ = 0;
    std::int32_t extendedError_ = 0;
    std::optional<core::CustomColors> custom_;
};

}  // namespace korva::ui
