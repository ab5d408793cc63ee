// Builds the move command of a run from angle, shot count, model and direction.

#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

bool Form2::SetupStepper() {
    turntable::MoveCommand move;
    try {
        move = turntable::BuildMoveCommand(Combo3.Text(), Combo2.Text(), Combo5.Text(),
                                           Check13.Value() == 1);
    } catch (const core::Overflow&) {
        // No shot count and angle make a step count of 0 or beyond what the
        // controller takes; say so instead of sending a nonsense move.
        Text2.SetText(Filled(tr("No valid turntable step for %1 shots over %2 Deg"), Combo2.Text(),
                             Combo3.Text()));
        return false;
    }
    if (move.angleText != Combo3.Text()) Combo3.SetText(move.angleText);
    Form1& f1 = windows_.form1();
    f1.Text4[Form1::kRows - 1]->SetText(move.pulsesText);
    f1.Text20.SetText(move.command);
    Text20.SetText(core::NumberText(windows_.clock().secondsOfDay()));
    return true;
}

}  // namespace korva::ui
