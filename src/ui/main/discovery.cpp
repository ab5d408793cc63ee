// Controller discovery: runs when the port selector changes. Finds the
// controller, brings it to its working state and reads its values back.

#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"
#include "ui/windows.h"

namespace korva::ui {

void Form2::VScroll1_Change() {
    Form1& f1 = windows_.form1();
    LoadModelTable(windows_);
    Text3.SetText("Com Port " + std::to_string(VScroll1.Value() - 1));
    Text1.SetText("Gyra Not Found");
    FindComPort();
    if (Text1.Text() != "Gyra Found") return;

    turntable::ReadBacks readBacks;
    const turntable::ControllerResult discovered =
        windows_.controller().Discover(turntable::CellCommand(f1.Text4[0]->Text()), readBacks);
    // The read-backs that came are shown; the fields of those that did not
    // keep what they had.
    if (readBacks.model) Text41.SetText(*readBacks.model);
    if (readBacks.speed) Text42.SetText(*readBacks.speed);
    if (readBacks.pulses) Text43.SetText(*readBacks.pulses);
    if (!discovered) return;
    if (Text41.Text() == "1200") Combo5.SetList(3, "Gyra-D");
}

void Form2::Reset() {
    const std::optional<std::string> answer = windows_.dialogs().InputBox(
        "This will reset the stepper control board to its program settings. Enter a 4 digit number "
        "(0 to 9) "
        "for reference",
        "Reset");
    // A cancelled box gives an empty answer, which is sent as typed.
    const std::string reference = answer.value_or("");
    turntable::ResetReplies replies;
    // The controller status names a command that went unanswered; the
    // replies are shown as far as the reset came.
    (void)windows_.controller().Reset(reference, replies);
    if (replies.first) Text2.SetText(*replies.first);
    if (replies.stored) Text2.SetText(*replies.stored);
    if (replies.reference) Text41.SetText(*replies.reference);
}

}  // namespace korva::ui
