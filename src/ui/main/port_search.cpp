// The port search: opens the selected port and probes it for a controller.

#include "core/dialogs.h"
#include "turntable/port.h"
#include "ui/main/form2.h"
#include "ui/windows.h"

namespace korva {

void Form2::FindComPort() {
    Link& link = windows_.link();
    // Any failure here ends the search silently: the status line keeps what
    // the caller put there ("Gyra Not Found").
    Link::Quiet quiet(link);
    try {
        if (Option3.Value()) {
            link.ClosePort();
            Option3.SetValue(false);
        }
        link.OpenPort(VScroll1.Value() - 1);
        link.Send("X");
        link.WaitSeconds(0.2);
        ReadBudget budget;
        if (!link.WaitLastStar(budget).answered) {
            link.ClosePort();
            return;
        }
        Text1.SetText("Gyra Found");
        Option3.SetValue(true);
    } catch (const PortOpenError& e) {
        // A port that is there but cannot be used is not passed over in
        // silence: the operator is told the cause and the fix.
        if (e.mendable()) {
            Text1.SetText(e.what());
            windows_.dialogs().MsgBox(e.what(), MsgButtons::OK, MsgIcon::Exclamation);
        }
    } catch (const LinkError&) {
    }
}

}  // namespace korva
