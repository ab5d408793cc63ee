// The port search: opens the selected port and probes it for a controller.

#include "core/dialogs.h"
#include "turntable/port.h"
#include "ui/main/form2.h"
#include "ui/windows.h"

namespace korva::ui {

void Form2::FindComPort() {
    // A port left open by an earlier search is closed before the next is tried.
    if (Option3.Value()) {
        windows_.link().ClosePort();
        Option3.SetValue(false);
    }
    const turntable::ProbeResult probe = windows_.controller().Probe(VScroll1.Value() - 1);
    if (probe.found) {
        Text1.SetText("Gyra Found");
        Option3.SetValue(true);
    } else if (!probe.refusal.empty()) {
        Text1.SetText(probe.refusal);
        windows_.dialogs().MsgBox(probe.refusal, core::MsgButtons::OK, core::MsgIcon::Exclamation);
    }
}

}  // namespace korva::ui
