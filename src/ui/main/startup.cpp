// The main window's start-up and closing: the lists that follow the user's
// locale, the program folder, the hidden companion windows, the scratch
// pictures; on closing the controller and camera are let go in order and
// every other window is closed, which ends the program.

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <filesystem>

#include "core/atomic_file.h"
#include "ui/camera/live_view.h"
#include "ui/crop/select_file.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/run_recorder.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// Written by the picture handlers and the histogram tools; nothing keeps them
// from one run of the program to the next.
constexpr const char* kScratchPictures[] = {"Dump.jpg", "Dump2.bmp", "Dump3.bmp", "Dump4.bmp"};

// The delay choices in seconds, as the locale writes them.
constexpr const char* kDelays[] = {"0", ".25", ".5", "1",  "1.5", "2",     "2.5",
                                   "5", "10",  "15", "20", "25",  "Manual"};
constexpr int kShootDelays = 13;
constexpr int kTurntableDelays = 9;

std::string localised(const char* delay, bool decimalComma) {
    std::string text = delay;
    if (decimalComma)
        for (char& c : text)
            if (c == '.') c = ',';
    return text;
}

bool decimalComma() {
    return QLocale().decimalPoint() == QStringLiteral(",");
}

}  // namespace

void Form2::FillDelayLists() {
    const bool comma = decimalComma();
    for (int i = 0; i < kShootDelays; ++i) Combo1.SetList(i, localised(kDelays[i], comma));
    Combo1.SetText("0");
    for (int i = 0; i < kTurntableDelays; ++i) Combo7.SetList(i, localised(kDelays[i], comma));
    Combo7.SetText("0");
}

void Form2::Form_Load() {
    // The crop worker window comes first, hidden; the crop drag maps onto the
    // size of its picture area. The crop rectangle Shape1 starts hidden, with
    // no size and a thick border, as the window makes it.
    SelectFile& cropWorker = windows_.cropWorker();
    cropPictureWidth_ = static_cast<float>(cropWorker.picOriginal.ScaleWidth());
    cropPictureHeight_ = static_cast<float>(cropWorker.picOriginal.ScaleHeight());
    FillDelayLists();

    Combo6.SetList(0, "red");
    Combo6.SetList(1, "green");
    Combo6.SetList(2, "blue");
    Combo6.SetList(3, "lum");
    Combo6.SetListIndex(3);
    Combo8.SetList(0, "lines");
    Combo8.SetList(1, "Bars");
    Combo8.SetListIndex(1);

    std::error_code ec;
    Text7.SetText(std::filesystem::current_path(ec).string());

    // The Sequence Setup window holds the serial link and the camera
    // component; it exists, hidden, from here on.
    windows_.form1();

    DeleteScratchPictures();
    // Saves killed part-way by an earlier run left their temporaries here.
    core::RemoveStaleTemporaries(Text7.Text());
}

void Form2::DeleteScratchPictures() {
    // A hot-spot file still being written would otherwise come back.
    if (windows_.hasHistogramWindow()) windows_.histogramWindow().FinishHotSpotsFile();
    for (const char* name : kScratchPictures) {
        const std::filesystem::path file = std::filesystem::path(Text7.Text()) / name;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        std::filesystem::remove(core::ScratchSpare(file), ignored);
    }
}

void Form2::UnloadAllForms(const std::string& FormToIgnore) {
    const std::vector<std::string> names = Windows::windowNames();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const std::string name = w->objectName().toStdString();
        if (name == FormToIgnore) continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        w->close();
    }
}

void Form2::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void Form2::Form_Unload() {
    // Another window's closing can close this one while it is closing.
    if (unloading_) return;
    unloading_ = true;
    Form1& f1 = windows_.form1();

    // A run in progress ends here: camera notifications still on their way
    // would otherwise move the table or fire the camera after the devices
    // have been let go. A wire-release runner that is letting events through
    // finds the port closed at its next row and ends there.
    QObject::disconnect(&f1.CamRemoteActiveXX2, nullptr, &f1, nullptr);
    f1.Recorder().End(camera::rec::kProgramClosed);

    if (Option3.Value()) {
        turntable::Controller controller = windows_.controller();
        // A table left turning by a right-button jog is stopped first. The
        // closing goes on whatever the controller answers; the controller
        // status names a command that went unanswered.
        if (jogging_ && controller.Stop()) jogging_ = false;
        (void)controller.SendClosing();
        windows_.link().ClosePort();
        Option3.SetValue(false);
    }

    if (Option1.Value()) {
        if (Check24.Value() == 1) LiveView::Command23_Click(windows_);
        f1.CameraRelease();
    }

    windows_.dialogs().Beep();
    UnloadAllForms("Form2");
    DeleteScratchPictures();
    // Every file is closed by the operation that opened it. The program ends
    // when its last window has gone; a window that refused to close does
    // not keep it running.
    QCoreApplication::quit();
}

}  // namespace korva::ui
