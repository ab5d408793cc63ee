/*
 * Implements the core's dialog interface with Qt, so code that works through core::Dialogs can
 * question the user without depending on widgets.
 */
#pragma once

#include "core/dialogs.h"

namespace korva::ui {

// Message and input boxes, file and colour dialogs on screen, with the
// program's title.
class QtDialogs final : public core::Dialogs {
  public:
    core::MsgResult MsgBox(const std::string& text, core::MsgButtons buttons, core::MsgIcon icon,
                           const std::string& title) override;
    // Nothing when cancelled; an accepted empty entry is an empty string.
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText,
                                        core::InputEcho echo) override;
    void Beep() override;
    std::optional<core::OpenFileAnswer> GetOpenFileName(
        const core::OpenFileRequest& request) override;
    // `custom` is updated even when the dialog is cancelled and nothing is returned.
    std::optional<std::int32_t> ChooseColor(const core::ColourRequest& request,
                                            core::CustomColors& custom) override;
};

}  // namespace korva::ui
