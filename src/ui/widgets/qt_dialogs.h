#pragma once

#include "core/dialogs.h"

namespace korva {

// Message and input boxes, file and colour dialogs on screen, with the
// program's title.
class QtDialogs final : public Dialogs {
  public:
    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                     const std::string& title) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, InputEcho echo) override;
    void Beep() override;
    std::optional<OpenFileAnswer> GetOpenFileName(const OpenFileRequest& request) override;
    std::optional<std::int32_t> ChooseColor(const ColourRequest& request,
                                            CustomColors& custom) override;
};

}  // namespace korva
