// Shutter release and the camera's transfer notifications. A run goes on from
// one notification to the next: a completed transfer waits for the table's
// move, counts the shot down and fires the next exposure, until the count
// reaches 0. In a wire-release run the motion table turns the table and the
// cable fires the camera; the notifications then only count the pictures down,
// finish them and end the run.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "camera/picture_names.h"
#include "core/vb.h"
#include "ui/camera/live_view.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/picture_finishing.h"
#include "ui/sequence/run_helpers.h"
#include "ui/sequence/run_recorder.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

void Form1::TakePicture() {
    Form2& f2 = windows_.form2();
    camera::Camera& cam = CamRemoteActiveXX2;
    if (f2.Check7.Value() == 0 && f2.Check24.Value() == 1) {
        // Check24 stays 1 so live view comes back when the run ends. A body
        // that will not stop its live view is still asked to fire; the
        // release below says if it cannot.
        (void)cam.StopLiveView();
        if (onLiveViewPaused) onLiveViewPaused();
    }
    if (f2.Check16.Value() == 1) MirrorLock();
    // A body without this setting shoots as it is set.
    if (f2.Check14.Value() == 1) (void)cam.SetSettingIndex(7, 2);
    const camera::CamResult<> fired = release();
    if (!fired) {
        // No picture will be announced, so nothing would carry the run on.
        f2.Text2.SetText(Filled(tr("Camera did not fire: %1"), fired.error().message));
        endRows();
        f2.Text21.SetText("Done");
        settleCameraLoss(fired.error());
        recorder_->EndOnReleaseFailure();
        return;
    }
    recorder_->Released();
    AddOne(Text16);
    if (f2.Check5.Value() == 1 && cam.HasAfLock().value_or(false)) {
        // The body said it can lock; a refusal leaves the focus as it was.
        (void)cam.SetAfLock(true);
        f2.Text17.SetText("True");
    }
}

void Form1::MirrorLock() {
    // The controller status says why a lock-up failed; the exposure goes
    // ahead without it.
    (void)windows_.controller().MirrorLockUp();
}

void Form1::CamRemoteActiveXX2_OnFlagNotice(bool flag) {
    windows_.form2().Text45.SetText(flag ? "True" : "False");
}

void Form1::CamRemoteActiveXX2_OnValueNotice(int /*first*/, int second) {
    if (onValueNotice) onValueNotice();
    windows_.form2().Text45.SetText(std::to_string(second));
}

// Whole part of the shot count.
static long shotCount(Form2& f2) {
    return core::WholeWithin(core::Val(f2.Combo2.Text()), 0, 999);
}

bool Form1::TurntableStep() {
    Form2& f2 = windows_.form2();
    if (f2.Check15.Value() == 1) return false;
    if (Text21.Text() == "1" && core::Val(f2.Combo3.Text()) != 360) return false;
    if (f2.Check6.Value() == 1 && core::Val(f2.Text19.Text()) > 0) return false;
    turntable::Link& link = windows_.link();
    recorder_->MoveAnswered(link.WaitWholeStar().text);  // the move sent at the announcement
    link.Send("I");
    recorder_->Exchanged("I", link.WaitWholeStar().text);
    return true;
}

void Form1::CountDown() {
    Form2& f2 = windows_.form2();
    const long remaining = core::WholeWithin(core::Val(Text21.Text()), 0, 999999) - 1;
    Text21.SetText(std::to_string(remaining));
    const long planned = shotCount(f2) * (f2.Check6.Value() == 1 ? 3 : 1);
    f2.ProgressBar2.SetMax(planned > 0 ? static_cast<int>(planned) : 1);
    f2.ProgressBar2.SetValue(static_cast<int>(planned - remaining));
}

void Form1::AdvanceNumbers() {
    Form2& f2 = windows_.form2();
    const camera::RunNumbers n = camera::AdvanceRunNumbers(f2.Text9.Text());
    f2.Text9.SetText(n.folderNumber);
    f2.Text6.SetText(n.fileNumber);
}

void Form1::CountWireShot() {
    // The cable fired this picture's exposure, so no release here counted it.
    // The status line is left alone: it holds the wire-release runner's
    // position, which the runner and "Shoot / Go" read back.
    AddOne(Text16);
}

void Form1::ResetNumbers() {
    Form2& f2 = windows_.form2();
    if (f2.Check1.Value() != 1) return;
    f2.Text6.SetText("1");
    f2.Text8.SetText("0");
    f2.Text9.SetText("000");
    f2.Text2.SetText("Image Number" + f2.Text6.Text());
}

void Form1::EndRunAfterFailure() {
    Form2& f2 = windows_.form2();
    endRows();
    f2.Text21.SetText("Done");
    Text21.SetText(std::to_string(shotCount(f2)));
    windows_.dialogs().Beep();
}

void Form1::CamRemoteActiveXX2_OnProgressB(int percent) {
    Form2& f2 = windows_.form2();
    f2.ProgressBar1.SetValue(percent);
    f2.Text22.SetText("GetPicture");
    if (f2.Text21.Text() == "Done" || percent < 100) return;
    // The frame is written once this notification has been handled.
    struct FrameClose {
        RunRecorder& recorder;
        ~FrameClose() { recorder.FrameDone(); }
    } const frameClose{*recorder_};
    afterTransfer(false);
}

void Form1::CamRemoteActiveXX2_OnProgressA(int percent) {
    Form2& f2 = windows_.form2();
    f2.ProgressBar1.SetValue(percent);
    if (percent < 100) return;
    f2.Text45.SetText(std::to_string(percent));
    if (f2.Check20.Value() != 0) {
        f2.Text26.SetText("Start");
        const bool pairDue = f2.Check9.Value() == 1 && f2.Text24.Text() == "5";
        if (!pairDue) {
            f2.Text23.SetText("TakeEvent");
            f2.Check20.SetValue(0);
            if (f2.Text21.Text() != "Done") continueRunA();
        }
    }
    FinishPictureShort(windows_);
    // The frame's files are final now; the next exposure's announcement is still to come.
    if (f2.Check20.Value() == 0) recorder_->FrameDone();
    // A test shot leaves the board parked; in a wire-release run the table's
    // own rows park it.
    if (f2.Check7.Value() == 1 && f2.Check8.Value() == 0) (void)windows_.controller().Park();
}

void Form1::continueRunA() {
    afterTransfer(true);
}

void Form1::afterTransfer(bool pathA) {
    Form2& f2 = windows_.form2();
    // In a wire-release run the motion table turns the table and the cable
    // fires the camera: the camera side waits for no step and fires nothing.
    const bool wireRelease = f2.Check8.Value() == 1;
    if (recorder_->RetakeDue()) return retake(pathA);
    try {
        if (!wireRelease && TurntableStep() && pathA) f2.Text26.SetText("End I");
    } catch (const turntable::LinkError& e) {
        recorder_->EndOnLinkError(e);
        EndRunAfterFailure();
        return;
    }
    CountDown();
    if (wireRelease) CountWireShot();
    // What each path does to the picture before the next exposure: the EOS
    // path finishes it whole, the PowerShot path shows its histogram.
    const bool finishPicture = pathA && f2.Text10.Text() != "Raw" && f2.Check3.Value() == 1;
    const bool histogram =
        !pathA && f2.Check12.Value() == 1 && static_cast<bool>(windows_.finishing().HistoGram);
    const auto finishing = [&] {
        if (finishPicture) FinishPicture(windows_);
        if (histogram) windows_.finishing().HistoGram();
    };
    if (Text21.Text() == "0") return endOfRun(pathA, finishPicture, wireRelease);
    if (wireRelease) {
        // Every picture is finished, whatever the shoot delay: nothing waits on it.
        finishing();
        return;
    }
    AddOne(Text16);
    f2.Text2.SetText("Image Number" + f2.Text6.Text());
    if (f2.Combo1.Text() == "Manual" || f2.Check15.Value() == 1) return;
    const bool go = ShootDelay();
    finishing();
    if (!go) return;
    releaseNext(pathA);
}

void Form1::releaseNext(bool pathA) {
    Form2& f2 = windows_.form2();
    // The lock-up comes right before the release it is for, with the table
    // stopped. Sent after the release, it ran while the body exposed; its
    // cable presses then reached a body done with that exposure, which took
    // one as a release of its own and was still busy with it when the next
    // shot was fired.
    if (f2.Check16.Value() == 1) MirrorLock();
    if (!fire()) return;
    recorder_->Released();
    if (pathA) {
        f2.Text23.SetText("TakePicture");
        f2.Text26.SetText("End Take");
    } else {
        f2.Text22.SetText("TakePicture");
    }
}

void Form1::retake(bool pathA) {
    Form2& f2 = windows_.form2();
    // No move went out for this frame: the table stands where it was shot.
    // Where it did not turn, the move toward it is sent once more.
    if (recorder_->RetakeTurns()) {
        turntable::Link& link = windows_.link();
        try {
            recorder_->MoveResent(Text20.Text());
            link.Send(Text20.Text());
            recorder_->MoveAnswered(link.WaitWholeStar().text);
            link.Send("I");
            recorder_->Exchanged("I", link.WaitWholeStar().text);
        } catch (const turntable::LinkError& e) {
            recorder_->EndOnLinkError(e);
            EndRunAfterFailure();
            return;
        }
    }
    // Not counted down, numbered as it was: the position is taken again.
    AddOne(Text16);
    if (f2.Combo1.Text() == "Manual" || f2.Check15.Value() == 1) return;
    if (!ShootDelay()) return;
    releaseNext(pathA);
}

void Form1::endOfRun(bool pathA, bool finishPicture, bool wireRelease) {
    Form2& f2 = windows_.form2();
    // A turn in rows goes on with its next row.
    if (nextRow(finishPicture)) return;
    recorder_->SetEnding(camera::rec::kComplete);
    windows_.dialogs().Beep();
    f2.Text21.SetText("Done");
    Text21.SetText(std::to_string(shotCount(f2)));
    // The EOS path advances the numbers only with "AutoFile Numbering".
    if (!pathA || f2.Check27.Value() == 1) AdvanceNumbers();
    if (finishPicture) FinishPicture(windows_);
    if (RowRunning()) {
        // The last row's picture is finished under its name; the operator's
        // count comes back, and with it the shots of the next run.
        endRows();
        Text21.SetText(std::to_string(shotCount(f2)));
    }
    ResetNumbers();
    if (!pathA) return;
    if (f2.Check24.Value() == 1) {
        const camera::CamResult<> resumed =
            CamRemoteActiveXX2.StartLiveView(0, false, LiveView::Folder(windows_));
        if (resumed) {
            if (onLiveViewResumed) onLiveViewResumed();
        } else {
            // Its check follows what the body does, as "Live View ON" leaves it.
            LiveView::Stopped(windows_,
                              Filled(tr("Live view not started: %1"), resumed.error().message));
        }
    }
    // In a wire-release run the table's own rows park the board.
    if (!wireRelease) (void)windows_.controller().Park();
}

bool Form1::ShootDelay() {
    Form2& f2 = windows_.form2();
    if (recorder_->PauseDue()) {
        // A flagged frame halts the run here as a stop request does.
        f2.Check15.SetValue(1);
        recorder_->SetEnding(camera::rec::kStoppedByOperator);
        return false;
    }
    const auto stopRequested = [&f2] {
        QApplication::processEvents();
        return f2.Check10.Value() == 1;
    };
    if (TimedWait(windows_.clock(), core::DelaySeconds(f2.Combo1.Text()), nullptr, stopRequested))
        return true;
    // Halted at this position as a stop at a picture halts: "Shoot / Go" goes on.
    f2.Check15.SetValue(1);
    recorder_->SetEnding(camera::rec::kStoppedByOperator);
    f2.Text2.SetText(tr("Stopped in the shoot delay").toStdString());
    return false;
}

camera::CamResult<> Form1::release() {
    camera::CamResult<> fired = CamRemoteActiveXX2.ReleaseShutter();
    // With "Retake flagged frames" a body still busy is asked again, twice at
    // most, half a second apart; the wait lets its notifications through.
    for (int again = 0; again < 2 && !fired && fired.error().code == camera::CamErrc::Busy &&
                        recorder_->RetakesOn();
         ++again) {
        recorder_->ReleaseBusy(fired.error().message);
        TimedWait(windows_.clock(), 0.5, nullptr, [] {
            QApplication::processEvents();
            return false;
        });
        fired = CamRemoteActiveXX2.ReleaseShutter();
    }
    return fired;
}

bool Form1::fire() {
    const camera::CamResult<> fired = release();
    if (fired) return true;
    Form2& f2 = windows_.form2();
    f2.Text2.SetText(Filled(tr("Camera did not fire: %1"), fired.error().message));
    EndRunAfterFailure();
    settleCameraLoss(fired.error());
    recorder_->EndOnReleaseFailure();
    return false;
}

void Form1::settleCameraLoss(const camera::CamError& error) {
    // A release that gave the body up has posted its lost notice already.
    // It is delivered now, so the run ends with the session over (as after
    // "Camera Off") rather than an event-loop turn later; the run is
    // "Done", so the camera's other notices change nothing.
    if (error.code == camera::CamErrc::NotAnswering)
        QCoreApplication::sendPostedEvents(&CamRemoteActiveXX2, QEvent::MetaCall);
}

}  // namespace korva::ui
