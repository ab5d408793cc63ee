#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "camera/camera.h"
#include "turntable/motion_file.h"
#include "turntable/turn_rows.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"

namespace korva::ui {

class Windows;
class RunRecorder;

// The Sequence Setup window: the motion command table (17 command rows and the
// "Pulses 360" row), its file, the controller console, the run counters and a
// folder browser.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    explicit Form1(Windows& app);
    ~Form1() override;

    static constexpr int kRows = turntable::kMotionRows;
    // The eight action names, in list order.
    static const std::array<const char*, 8> kActions;

    // The table, one control array per column (indexed by row).
    std::array<TextField*, kRows> Text4{};    // command
    std::array<TextField*, kRows> Text13{};   // star count
    std::array<TextField*, kRows> Text9{};    // notes
    std::array<TextField*, kRows> Text5{};    // status
    std::array<ListField*, kRows> Combo1{};   // action
    std::array<TextField*, kRows> Text6{};    // loop to / time
    std::array<TextField*, kRows> Text7{};    // loops / elapsed
    std::array<TextField*, kRows> Text8{};    // #loops
    std::array<LabelField*, kRows> Label1{};  // row labels

    TextField Text10;      // "File path, name"
    ButtonField Command7;  // "Load Commands"
    ButtonField Command6;  // "Save Commands"
    ButtonField Command5;  // "Start Sequence"
    TextField Text1;       // console command
    ButtonField Command1;  // "Send"
    TextField Text2;       // console reply
    TextField Text11;      // "Elapsed Time"
    TextField Text12;      // "Beep to Beep"
    TextField Text16;      // "Shots Taken"
    TextField Text14;      // "Shots Saved"
    DriveListField Drive1;
    DirListField Dir1;
    FileListField File1;
    TextField Text17;  // "Path"
    TextField Text15;  // hidden: loop-count override
    TextField Text20;  // hidden: move command of the run
    TextField Text21;  // hidden: shots remaining
    OptionField Option1{this, "Option1", "Cam Ready"};
    TextField Text22{this, "Text22"};  // the four parameters of the last camera notification

    // "Load Commands": loads the table from the file named in Text10. A missing
    // or short file is reported and leaves the table as it was; returns whether
    // the table was loaded.
    bool Command7_Click();
    // "Save Commands": saves the table to the file named in Text10.
    bool Command6_Click();
    // "Send": the controller console.
    void Command1_Click();
    void Dir1_Change();
    void Drive1_Change();

    // "Start Sequence": runs the wire-release runner when the main window's
    // "Wire Release" is checked, the normal runner otherwise.
    void Command5_Click();
    // The normal runner: rows first + 1 to last, up to the "Shoot" row.
    void Sequence(int first, int last);
    // The wire-release runner: rows first + 1 to last, turning and firing
    // through the controller.
    void Sequence2(int first, int last);
    // The wire-release shoot buttons: 18 "Shoot / Go" runs the remaining
    // positions, 19 "Shoot" fires one shot through the output rows.
    void Animation(int button);
    // Fires one exposure with the main window's options.
    void TakePicture();
    // The mirror lock-up pattern on the controller's wire-release outputs; its
    // replies are taken off the input before it returns. Every path sends it
    // just before its release, never while the body is exposing.
    void MirrorLock();

    // The camera session (ui/sequence/session.cpp): connect and configure the
    // attached body, the A620/A640 setup, let the camera go, one fixed quality.
    void CameraSetup();
    void CameraSetup2();
    void CameraRelease();
    void SetImageQuality();
    // The camera part of the window's load (ui/sequence/form1_camera.cpp): places
    // "Cam Ready", sets the component's viewfinder refresh and writes its
    // version into Form2.Label25.
    void LoadCameraComponent();

    // The camera's notifications (ui/sequence/transfer_events.cpp,
    // ui/sequence/picture_download.cpp).
    void CamRemoteActiveXX2_OnFlagNotice(bool flag);
    void CamRemoteActiveXX2_OnValueNotice(int first, int second);
    void CamRemoteActiveXX2_OnRemoteEvent(int EventNum, int EventValid, int NumOfEvents,
                                          int TypeOfPicture);
    void CamRemoteActiveXX2_OnProgressA(int percent);
    void CamRemoteActiveXX2_OnProgressB(int percent);

    // Set by the live-view window: hide it while a run shoots, show it again
    // when the run ends. Set by the camera parameters window: refresh it on a
    // value notice.
    std::function<void()> onLiveViewPaused;
    std::function<void()> onLiveViewResumed;
    std::function<void()> onValueNotice;

    // The record of the run in progress.
    RunRecorder& Recorder() { return *recorder_; }

    // A turn shot in rows (ui/sequence/row_run.cpp): the Rows window's
    // "Continue" shoots the row whose prompt waits, "Stop" ends the run there
    // as stopped by the operator (the next START offers to resume at that
    // row). Neither does anything while no prompt waits.
    void RowContinue();
    void RowStop();
    bool RowPromptWaiting() const { return rowRun_ && rowRun_->prompting; }
    bool RowRunning() const { return rowRun_.has_value(); }
    // The base name of the run's pictures: the main window's "File Name",
    // with the row in a turn shot in rows ("Vase_r2_").
    std::string PictureBase() const;

    // The table as a motion command file stores it, and back.
    turntable::MotionTable Table() const;
    void SetTable(const turntable::MotionTable& table);

  private:
    void ShootStep();
    // Steps of the transfer handlers.
    bool TurntableStep();
    void CountDown();
    void CountWireShot();
    void AdvanceNumbers();
    void ResetNumbers();
    void continueRunA();
    // A finished transfer carries the run on: the move taken, the shot
    // counted down, then the end of the run or the next exposure. The two
    // families' paths differ only where `pathA` (the EOS path) says.
    void afterTransfer(bool pathA);
    void endOfRun(bool pathA, bool finishPicture, bool wireRelease);
    bool fire();
    // "Mirror Lock" when asked, the release, and the path's marks of a shot
    // in flight: the next exposure of a run and a frame taken again alike.
    void releaseNext(bool pathA);
    // The release, asked again while a body answers "busy" (RunRecorder::RetakesOn).
    camera::CamResult<> release();
    // The frame just checked is taken again at its position (RunRecorder::RetakeDue).
    void retake(bool pathA);
    void EndRunAfterFailure();
    // The shoot delay before the next exposure. It listens for the stop
    // request as the table's delays do; false when a stop ended it, the run
    // then halted at this position for "Shoot / Go".
    bool ShootDelay();
    void settleCameraLoss(const camera::CamError& error);
    // A turn shot in rows: the rows read and checked before anything moves
    // (false: refused, the operator told), the fields set for the row being
    // shot, what comes before it and its first exposure, the next row taken
    // up at a row's end (false when the run has no row left), the operator's
    // shot count given back when the run ends.
    bool prepareRows();
    bool startRow();
    void rowLead();
    bool nextRow(bool finishPicture);
    void endRows();
    // Steps of the picture download.
    bool Save(const std::string& path);
    // False when the picture could not be read (the viewers keep theirs).
    bool ShowInViewers(const std::string& path);
    void DisplayPicture(const std::string& path);
    void RefreshFileLists();
    Windows& windows_;

  public:
    // The camera component the window hosts; its owner (the App) keeps it. Declared after
    // windows_, from which it is taken.
    camera::Camera& CamRemoteActiveXX2;

  private:
    bool running_ = false;
    std::unique_ptr<RunRecorder> recorder_;
    struct RowRun {
        std::vector<turntable::TurnRow> rows;
        std::size_t row = 0;        // the row being shot
        std::string operatorShots;  // "Number of Shots" before the run set it for each row
        std::string firstNumber;    // the file number every row starts from
        bool prompting = false;     // the row's prompt waits for the operator
    };
    std::optional<RowRun> rowRun_;
};

}  // namespace korva::ui
