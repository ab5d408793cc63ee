// The normal runner: checks the settings, loads the model's table, builds the
// move and runs the table rows up to the "Shoot" row, where it fires the
// camera. The rest of the run is carried by the camera's notifications.

#include <QApplication>
#include <filesystem>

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

namespace fs = std::filesystem;

void Form1::Command5_Click() {
    // A runner pumps events (the wire-release one once per row); a second
    // start while one is running would interleave two runs on one link.
    if (running_) return;
    running_ = true;
    if (app_.form2().Check8.Value() == 1)
        Sequence2(0, 16);
    else
        Sequence(0, 16);
    running_ = false;
}

// True when the run may go on; otherwise the refusal has been shown.
static bool settingsAllowRun(App& app) {
    Form2& f2 = app.form2();
    Dialogs& d = app.dialogs();
    const bool test = f2.Check7.Value() == 1;
    const bool autoSave = f2.Check3.Value() == 1;
    auto refuse = [&d](const std::string& text) {
        d.Beep();
        d.MsgBox(text);
        return false;
    };
    const std::string lists = RunListsRefusal(f2.Combo2, f2.Combo3);
    if (!lists.empty()) return refuse(lists);
    // Waited before each shot from the second on.
    const std::string delay =
        DelayRefusal("Shoot Delay", f2.Combo1.Text(), kLongestDelaySeconds, true);
    if (!delay.empty()) return refuse(delay);
    if (autoSave && !test && f2.Text5.Text() == "File Name") return refuse("File Name? (Seq)");
    const bool namesFiles = !test && (autoSave || f2.Check11.Value() == 1);
    if (namesFiles && !PlainFileName(f2.Text5.Text()))
        return refuse("File Name \"" + f2.Text5.Text() +
                      "\" may not hold a folder or \"..\"\nFile Name? (Seq)");
    if (autoSave && !test && f2.Text4.Text() == "Image Folder")
        return refuse("Select Image Folder");
    if (f2.Text25.Text() == "Root/Drive/Folder" && f2.Check11.Value() == 1)
        return refuse("Select Root/Drive/Folder");
    return true;
}

// Shows the next file name and asks before an existing sequence is overwritten.
static bool fileNameCheckAllowsRun(App& app) {
    Form2& f2 = app.form2();
    const std::string number = PaddedNumber(WholeWithin(Val(f2.Text6.Text()), 0, 999999999));
    // The folder the pictures will really go to, whatever the working folder.
    const fs::path target = f2.Check11.Value() == 1
                                ? fs::path(f2.Text25.Text()) / (f2.Text5.Text() + f2.Text9.Text())
                                : fs::path(f2.Text4.Text());
    const std::string existing = FirstFileStartingWith(target, f2.Text5.Text() + number);
    f2.Text11.SetText(existing);
    const std::string extension =
        existing.size() >= 4 ? existing.substr(existing.size() - 4) : existing;
    f2.Text12.SetText(f2.Text5.Text() + number + extension);
    if (f2.Text11.Text() != f2.Text12.Text()) return true;
    return app.dialogs().MsgBox(
               "That File Name Sequence Already Exists. Continue and Overwrite the Files?",
               MsgButtons::YesNo) == MsgResult::Yes;
}

void Form1::Sequence(int first, int last) {
    Form2& f2 = app_.form2();
    Dialogs& dialogs = app_.dialogs();
    Clock& clock = app_.clock();
    Link& link = app_.link();
    const bool test = f2.Check7.Value() == 1;
    // A run that ends before its first shot leaves the run state idle, so a
    // picture taken on the body afterwards is not taken for one of its shots.
    auto endsUnshot = [&f2] { f2.Text21.SetText("Done"); };

    recorder_->ForgetResume();
    if (!settingsAllowRun(app_)) return endsUnshot();
    if (!test && f2.Text4.Text() != "Image Folder") f2.File1.SetPath(f2.Text4.Text());
    const ResumeChoice resume = f2.Check3.Value() == 1 && !test && f2.Text21.Text() == "Start"
                                    ? recorder_->OfferResume()
                                    : ResumeChoice::Fresh;
    if (resume == ResumeChoice::Cancel) return endsUnshot();
    if (resume == ResumeChoice::Fresh && f2.Check3.Value() == 1 && !test &&
        !fileNameCheckAllowsRun(app_))
        return endsUnshot();
    if (!LoadModelTable(app_)) return endsUnshot();

    const long shots = WholeWithin(Val(f2.Combo2.Text()), 1, 999);
    Text21.SetText(std::to_string(shots * (f2.Check6.Value() == 1 ? 3 : 1)));
    if (!f2.Option1.Value()) CameraSetup();
    if (f2.Option2.Value()) return endsUnshot();

    for (TextField* counter : {&Text11, &Text12, &Text14, &Text16}) counter->SetText("0");
    const double t0 = clock.monotonic();
    double beepClock = t0;
    for (int r = 0; r < kRows; ++r) {
        Text5[r]->SetText("");
        Text8[r]->SetText("0");
    }
    if (!f2.SetupStepper()) return endsUnshot();

    try {
        for (int r = first + 1; r <= last; ++r) {
            if (Text9[r]->Text() == "Rotate") Text4[r]->SetText(Text20.Text());
            const std::string action = Combo1[r]->Text();
            if (action == "Loop Back") Text7[r]->SetText(std::to_string(shots));
            Text5[r]->SetText("");
            link.InputCount();
            std::string reply = "0";
            int counter = 0;
            const std::string command = CellCommand(Text4[r]->Text());
            if (action == "Shoot") {
                ShootStep();
                return;
            }
            if (!test) {
                if (const std::string refusal = RowCommandRefusal(r, command); !refusal.empty()) {
                    Text5[r]->SetText("not sent");
                    dialogs.Beep();
                    dialogs.MsgBox(refusal, MsgButtons::OK, MsgIcon::Exclamation);
                    return endsUnshot();
                }
                link.Send(command);
                const Reply answer = link.WaitLastStar();
                reply = answer.text;
                counter = answer.reads;
            }
            Text5[r]->SetText(std::to_string(counter) + reply + link.ReadInput());
            if (action == "Pause") {
                dialogs.MsgBox("Pause " + std::to_string(r + 1));
            } else if (action == "Beep") {
                dialogs.Beep();
                Text12.SetText(SecondsText(clock.monotonic() - beepClock));
                beepClock = clock.monotonic();
            } else if (action == "Delay") {
                // The delay listens for the stop request, so a long one can be left.
                const auto stopRequested = [&f2] {
                    QApplication::processEvents();
                    return f2.Check10.Value() == 1;
                };
                if (!TimedWait(clock, Val(Text6[r]->Text()), Text7[r], stopRequested)) {
                    f2.Text2.SetText("Stopped in the delay of row " + std::to_string(r + 1));
                    return endsUnshot();
                }
            }
            AddOne(*Text8[r]);
            if (Text8[r]->Text() != Text7[r]->Text() && action == "Loop Back") {
                const int target =
                    static_cast<int>(WholeWithin(Val(Text6[r]->Text()), 0, kRows)) - 1;
                if (target <= first || target > last) {
                    // A loop to a row that is not in the table would run off its end.
                    f2.Text2.SetText("Loop to " + Text6[r]->Text() + " is not a row of the table");
                    return endsUnshot();
                }
                r = target - 1;
            }
        }
    } catch (const LinkError&) {
        // The status line names the command that went unanswered; the run ends.
        return endsUnshot();
    }
    Text11.SetText(SecondsText(clock.monotonic() - t0));
}

void Form1::ShootStep() {
    Form2& f2 = app_.form2();
    const bool test = f2.Check7.Value() == 1;
    if (!test && !recorder_->Begin("normal")) {
        f2.Text21.SetText("Done");
        return;
    }
    // The table run started by a picture announcement fires nothing.
    if (f2.Text21.Text() == "Done" && !test) return;
    if (f2.Check11.Value() == 1 && !test) {
        const fs::path folder = fs::path(f2.Text25.Text()) / (f2.Text5.Text() + f2.Text9.Text());
        std::error_code ec;
        // An automatic folder that already exists is used as it is.
        if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec)) {
            f2.Text2.SetText("Cannot create folder " + folder.string() + ": " + ec.message());
            f2.Text21.SetText("Done");
            return;
        }
        f2.Dir1.SetPath(folder.string());
    }
    TakePicture();
}

}  // namespace korva
