// A turn shot in rows: the normal runner shoots row 1 as a run of its own
// count, then turns the table back to its start, does what comes before the
// next row (waits for the operator's "Continue" at its prompt, or sends its
// tilt commands, each answered within the link's bounds) and shoots it, and
// so on; the last row ends the run as a run ends. While a row is shot, the
// main window's "Number of Shots" holds the row's count and the move is the
// row's, so every step of a run goes as it goes for a turn of that count;
// the operator's count comes back when the run ends. Pictures carry their
// row ("Vase_r2_0007.jpg"), each row numbered from the run's first number.

#include "camera/picture_names.h"
#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/frm_rows.h"
#include "ui/sequence/run_helpers.h"
#include "ui/sequence/run_recorder.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// A checked row's count as the shot list holds one ("012" is "12").
std::string shotsText(const turntable::TurnRow& row) {
    return std::to_string(turntable::TurnRowShots(row));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n" + line;
    return out;
}

}  // namespace

std::string Form1::PictureBase() const {
    const std::string base = windows_.form2().Text5.Text();
    if (!rowRun_) return base;
    return camera::RowPictureBase(base, static_cast<int>(rowRun_->row) + 1);
}

bool Form1::prepareRows() {
    endRows();
    recorder_->SetRows({});
    Form2& f2 = windows_.form2();
    // A test shot is one picture, whatever the rows.
    if (!windows_.hasRowsWindow() || f2.Check7.Value() == 1) return true;
    frmRows& window = windows_.rowsWindow();
    if (!window.UseRows()) return true;
    core::Dialogs& dialogs = windows_.dialogs();
    std::vector<std::string> refusals;
    std::vector<turntable::TurnRow> rows = window.Rows(&refusals);
    // Every row's move is made from the run's angle and the row's count.
    for (std::size_t i = 0; refusals.empty() && i < rows.size(); ++i) {
        try {
            (void)turntable::BuildMoveCommand(f2.Combo3.Text(), shotsText(rows[i]),
                                              f2.Combo5.Text(), f2.Check13.Value() == 1);
        } catch (const core::Overflow&) {
            refusals.push_back("Row " + std::to_string(i + 1) + ": no valid turntable step for " +
                               shotsText(rows[i]) + " shots over " + f2.Combo3.Text() + " Deg");
        }
    }
    if (!refusals.empty()) {
        dialogs.Beep();
        dialogs.MsgBox("The rows cannot be shot:" + joined(refusals), core::MsgButtons::OK,
                       core::MsgIcon::Exclamation);
        return false;
    }
    rowRun_ = RowRun{std::move(rows), 0, f2.Combo2.Text(), f2.Text6.Text(), false};
    recorder_->SetRows(rowRun_->rows);
    f2.Combo2.SetText(shotsText(rowRun_->rows.front()));
    return true;
}

bool Form1::startRow() {
    Form2& f2 = windows_.form2();
    const turntable::TurnRow& row = rowRun_->rows[rowRun_->row];
    f2.Combo2.SetText(shotsText(row));
    // The run's start clock stays: the elapsed time is the whole run's.
    const std::string clock = f2.Text20.Text();
    const bool moved = f2.SetupStepper();
    f2.Text20.SetText(clock);
    if (!moved) return false;
    const long exposures = turntable::TurnRowShots(row) * (f2.Check6.Value() == 1 ? 3 : 1);
    Text21.SetText(std::to_string(exposures));
    f2.Text6.SetText(rowRun_->firstNumber);
    f2.Text19.SetText("0");
    f2.ProgressBar2.SetValue(0);
    return true;
}

void Form1::rowLead() {
    Form2& f2 = windows_.form2();
    const std::size_t index = rowRun_->row;
    const turntable::TurnRow& row = rowRun_->rows[index];
    const std::string which = "Row " + std::to_string(index + 1) + " of " +
                              std::to_string(rowRun_->rows.size()) +
                              (row.note.empty() ? "" : ": " + row.note);
    if (row.lead == turntable::RowLead::Prompt) {
        // The run waits here with the window free, so the operator can set
        // the camera, look through live view or take a test shot.
        rowRun_->prompting = true;
        f2.Text2.SetText(row.text);
        windows_.rowsWindow().ShowPrompt(row.text);
        windows_.dialogs().Beep();
        return;
    }
    if (row.lead == turntable::RowLead::Tilt) {
        turntable::Link& link = windows_.link();
        try {
            for (const std::string& command : turntable::TiltCommands(row)) {
                link.Send(command);
                recorder_->Exchanged(command, link.WaitLastStar().text);
            }
        } catch (const turntable::LinkError& e) {
            recorder_->EndOnLinkError(e);
            EndRunAfterFailure();
            return;
        }
    }
    f2.Text2.SetText(which);
    TakePicture();
}

bool Form1::nextRow(bool finishPicture) {
    if (!rowRun_ || rowRun_->row + 1 >= rowRun_->rows.size()) return false;
    Form2& f2 = windows_.form2();
    if (finishPicture) FinishPicture(windows_);
    windows_.dialogs().Beep();
    // Back to where row 1 started: a full turn completed (its rounding made
    // up), a part turn turned back the way it came.
    const long positions = turntable::TurnRowShots(rowRun_->rows[rowRun_->row]);
    const long long move = static_cast<long long>(core::Val(Text20.Text()));
    const long long perTurn = static_cast<long long>(core::Val(Text4[kRows - 1]->Text()));
    const bool fullTurn = core::Val(f2.Combo3.Text()) == 360;
    const long long travelled = move * (fullTurn ? positions : positions - 1);
    const long long back =
        fullTurn ? (move < 0 ? -perTurn : perTurn) *
                           std::max(1LL, (std::llabs(travelled) + perTurn / 2) / perTurn) -
                       travelled
                 : -travelled;
    const int next = static_cast<int>(rowRun_->row) + 2;
    recorder_->TurningBack(next);
    if (const turntable::ControllerResult turned = windows_.controller().Turn(back); !turned) {
        recorder_->EndOnControllerFailure(turned.arrived);
        EndRunAfterFailure();
        return true;
    }
    ++rowRun_->row;
    recorder_->RowStarted(next);
    if (!startRow()) {
        recorder_->End(camera::rec::kStoppedByOperator);
        EndRunAfterFailure();
        return true;
    }
    rowLead();
    return true;
}

void Form1::RowContinue() {
    if (!RowPromptWaiting()) return;
    rowRun_->prompting = false;
    windows_.rowsWindow().ClearPrompt();
    Form2& f2 = windows_.form2();
    const turntable::TurnRow& row = rowRun_->rows[rowRun_->row];
    f2.Text2.SetText("Row " + std::to_string(rowRun_->row + 1) + " of " +
                     std::to_string(rowRun_->rows.size()) +
                     (row.note.empty() ? "" : ": " + row.note));
    f2.RunExclusive([this] { TakePicture(); });
}

void Form1::RowStop() {
    if (!RowPromptWaiting()) return;
    Form2& f2 = windows_.form2();
    const std::size_t row = rowRun_->row;
    rowRun_->prompting = false;
    windows_.rowsWindow().ClearPrompt();
    recorder_->End(camera::rec::kStoppedByOperator);
    endRows();
    f2.Text21.SetText("Done");
    Text21.SetText(std::to_string(core::WholeWithin(core::Val(f2.Combo2.Text()), 0, 999)));
    f2.Text2.SetText("Stopped by the operator before row " + std::to_string(row + 1));
    // The table stands at its start; the board is parked as at a run's end.
    (void)windows_.controller().Park();
}

void Form1::endRows() {
    if (!rowRun_) return;
    if (rowRun_->prompting && windows_.hasRowsWindow()) windows_.rowsWindow().ClearPrompt();
    windows_.form2().Combo2.SetText(rowRun_->operatorShots);
    rowRun_.reset();
}

}  // namespace korva::ui
