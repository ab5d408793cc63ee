// Controller discovery: runs when the port selector changes. Finds the
// controller, brings it to its working state and reads its values back.

#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"
#include "ui/windows.h"

namespace korva {

void Form2::VScroll1_Change() {
    Form1& f1 = windows_.form1();
    LoadModelTable(windows_);
    Text3.SetText("Com Port " + std::to_string(VScroll1.Value() - 1));
    Text1.SetText("Gyra Not Found");
    FindComPort();
    if (Text1.Text() != "Gyra Found") return;

    Link& link = windows_.link();
    try {
        link.WaitSeconds(0.2);
        link.Send(CellCommand(f1.Text4[0]->Text()));
        link.WaitSeconds(0.2);
        link.WaitLastStar();
        for (const char* command : {"2V", "2W", "1H", "520D"}) {
            link.Send(command);
            link.WaitWholeStar();
        }
        // The three read-backs share one budget of reads; each is read whole,
        // however many reads it comes in.
        ReadBudget budget;
        link.Send("16384?");
        link.WaitSeconds(0.2);
        Text41.SetText(ModelReadBack(link.WaitReadBack(budget).text));
        link.Send("16418?");
        link.WaitSeconds(0.2);
        Text42.SetText(ValueReadBack(link.WaitReadBack(budget).text));
        link.Send("16417?");
        link.WaitSeconds(0.2);
        Text43.SetText(ValueReadBack(link.WaitReadBack(budget).text));
    } catch (const LinkError&) {
        // The status line names the command that failed; discovery stops there.
        return;
    }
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
    Link& link = windows_.link();
    auto lastStar = [&](const std::string& command) {
        link.Send(command);
        link.WaitSeconds(0.2);
        return link.WaitLastStar().text;
    };
    auto readBack = [&](const std::string& command) {
        link.Send(command);
        link.WaitSeconds(0.2);
        return link.WaitReadBack().text;
    };
    try {
        Text2.SetText(lastStar("-1!"));
        lastStar("4096T");
        for (const char* command : {"24V", "2V", "0W", "1H", "0D", "3O", "5K", "3000P", "8000R"}) {
            link.Send(command);
            link.WaitWholeStar();
        }
        Text2.SetText(lastStar(std::string(kStoreEnableNumber) + "e"));
        lastStar(reference + "e");
        Text41.SetText(ReferenceReadBack(readBack("-15?")));
    } catch (const LinkError&) {
        // The status line names the command that went unanswered.
    }
}

}  // namespace korva
