// The normal runner: checks the settings, loads the model's table, builds the
// move and runs the table rows up to the "Shoot" row, where it fires the
// camera. The rest of the run is carried by the camera's notifications.

#include <filesystem>

#include "camera/file_names.h"
#include "camera/picture_names.h"
#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"
#include "ui/sequence/run_helpers.h"
#include "ui/sequence/run_recorder.h"
#include "ui/sequence/table_rows.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

namespace fs = std::filesystem;

void Form1::Command5_Click() {
    // A runner pumps events (the wire-release one once per row); a second
    // start while one is running would interleave two runs on one link.
    if (running_) return;
    running_ = true;
    if (windows_.form2().Check8.Value() == 1)
        Sequence2(0, 16);
    else
        Sequence(0, 16);
    running_ = false;
}

// True when the run may go on; otherwise the refusal has been shown.
static bool settingsAllowRun(Windows& app) {
    Form2& f2 = app.form2();
    core::Dialogs& d = app.dialogs();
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
        core::DelayRefusal("Shoot Delay", f2.Combo1.Text(), kLongestDelaySeconds, true);
    if (!delay.empty()) return refuse(delay);
    if (autoSave && !test && f2.Text5.Text() == "File Name") return refuse("File Name? (Seq)");
    const bool namesFiles = !test && (autoSave || f2.Check11.Value() == 1);
    if (const std::string why = namesFiles ? camera::PictureBaseRefusal(f2.Text5.Text()) : "";
        !why.empty())
        return refuse(Filled(Form1::tr("File Name \"%1\" %2"), f2.Text5.Text(), why) +
                      "\nFile Name? (Seq)");
    if (autoSave && !test && f2.Text4.Text() == "Image Folder")
        return refuse("Select Image Folder");
    if (f2.Text25.Text() == "Root/Drive/Folder" && f2.Check11.Value() == 1)
        return refuse("Select Root/Drive/Folder");
    return true;
}

// Shows the next file name and asks before an existing sequence is overwritten.
// `base`: the pictures' base name (a turn in rows names its first row's).
static bool fileNameCheckAllowsRun(Windows& app, const std::string& base) {
    Form2& f2 = app.form2();
    const std::string number =
        camera::PaddedNumber(core::WholeWithin(core::Val(f2.Text6.Text()), 0, 999999999));
    // The folder the pictures will really go to, whatever the working folder.
    const fs::path target = f2.Check11.Value() == 1
                                ? fs::path(camera::AutomaticFolderPath(
                                      f2.Text25.Text(), f2.Text5.Text(), f2.Text9.Text()))
                                : fs::path(f2.Text4.Text());
    const std::string existing = camera::FirstFileStartingWith(target, base + number);
    f2.Text11.SetText(existing);
    const std::string extension =
        existing.size() >= 4 ? existing.substr(existing.size() - 4) : existing;
    f2.Text12.SetText(base + number + extension);
    if (f2.Text11.Text() != f2.Text12.Text()) return true;
    return app.dialogs().MsgBox(
               "That File Name Sequence Already Exists. Continue and Overwrite the Files?",
               core::MsgButtons::YesNo) == core::MsgResult::Yes;
}

void Form1::Sequence(int first, int last) {
    Form2& f2 = windows_.form2();
    core::Clock& clock = windows_.clock();
    const bool test = f2.Check7.Value() == 1;
    // A run that ends before its first shot leaves the run state idle, so a
    // picture taken on the body afterwards is not taken for one of its shots.
    auto endsUnshot = [this, &f2] {
        endRows();
        f2.Text21.SetText("Done");
    };

    recorder_->ForgetResume();
    // A run waiting at a row's prompt ends there, as its "Stop" ends it; the
    // run state stays as the start set it, so the resume can be offered.
    if (RowPromptWaiting()) {
        const std::string state = f2.Text21.Text();
        RowStop();
        f2.Text21.SetText(state);
    }
    if (!prepareRows()) return endsUnshot();
    if (!settingsAllowRun(windows_)) return endsUnshot();
    if (!test && f2.Text4.Text() != "Image Folder") f2.File1.SetPath(f2.Text4.Text());
    const ResumeChoice resume = f2.Check3.Value() == 1 && !test && f2.Text21.Text() == "Start"
                                    ? recorder_->OfferResume()
                                    : ResumeChoice::Fresh;
    if (resume == ResumeChoice::Cancel) return endsUnshot();
    if (resume == ResumeChoice::Fresh && f2.Check3.Value() == 1 && !test &&
        !fileNameCheckAllowsRun(windows_, PictureBase()))
        return endsUnshot();
    if (!LoadModelTable(windows_)) return endsUnshot();

    const long shots = core::WholeWithin(core::Val(f2.Combo2.Text()), 1, 999);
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

    // The rows up to "Shoot" set the table up; a test shot sends none of them.
    RowPolicy policy;
    policy.sendRows = !test;
    policy.loopCount = shots;
    policy.atRow = [this](int, const std::string& action) -> std::optional<RowsEnd> {
        if (action != "Shoot") return std::nullopt;
        ShootStep();
        return RowsEnd::Shoot;
    };
    const RowsOutcome rows = RunTableRows(windows_, *this, first, last, policy, beepClock);
    switch (rows.end) {
        case RowsEnd::Shoot:
        case RowsEnd::Ended:
            return;
        case RowsEnd::Done:
            Text11.SetText(SecondsText(clock.monotonic() - t0));
            return;
        case RowsEnd::Stopped:
            f2.Text2.SetText(StoppedInDelayText(rows.row));
            return endsUnshot();
        case RowsEnd::Refused:
        case RowsEnd::BadLoop:
        case RowsEnd::LinkFailed:
            // The operator has been told why; the run ends before its first shot.
            return endsUnshot();
    }
}

void Form1::ShootStep() {
    Form2& f2 = windows_.form2();
    const bool test = f2.Check7.Value() == 1;
    if (!test && !recorder_->Begin("normal")) {
        f2.Text21.SetText("Done");
        return;
    }
    // The table run started by a picture announcement fires nothing.
    if (f2.Text21.Text() == "Done" && !test) return;
    if (f2.Check11.Value() == 1 && !test) {
        const fs::path folder =
            camera::AutomaticFolderPath(f2.Text25.Text(), f2.Text5.Text(), f2.Text9.Text());
        std::error_code ec;
        // An automatic folder that already exists is used as it is.
        if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec)) {
            f2.Text2.SetText(
                Filled(tr("Cannot create folder %1: %2"), folder.string(), ec.message()));
            f2.Text21.SetText("Done");
            return;
        }
        f2.Dir1.SetPath(folder.string());
    }
    if (rowRun_) {
        if (const int row = recorder_->ResumedRow(); row > 0) {
            // The resume has set the count and the numbers for its frame.
            rowRun_->row = static_cast<std::size_t>(row - 1);
            rowRun_->firstNumber = std::to_string(
                core::WholeWithin(core::Val(recorder_->Record().firstNumber), 0, 999999999));
            // The count, the numbers and the shots left are the resume's.
            const std::string left = Text21.Text(), number = f2.Text6.Text();
            const bool moved = startRow();
            Text21.SetText(left);
            f2.Text6.SetText(number);
            if (!moved) {
                recorder_->End(camera::rec::kStoppedByOperator);
                EndRunAfterFailure();
                return;
            }
            if (!recorder_->ResumeRunsLead()) return TakePicture();
        } else if (!startRow()) {
            recorder_->End(camera::rec::kStoppedByOperator);
            EndRunAfterFailure();
            return;
        }
        return rowLead();
    }
    TakePicture();
}

}  // namespace korva::ui
