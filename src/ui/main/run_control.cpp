// Run control on the main window: "START" and "Test Shot" with the status
// words typed into the status line, and the buttons that step, continue or
// stop a run, reset the numbers and swap in the small window.

#include <filesystem>

#include "core/atomic_file.h"
#include "ui/main/form2.h"
#include "ui/main/form3.h"
#include "ui/main/run_messages.h"
#include "ui/sequence/form1.h"
#include "ui/windows.h"

namespace korva::ui {

bool Form2::RunExclusive(const std::function<void()>& step) {
    if (runStepActive_) return false;
    runStepActive_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{runStepActive_};
    step();
    return true;
}

void Form2::Start() {
    if (runStepActive_) return;
    core::Dialogs& dialogs = windows_.dialogs();
    // A status word counts only exactly as written: "form1" or " Reset" start
    // a run like any other text.
    const std::string word = Text2.Text();
    if (word == "Form1") {
        const std::optional<std::string> code =
            dialogs.InputBox("Enter Password", "Sequence Setup", "", core::InputEcho::Hidden);
        if (code && *code == windows_.settings().setupAccessCode) windows_.form1().show();
        return;
    }
    if (word == "Reset") {
        Reset();
        return;
    }
    if (word == "Raw+") {
        for (QWidget* hidden : std::initializer_list<QWidget*>{&Check9, &Check29, &Check28, &Label1,
                                                               &Combo9, &Check22})
            hidden->show();
        Text2.SetText("");
        return;
    }
    if (word == "Path") {
        Text7.SetText(windows_.settings().suppliedFilesFolder);
        core::RemoveStaleTemporaries(Text7.Text());
        Text2.SetText("");
        return;
    }

    const bool test = Check7.Value() == 1;
    const bool keepTests = test && Check18.Value() == 1;
    if (keepTests && Text30.Text() == "Test Folder") {
        dialogs.Beep();
        dialogs.MsgBox("Use Root/Drive/Folder Button to Select Test Folder");
        return;
    }
    if (keepTests && Text28.Text() == "1") {
        if (dialogs.MsgBox("Test Images will be stored in " + Text30.Text(),
                           core::MsgButtons::OKCancel) == core::MsgResult::Cancel)
            return;
    }
    // With a wire release the camera keeps its pictures; the folder lists stay.
    if (Check8.Value() != 1) {
        // Pictures meant for a folder that has gone since it was chosen would
        // each fail to be stored; the run is not started. A folder never
        // chosen is the runner's to refuse, and an automatic folder is made
        // by the run itself.
        const bool storesInImageFolder =
            !test && Check3.Value() == 1 && Check11.Value() != 1 && Text4.Text() != "Image Folder";
        if (keepTests || storesInImageFolder) {
            const std::string& folder = keepTests ? Text30.Text() : Text4.Text();
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec)) {
                dialogs.Beep();
                const QString where = QString::fromStdString(folder);
                dialogs.MsgBox(
                    (keepTests ? tr("Test Folder %1 not found.\nUse Root/Drive/Folder "
                                    "Button to Select Test Folder")
                                     .arg(where)
                               : tr("Image Folder %1 not found.\nSelect Image Folder").arg(where))
                        .toStdString());
                return;
            }
        }
        if (keepTests) {
            File1.SetPath(Text30.Text());
            File1.Refresh();
            Dir1.SetPath(Text30.Text());
            Dir1.Refresh();
        } else {
            Dir1.SetPath(Text4.Text());
            Dir1.Refresh();
        }
    }
    if (Check3.Value() == 0 && Check4.Value() == 0 && Check8.Value() == 0) {
        dialogs.MsgBox(kChooseStorage);
        return;
    }
    // A crop left on by a stray drag would cut every picture of the run.
    if (!test && !ConfirmSmallCrop()) return;
    Text21.SetText(test ? "Done" : "Start");
    ProgressBar1.SetValue(0);
    ProgressBar2.SetValue(0);
    Form1& f1 = windows_.form1();
    RunExclusive([&f1] { f1.Command5_Click(); });
}

void Form2::Command4_Click() {
    if (runStepActive_) return;
    Check7.SetValue(0);
    Start();
}

void Form2::Command13_Click() {
    if (runStepActive_) return;
    Check7.SetValue(1);
    Start();
}

void Form2::Command6_Click() {
    if (Option1.Value() && Combo1.Text() == "Manual") windows_.form1().TakePicture();
}

void Form2::Command17_Click() {
    Check10.SetValue(1);
    for (ButtonField* step : {&Command18, &Command19}) {
        step->setEnabled(true);
        step->repaint();
    }
}

void Form2::Command18_Click() {
    Form1& f1 = windows_.form1();
    const bool ran = RunExclusive([this, &f1] {
        Check10.SetValue(0);
        Check15.SetValue(0);
        if (Check8.Value() == 0)
            f1.TakePicture();
        else
            f1.Animation(18);
    });
    if (!ran) return;
    for (ButtonField* step : {&Command18, &Command19}) {
        step->setEnabled(false);
        step->repaint();
    }
}

void Form2::Command19_Click() {
    Form1& f1 = windows_.form1();
    RunExclusive([this, &f1] {
        if (Check8.Value() == 0)
            f1.TakePicture();
        else
            f1.Animation(19);
    });
}

void Form2::Command9_Click() {
    Text6.SetText("1");
    Text8.SetText("0");
    Text9.SetText("0");
}

void Form2::Command7_Click() {
    Form3& small = windows_.form3();
    small.Text1.SetText(Text5.Text());
    hide();
    small.show();
}

}  // namespace korva::ui
