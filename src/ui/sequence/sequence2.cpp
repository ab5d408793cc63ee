// The wire-release runner: the table itself turns the table, waits and fires
// the camera through the controller's outputs, one "Loop Back" block per
// position. It pumps the event queue once per row so "Stop" can be clicked.

#include <QApplication>

#include "camera/file_names.h"
#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/frm_rows.h"
#include "ui/sequence/model_table.h"
#include "ui/sequence/run_helpers.h"
#include "ui/sequence/run_recorder.h"
#include "ui/sequence/table_rows.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

void Form1::Sequence2(int first, int last) {
    Form2& f2 = windows_.form2();
    core::Dialogs& dialogs = windows_.dialogs();
    core::Clock& clock = windows_.clock();
    turntable::Link& link = windows_.link();
    double mark = clock.monotonic();  // run start, then the last "Beep"

    auto finish = [&] {
        // A run the operator stopped leaves the board parked.
        if (f2.Check10.Value() == 1) (void)windows_.controller().Park();
        dialogs.Beep();
    };

    recorder_->ForgetResume();
    // This runner shoots one turn: a run waiting at a row's prompt ends.
    RowStop();
    recorder_->SetRows({});
    std::string refusal = RunListsRefusal(f2.Combo2, f2.Combo3);
    // The delays of the "Delay1" and "Delay2" rows; "Manual" makes both wait
    // for the operator instead.
    if (refusal.empty())
        refusal = core::DelayRefusal("Shoot Delay", f2.Combo1.Text(), kLongestDelaySeconds, true);
    if (refusal.empty() && f2.Combo1.Text() != "Manual")
        refusal =
            core::DelayRefusal("Turntable Delay", f2.Combo7.Text(), kLongestDelaySeconds, false);
    // Rows follow the camera's own releases, row after row; the cable's
    // table has no row of its own.
    if (refusal.empty() && f2.Check7.Value() != 1 && windows_.hasRowsWindow() &&
        windows_.rowsWindow().UseRows())
        refusal =
            "Rows are shot with the camera's own release: uncheck \"Wire Release\" or "
            "\"Shoot in Rows\"";
    // The camera side stores this run's pictures under the file name too.
    const bool namesFiles = f2.Check7.Value() != 1 && f2.Check3.Value() == 1;
    if (const std::string why = namesFiles ? camera::PictureBaseRefusal(f2.Text5.Text()) : "";
        refusal.empty() && !why.empty())
        refusal = Filled(tr("File Name \"%1\" %2"), f2.Text5.Text(), why) + "\nFile Name? (Seq)";
    if (!refusal.empty()) {
        dialogs.Beep();
        dialogs.MsgBox(refusal);
        finish();
        return;
    }
    // A run of the same name that did not end may be taken up at its first unfinished frame.
    const bool offer = namesFiles && Text15.Text() <= "0" && f2.Text21.Text() == "Start";
    if (offer && recorder_->OfferResume() == ResumeChoice::Cancel) {
        f2.Text21.SetText("Done");
        return;
    }
    if (!LoadModelTable(windows_)) return;
    const long shots = core::WholeWithin(core::Val(core::Mid(f2.Combo2.Text(), 1, 3)), 1, 999);
    Text21.SetText(std::to_string(shots * (f2.Check6.Value() == 1 ? 3 : 1)));
    try {
        link.ReadInput();
        link.InputCount();
    } catch (const turntable::LinkError&) {
        return;
    }
    for (TextField* counter : {&Text11, &Text12, &Text14, &Text16}) counter->SetText("0");
    mark = clock.monotonic();
    f2.Text2.SetText("1");
    for (int r = 0; r < kRows; ++r) {
        Text5[r]->SetText("");
        Text8[r]->SetText("0");
    }
    if (!f2.SetupStepper()) return;
    // "Shoot / Go" runs the remaining positions of the run already recorded.
    // A resumed run makes the positions from its frame on.
    int resumedAt = 0;
    if (Text15.Text() > "0") {
        recorder_->Continue();
    } else if (!recorder_->Begin("wire release")) {
        // A resumed run whose table could not be turned to its frame.
        finish();
        return;
    } else {
        resumedAt = recorder_->ResumedPosition();
    }
    if (resumedAt > 0) f2.Text2.SetText(std::to_string(resumedAt));

    const bool test = f2.Check7.Value() == 1;
    const bool manual = f2.Combo1.Text() == "Manual";
    // Every delay listens for the stop request, so a long one can be left.
    const auto stopRequested = [&f2] {
        QApplication::processEvents();
        return f2.Check10.Value() == 1;
    };
    auto timed = [&](int r, double seconds) {
        Text6[r]->SetText(core::NumberText(seconds));
        return TimedWait(clock, seconds, Text7[r], stopRequested);
    };

    // The whole run is the table's: every row is sent, each answered by a
    // whole "*", its delays in tenths of a second, one "Loop Back" block a
    // position, which "Shoot / Go" and a resume shorten.
    RowPolicy policy;
    policy.wholeStar = true;
    policy.showInputAfterReply = false;
    policy.beepOnRefusal = false;
    policy.delayDivisor = 10.0;
    policy.loopCount = Text15.Text() > "0" ? core::WholeWithin(core::Val(Text15.Text()), 0, 999)
                       : resumedAt > 0     ? shots - resumedAt + 1
                                           : shots;
    // A stop request is heard at the next position.
    policy.beforeRow = [&](int, const std::string& action) -> std::optional<RowsEnd> {
        if (f2.Check10.Value() != 1 || action != "Loop Back") return std::nullopt;
        recorder_->Halt();
        dialogs.MsgBox("Stop for animation");
        finish();
        return RowsEnd::Ended;
    };
    // A test shot fires once, before the table first turns.
    policy.atRow = [&](int r, const std::string&) -> std::optional<RowsEnd> {
        if (test && Text9[r]->Text() == "Rotate") return RowsEnd::Done;
        return std::nullopt;
    };
    policy.moveSent = [this](const std::string& command) { recorder_->MoveSent(command); };
    policy.moveAnswered = [this](const std::string& reply) { recorder_->MoveAnswered(reply); };
    // "Delay1" is the shoot delay, "Delay2" the second delay list's.
    policy.afterExchange = [&](int r, const std::string& action) {
        return action != "Delay1" || manual || timed(r, core::DelaySeconds(f2.Combo1.Text()));
    };
    policy.otherAction = [&](int r, const std::string& action) {
        if (action != "Delay2") return true;
        if (!manual) return timed(r, core::DelaySeconds(f2.Combo7.Text()));
        dialogs.MsgBox("Press to continue");
        return true;
    };
    // Each jump back is the next position; a position listed after the shot
    // count skips the block's first row.
    policy.looped = [&f2](int next) {
        AddOne(f2.Text2);
        if (core::Mid(f2.Combo2.Text(), 4, 100).find(f2.Text2.Text()) != std::string::npos)
            next += 2;
        return next;
    };
    policy.rowDone = [&] {
        f2.Text18.SetText(std::to_string(static_cast<long long>(clock.monotonic() - mark)) +
                          " Sec");
        f2.repaint();
        QApplication::processEvents();
    };
    const RowsOutcome rows = RunTableRows(windows_, *this, first, last, policy, mark);
    switch (rows.end) {
        case RowsEnd::Ended:
        case RowsEnd::Shoot:
            return;
        case RowsEnd::Stopped:
            recorder_->Halt();
            f2.Text2.SetText(StoppedInDelayText(rows.row));
            finish();
            return;
        case RowsEnd::Refused:
        case RowsEnd::BadLoop:
            finish();
            return;
        case RowsEnd::LinkFailed:
            // The controller status names the unanswered command; the run ends here.
            recorder_->EndOnControllerFailure(rows.arrived);
            dialogs.Beep();
            return;
        case RowsEnd::Done:
            break;
    }
    Text11.SetText(SecondsText(clock.monotonic() - mark));
    finish();
}

void Form1::Animation(int button) {
    Form2& f2 = windows_.form2();
    core::Clock& clock = windows_.clock();
    turntable::Link& link = windows_.link();
    if (button == 18) {
        Text15.SetText(std::to_string(core::WholeWithin(core::Val(f2.Combo2.Text()), 0, 999) -
                                      core::WholeWithin(core::Val(f2.Text2.Text()), 0, 999)));
        Sequence2(0, 16);
        AddOne(f2.Text2);
        Text15.SetText("0");
        return;
    }
    try {
        for (int r = 0; r <= 16; ++r) {
            Text5[r]->SetText("");
            link.InputCount();
            const std::string command = Text4[r]->Text();
            if (command.empty() || command.back() != 'D') continue;
            // The table as the operator left it in the window: not yet checked.
            if (const std::string refusal = RowCommandRefusal(r, command); !refusal.empty()) {
                Text5[r]->SetText(tr("not sent").toStdString());
                windows_.dialogs().MsgBox(refusal, core::MsgButtons::OK,
                                          core::MsgIcon::Exclamation);
                return;
            }
            link.Send(command);
            link.WaitAnyByte(
                static_cast<int>(core::WholeWithin(core::Val(Text13[r]->Text()), 0, 1000)));
            if (Combo1[r]->Text() == "Delay")
                TimedWait(clock, core::Val(Text6[r]->Text()) / 10.0, Text7[r]);
        }
    } catch (const turntable::LinkError&) {
        // The status line names the unanswered command.
    }
}

}  // namespace korva::ui
