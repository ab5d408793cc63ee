/*
 * Steps through the table's rows on the controller link, reading and writing the cells of Form1
 * directly, so the window is both the program and its display. The caller's policy hooks are
 * consulted at fixed points of each row, and a hook that ends or stops the rows leaves the steps
 * after it undone. Link exceptions are turned into an outcome here. The caller must have cleared
 * the Text8 counters, since loops count on from whatever they hold.
 */
#include "ui/sequence/table_rows.h"

#include <QApplication>

#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/run_helpers.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

// Rows are indexed from 0 and shown from 1: index 4 reads as row 5.
std::string StoppedInDelayText(int row) {
    return Filled(QCoreApplication::translate("korva::ui::Form1", "Stopped in the delay of row %1"),
                  row + 1);
}

// beepMark is the caller's own variable, and Sequence2's rowDone hook reads it too, so its elapsed
// seconds restart at every beep.
RowsOutcome RunTableRows(Windows& windows, Form1& f1, int first, int last, const RowPolicy& policy,
                         double& beepMark) {
    Form2& f2 = windows.form2();
    core::Dialogs& dialogs = windows.dialogs();
    core::Clock& clock = windows.clock();
    turntable::Link& link = windows.link();
    // Every delay listens for the stop request, so a long one can be left.
    const auto stopRequested = [&f2] {
        // A click on the stop control only reaches Check10 once the queued events are handled,
        // hence before the read.
        QApplication::processEvents();
        return f2.Check10.Value() == 1;
    };
    try {
        for (int r = first + 1; r <= last; ++r) {
            const std::string action = f1.Combo1[r]->Text();
            if (policy.beforeRow)
                if (const auto end = policy.beforeRow(r, action)) return {*end, r};
            const bool move = f1.Text9[r]->Text() == "Rotate";
            if (move) f1.Text4[r]->SetText(f1.Text20.Text());
            // Written on every pass, because the count is later compared with Text8 as text.
            if (action == "Loop Back") f1.Text7[r]->SetText(std::to_string(policy.loopCount));
            f1.Text5[r]->SetText("");
            link.InputCount();
            if (policy.atRow)
                if (const auto end = policy.atRow(r, action)) return {*end, r};

            // With sendRows off this is what the status cell gets: 0 reads, then the text 0, shown
            // as 00.
            turntable::Reply answer{false, "0", 0};
            if (policy.sendRows) {
                const std::string command = turntable::CellCommand(f1.Text4[r]->Text());
                // Checked row by row, so earlier rows may already have moved the table when one is
                // refused.
                if (const std::string refusal = RowCommandRefusal(r, command); !refusal.empty()) {
                    f1.Text5[r]->SetText(
                        Filled(QCoreApplication::translate("korva::ui::Form1", "not sent")));
                    if (policy.beepOnRefusal) dialogs.Beep();
                    dialogs.MsgBox(refusal, core::MsgButtons::OK, core::MsgIcon::Exclamation);
                    return {RowsEnd::Refused, r};
                }
                // Reported before the send, so the move is known even if the exchange throws;
                // moveAnswered is then skipped.
                if (move && policy.moveSent) policy.moveSent(command);
                link.Send(command);
                answer = policy.wholeStar ? link.WaitWholeStar() : link.WaitLastStar();
                if (move && policy.moveAnswered) policy.moveAnswered(answer.text);
            }
            if (policy.afterExchange && !policy.afterExchange(r, action))
                return {RowsEnd::Stopped, r};
            f1.Text5[r]->SetText(std::to_string(answer.reads) + answer.text +
                                 (policy.showInputAfterReply ? link.ReadInput() : std::string()));

            if (action == "Pause") {
                dialogs.MsgBox("Pause " + std::to_string(r + 1));
            } else if (action == "Beep") {
                dialogs.Beep();
                f1.Text12.SetText(SecondsText(clock.monotonic() - beepMark));
                beepMark = clock.monotonic();
            } else if (action == "Delay") {
                // With Sequence2's divisor of 10, a cell of 25 waits 2.5 seconds.
                if (!TimedWait(clock, core::Val(f1.Text6[r]->Text()) / policy.delayDivisor,
                               f1.Text7[r], stopRequested))
                    return {RowsEnd::Stopped, r};
            } else if (action != "Loop Back" && policy.otherAction &&
                       !policy.otherAction(r, action)) {
                return {RowsEnd::Stopped, r};
            }
            // Counted before the loop test: with a count of 3, visits 1 and 2 jump back and visit
            // 3 falls through.
            AddOne(*f1.Text8[r]);
            if (f1.Text8[r]->Text() != f1.Text7[r]->Text() && action == "Loop Back") {
                const int target = static_cast<int>(core::WholeWithin(
                                       core::Val(f1.Text6[r]->Text()), 0, Form1::kRows)) -
                                   1;
                // With first at 0, a blank cell or row 1 gives a target of -1 or 0 and is refused.
                if (target <= first || target > last) {
                    // A loop to a row that is not in the table would run off its end.
                    f2.Text2.SetText(
                        Filled(QCoreApplication::translate("korva::ui::Form1",
                                                           "Loop to %1 is not a row of the table"),
                               f1.Text6[r]->Text()));
                    return {RowsEnd::BadLoop, r};
                }
                // One less than the target, as the loop's increment follows: cell 3 gives target
                // 2, r becomes 1, and index 2 runs next. The looped hook gets and returns this
                // same lowered index.
                r = target - 1;
                if (policy.looped) r = policy.looped(r);
            }
            if (policy.rowDone) policy.rowDone();
        }
    } catch (const turntable::LinkTimeout& e) {
        // The controller status names the command that went unanswered.
        return {RowsEnd::LinkFailed, 0, e.arrived};
    } catch (const turntable::LinkError&) {
        // The failing row is not reported: row stays 0 for link failures.
        return {RowsEnd::LinkFailed, 0, {}};
    }
    return {RowsEnd::Done, last};
}

}  // namespace korva::ui
