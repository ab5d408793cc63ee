#pragma once

// The values an operator can give each kind of control, checked before a
// script sets one, so a bad value is refused with a reason instead of being
// clamped or ignored after the control's reactions have run.

#include <optional>
#include <string>

class QWidget;

namespace korva::app::script {

// The value to hand to the control's SetFieldValue (normalised where the
// control needs it), or nothing with `refusal` saying why `value` does not fit.
std::optional<std::string> SettableValue(QWidget& control, const std::string& value,
                                         std::string* refusal);

}  // namespace korva::app::script
