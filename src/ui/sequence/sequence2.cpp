// The wire-release runner: the table itself turns the table, waits and fires
// the camera through the controller's outputs, one "Loop Back" block per
// position. It pumps the event queue once per row so "Stop" can be clicked.

#include <QApplication>

#include "app/app.h"
#include "camera/file_names.h"
#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"
#include "ui/sequence/run_helpers.h"
#include "ui/sequence/run_recorder.h"

namespace korva {

void Form1::Sequence2(int first, int last) {
    Form2& f2 = app_.form2();
    Dialogs& dialogs = app_.dialogs();
    Clock& clock = app_.clock();
    Link& link = app_.link();
    double mark = clock.monotonic();  // run start, then the last "Beep"

    auto finish = [&] {
        try {
            if (f2.Check10.Value() == 1) {
                link.Send("1H");
                link.WaitWholeStar();
            }
        } catch (const LinkError&) {
        }
        dialogs.Beep();
    };

    recorder_->ForgetResume();
    std::string refusal = RunListsRefusal(f2.Combo2, f2.Combo3);
    // The delays of the "Delay1" and "Delay2" rows; "Manual" makes both wait
    // for the operator instead.
    if (refusal.empty())
        refusal = DelayRefusal("Shoot Delay", f2.Combo1.Text(), kLongestDelaySeconds, true);
    if (refusal.empty() && f2.Combo1.Text() != "Manual")
        refusal = DelayRefusal("Turntable Delay", f2.Combo7.Text(), kLongestDelaySeconds, false);
    // The camera side stores this run's pictures under the file name too.
    const bool namesFiles = f2.Check7.Value() != 1 && f2.Check3.Value() == 1;
    if (refusal.empty() && namesFiles && !PlainFileName(f2.Text5.Text()))
        refusal = "File Name \"" + f2.Text5.Text() +
                  "\" may not hold a folder or \"..\"\nFile Name? (Seq)";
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
    if (!LoadModelTable(app_)) return;
    const long shots = WholeWithin(Val(Mid(f2.Combo2.Text(), 1, 3)), 1, 999);
    Text21.SetText(std::to_string(shots * (f2.Check6.Value() == 1 ? 3 : 1)));
    try {
        link.ReadInput();
        link.InputCount();
    } catch (const LinkError&) {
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
        Text6[r]->SetText(NumberText(seconds));
        return TimedWait(clock, seconds, Text7[r], stopRequested);
    };
    auto stoppedIn = [&](int r) {
        recorder_->Halt();
        f2.Text2.SetText("Stopped in the delay of row " + std::to_string(r + 1));
        finish();
    };
    try {
        for (int r = first + 1; r <= last; ++r) {
            const std::string action = Combo1[r]->Text();
            if (f2.Check10.Value() == 1 && action == "Loop Back") {
                recorder_->Halt();
                dialogs.MsgBox("Stop for animation");
                finish();
                return;
            }
            if (Text9[r]->Text() == "Rotate") Text4[r]->SetText(Text20.Text());
            if (action == "Loop Back") {
                Text7[r]->SetText(std::to_string(shots));
                if (Text15.Text() > "0")
                    Text7[r]->SetText(Text15.Text());
                else if (resumedAt > 0)
                    Text7[r]->SetText(std::to_string(shots - resumedAt + 1));
            }
            Text5[r]->SetText("");
            link.InputCount();
            if (test && Text9[r]->Text() == "Rotate") break;
            const std::string command = CellCommand(Text4[r]->Text());
            if (const std::string unsent = RowCommandRefusal(r, command); !unsent.empty()) {
                Text5[r]->SetText("not sent");
                dialogs.MsgBox(unsent, MsgButtons::OK, MsgIcon::Exclamation);
                finish();
                return;
            }
            const bool move = Text9[r]->Text() == "Rotate";
            if (move) recorder_->MoveSent(command);
            link.Send(command);
            const Reply answer = link.WaitWholeStar();
            if (move) recorder_->MoveAnswered(answer.text);
            if (action == "Delay1" && !manual && !timed(r, DelaySeconds(f2.Combo1.Text())))
                return stoppedIn(r);
            Text5[r]->SetText(std::to_string(answer.reads) + answer.text);
            if (action == "Pause") {
                dialogs.MsgBox("Pause " + std::to_string(r + 1));
            } else if (action == "Delay2") {
                if (manual)
                    dialogs.MsgBox("Press to continue");
                else if (!timed(r, DelaySeconds(f2.Combo7.Text())))
                    return stoppedIn(r);
            } else if (action == "Beep") {
                dialogs.Beep();
                Text12.SetText(SecondsText(clock.monotonic() - mark));
                mark = clock.monotonic();
            } else if (action == "Delay" &&
                       !TimedWait(clock, Val(Text6[r]->Text()) / 10.0, Text7[r], stopRequested)) {
                return stoppedIn(r);
            }
            AddOne(*Text8[r]);
            if (Text8[r]->Text() != Text7[r]->Text() && action == "Loop Back") {
                const int target =
                    static_cast<int>(WholeWithin(Val(Text6[r]->Text()), 0, kRows)) - 1;
                if (target <= first || target > last) {
                    f2.Text2.SetText("Loop to " + Text6[r]->Text() + " is not a row of the table");
                    finish();
                    return;
                }
                r = target - 1;
                AddOne(f2.Text2);
                // A position listed after the shot count skips the block's first row.
                if (Mid(f2.Combo2.Text(), 4, 100).find(f2.Text2.Text()) != std::string::npos)
                    r += 2;
            }
            f2.Text18.SetText(std::to_string(static_cast<long long>(clock.monotonic() - mark)) +
                              " Sec");
            f2.repaint();
            QApplication::processEvents();
        }
    } catch (const LinkError&) {
        // The status line names the unanswered command; the run ends here.
        recorder_->End(rec::kControllerLost);
        dialogs.Beep();
        return;
    }
    Text11.SetText(SecondsText(clock.monotonic() - mark));
    finish();
}

void Form1::Animation(int button) {
    Form2& f2 = app_.form2();
    Clock& clock = app_.clock();
    Link& link = app_.link();
    if (button == 18) {
        Text15.SetText(std::to_string(WholeWithin(Val(f2.Combo2.Text()), 0, 999) -
                                      WholeWithin(Val(f2.Text2.Text()), 0, 999)));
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
                Text5[r]->SetText("not sent");
                app_.dialogs().MsgBox(refusal, MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
            link.Send(command);
            link.WaitAnyByte(static_cast<int>(WholeWithin(Val(Text13[r]->Text()), 0, 1000)));
            if (Combo1[r]->Text() == "Delay")
                TimedWait(clock, Val(Text6[r]->Text()) / 10.0, Text7[r]);
        }
    } catch (const LinkError&) {
        // The status line names the unanswered command.
    }
}

}  // namespace korva
