// A picture announced by the camera: named, stored, shown, and during a run
// answered at once with the table's next move.

#include <QImage>
#include <filesystem>

#include "camera/file_names.h"
#include "camera/picture_names.h"
#include "core/vb.h"
#include "imaging/bmp_file.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/run_helpers.h"
#include "ui/sequence/run_recorder.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

namespace fs = std::filesystem;

namespace {
std::string dumpPath(Form2& f2, const char* name) {
    return (fs::path(f2.Text7.Text()) / name).string();
}

// A base name that holds a folder or ".." would store the picture outside its
// folder, one that starts with a dot as a hidden file: it is not used, and the
// status line says why.
bool plainBase(Form2& f2, const std::string& base) {
    const std::string why = camera::PictureBaseRefusal(base);
    if (why.empty()) return true;
    f2.Text2.SetText(Filled(
        QCoreApplication::translate("korva::ui::Form1", "Picture not saved: File Name \"%1\" %2"),
        base, why));
    return false;
}

}  // namespace

void Form1::RefreshFileLists() {
    windows_.form2().File1.Refresh();
    windows_.form4().File1.Refresh();
}

// The picture is read once and shared by the windows that show it. One too
// large to show is named on the status line; the finishing then leaves it.
bool Form1::ShowInViewers(const std::string& path) {
    PictureBox& preview = windows_.form2().Image1;
    std::string refusal;
    if (!preview.LoadPicture(path, &refusal)) {
        if (!refusal.empty()) windows_.form2().Text2.SetText(NotShownText(path, refusal));
        return false;
    }
    windows_.form4().Image1.LoadPicture(path, preview.Picture());
    return true;
}

void Form1::DisplayPicture(const std::string& path) {
    Form2& f2 = windows_.form2();
    const bool shown = ShowInViewers(path);
    Form6& f6 = windows_.form6();
    f6.Image1.setEnabled(true);
    f6.Image2.setEnabled(true);
    if (f6.Image1.HasPicture()) {
        const std::string previous = dumpPath(f2, "Dump2.bmp");
        std::string error;
        // The previous picture is a scratch file, made anew for every picture:
        // written straight from the hot-spot painting's pixels when it is that
        // painted picture.
        ShotPictures& shot = windows_.shotPictures();
        const imaging::PixelArray* painted = shot.PaintedPixels(f6.Image1);
        // The hot spots' painting may have made the file already, while the
        // picture was rewritten.
        const bool made = shot.PutPreparedInPlace(f6.Image1, previous);
        if (made ||
            (painted ? imaging::SavePicture(*painted, previous, &error, core::Durability::Scratch)
                     : imaging::SavePicture(f6.Image1.Picture(), previous, &error,
                                            core::Durability::Scratch)))
            f6.Image2.LoadPicture(previous, f6.Image1.Picture());
    }
    f6.Image2.setEnabled(false);
    if (shown) f6.Image1.LoadPicture(path, f2.Image1.Picture());
    f6.Image1.setEnabled(false);
}

bool Form1::Save(const std::string& path) {
    const camera::CamResult<> saved = CamRemoteActiveXX2.SaveImage(path, 1);
    if (saved) return true;
    // The picture stays on the camera; the operator is told where it did not go.
    Form2& f2 = windows_.form2();
    f2.Text2.SetText(Filled(tr("Picture not saved to %1: %2"), path, saved.error().message));
    return false;
}

void Form1::CamRemoteActiveXX2_OnRemoteEvent(int EventNum, int EventValid, int NumOfEvents,
                                             int TypeOfPicture) {
    Form2& f2 = windows_.form2();
    const std::string text = camera::EventText(EventNum, EventValid, NumOfEvents, TypeOfPicture);
    Text22.SetText(text);
    if (!camera::AnnouncesPicture(text)) return;
    f2.Check20.SetValue(1);
    f2.Text10.SetText("JPG");

    const bool reverseRaw = f2.Check28.Value() == 1;
    const bool noDisplay = f2.Check26.Value() == 1;
    if (f2.Check9.Value() == 1 && f2.Text24.Text() == "5") {
        // The second file of a RAW+JPEG pair, under the first one's number.
        std::string extension = ".jpg";
        if (reverseRaw) {
            f2.Text10.SetText("Raw");
            extension = ".cr2";
        }
        const std::string second =
            camera::PicturePath(f2.Text4.Text(), PictureBase(), f2.Text8.Text(), extension);
        if (plainBase(f2, f2.Text5.Text()) && Save(second)) {
            recorder_->FileStored(second);
            if (extension == ".jpg") windows_.shotPictures().Stored(second);
        }
        if (!noDisplay && !reverseRaw)
            ShowInViewers(
                camera::PicturePath(f2.Text4.Text(), PictureBase(), f2.Text8.Text(), ".jpg"));
        f2.Text24.SetText("0");
        RefreshFileLists();
        return;
    }

    const bool test = f2.Check7.Value() == 1;
    const bool wireRelease = f2.Check8.Value() == 1;
    // A picture outside a run starts one; in a wire-release run the motion
    // table runs the show and the picture is only stored.
    if (f2.Text21.Text() == "Done" && !test && !wireRelease) Command5_Click();
    f2.Text21.SetText("Start");
    if (!test) recorder_->PictureAnnounced();
    // Until it is stored, this shot has no stored picture to finish.
    windows_.shotPictures().NewShot();
    f2.ProgressBar1.SetValue(0);
    Text22.SetText(text);
    // A failed read leaves the index below at its fallback.
    (void)CamRemoteActiveXX2.ReadSettings();
    const int n = CamRemoteActiveXX2.GetSettingIndex(0).value_or(0);
    f2.Text24.SetText(std::to_string(n));

    if (test) {
        const bool keep = f2.Check18.Value() == 1;
        const std::string target =
            keep ? camera::TestPicturePath(f2.Text30.Text(), f2.Text29.Text(), f2.Text28.Text())
                 : dumpPath(f2, "Dump.jpg");
        const bool saved = (!keep || plainBase(f2, f2.Text29.Text())) && Save(target);
        const bool shown = saved && !(n == 5 && !reverseRaw) && !noDisplay;
        if (shown) DisplayPicture(target);
        if (saved && f2.chkLabelTestShots.Value() == 1) f2.LabelFromTestShot(target, shown);
        if (keep) {
            RefreshFileLists();
            AddOne(f2.Text28);
        }
        f2.Text21.SetText("Done");
        return;
    }

    std::string extension = ".jpg";
    if (n == 5 && !reverseRaw) {
        f2.Text10.SetText("Raw");
        extension = ".cr2";
        f2.File1.SetPattern("*.*");
    } else {
        f2.Text10.SetText("JPG");
        f2.File1.SetPattern("*.jpg");
    }
    f2.Text8.SetText(camera::PictureNumberPart(f2.Text6.Text(), false, ""));
    RefreshFileLists();

    bool moveDue = true;
    if (f2.Check6.Value() == 1) {
        f2.Text8.SetText(f2.Text8.Text() + f2.Text19.Text());
        const long counter = core::WholeWithin(core::Val(f2.Text19.Text()), 0, 3) + 1;
        moveDue = counter >= 3;
        f2.Text19.SetText(moveDue ? "0" : std::to_string(counter));
    }
    const bool lastOfPartTurn = Text21.Text() == "1" && core::Val(f2.Combo3.Text()) != 360;
    const auto moveOrHalt = [&] {
        if (!moveDue || lastOfPartTurn || wireRelease) return;
        if (f2.Check10.Value() == 1) {
            f2.Check15.SetValue(1);
            AddOne(Text21);
            recorder_->SetEnding(camera::rec::kStoppedByOperator);
        } else {
            try {
                recorder_->MoveSent(Text20.Text());
                windows_.link().Send(Text20.Text());
            } catch (const turntable::LinkError&) {
                // The status line names the move; the transfer handler's wait
                // for its "*" then ends the run.
            }
        }
    };
    // With "Retake flagged frames" the move waits for the frame's check, so a
    // frame taken again is taken where it was; the table then does not turn
    // while the picture comes down.
    const bool checkFirst =
        recorder_->RetakesOn() && f2.Check3.Value() == 1 && !noDisplay && extension == ".jpg";
    if (!checkFirst) moveOrHalt();

    bool saved;
    if (f2.Check3.Value() == 1) {
        const std::string target =
            camera::PicturePath(f2.Text4.Text(), PictureBase(), f2.Text8.Text(), extension);
        saved = plainBase(f2, f2.Text5.Text()) && Save(target);
        if (saved) recorder_->FileStored(target);
        if (saved && extension == ".jpg") windows_.shotPictures().Stored(target);
        if (saved && reverseRaw)
            ShowInViewers(
                camera::PicturePath(f2.Text4.Text(), PictureBase(), f2.Text8.Text(), ".jpg"));
        if (saved && extension == ".jpg" && !noDisplay) {
            DisplayPicture(target);
            recorder_->PictureShown(target);
        }
    } else {
        const std::string target = dumpPath(f2, "Dump.jpg");
        saved = Save(target);
        if (saved && extension == ".jpg") ShowInViewers(target);
    }
    if (checkFirst && saved && !recorder_->RetakeDue()) moveOrHalt();
    if (!saved) {
        // No transfer follows, so nothing would carry the run on: it ends
        // here, and the number stays for the picture still on the camera.
        recorder_->End(camera::rec::kCameraLost);
        EndRunAfterFailure();
        return;
    }
    RefreshFileLists();
    // A frame taken again keeps its number.
    if (!recorder_->RetakeDue()) AddOne(f2.Text6);
    double elapsed = windows_.clock().secondsOfDay() - core::Val(f2.Text20.Text());
    if (elapsed < 0) elapsed += 86400.0;  // the run went past midnight
    // The start clock is a field's text: held within a day, whatever it holds.
    f2.Text18.SetText(std::to_string(core::WholeWithin(core::RoundHalfEven(elapsed), 0, 86400)) +
                      " Sec");
}

}  // namespace korva::ui
