#pragma once

// Keeps the record of the run in progress (camera/run_record.h) as the
// runners and the camera's notifications carry it: the run's settings at its
// start, each frame's move and replies, its files once they are finished,
// the frame check on the picture the viewers hold, and how the run ended.
// The record file is replaced after every frame. A test shot, a run without
// "Auto Save" and a run whose pictures are not stored write none.

#include <QCoreApplication>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "camera/run_record.h"
#include "imaging/frame_check.h"
#include "turntable/turn_rows.h"

namespace korva::turntable {
class LinkError;
}

namespace korva::ui {

class Windows;

// What the operator chose when START found an unfinished run of the same name.
enum class ResumeChoice { Fresh, Resume, Cancel };

class RunRecorder {
    Q_DECLARE_TR_FUNCTIONS(korva::ui::RunRecorder)

  public:
    explicit RunRecorder(Windows& app);

    // Before a run: when the image folder holds a record of the same base
    // name, shot count, bracketing and runner that did not end "complete",
    // asks "Resume the run at frame K of N?" (K: the first frame not
    // finished, or whose file is missing or changed; with bracketing the
    // first exposure of that frame's position). Yes: the next Begin() goes on
    // with that record from frame K. No: a fresh run. Cancel (the default): no run.
    // A run is resumed only as it was shot: a record whose angle, turntable
    // model, "Fast Mode", "Reverse" or move command differ from the window's
    // is not, and neither is one that cannot be read or whose values fit no
    // run (camera::rec::RecordMisfit). The operator is told which value and why, and
    // asked whether to start a fresh run instead (Yes: Fresh; No, the
    // default: Cancel). Nothing is sent or written before the answer.
    ResumeChoice OfferResume();
    // A runner starting: only the resume its own start offered may apply.
    void ForgetResume() { resumption_.reset(); }
    // The rows of the run about to start (none: a turn of one row), for the
    // resume offer and the record Begin() makes. A record of rows is resumed
    // only by a run of as many rows of the same counts, at the row and frame
    // it broke off ("Resume the run at row R, frame F of N?").
    void SetRows(std::vector<turntable::TurnRow> rows) { rows_ = std::move(rows); }

    // A run starts shooting (`runner` "normal" or "wire release"): a new
    // record for the main window's image folder and base name, or the
    // resumed one (OfferResume). False when a resumed run could not turn the
    // table to its frame: the run ends.
    bool Begin(const std::string& runner);
    // The run goes on after a halt ("Shoot / Go"): its ending is taken back.
    void Continue();
    bool Active() const { return active_; }
    // The table position a resumed run starts at (from 1); 0 when the run
    // Begin() started is not a resumed one.
    int ResumedPosition() const { return resumedPosition_; }
    // The row a resumed turn shot in rows starts at (from 1), 0 otherwise;
    // whether what comes before that row is to be done again: at the row's
    // first frame, or when the table is turned from its start mark.
    int ResumedRow() const { return resumedRow_; }
    bool ResumeRunsLead() const { return resumeRunsLead_; }
    // A turn shot in rows: at a row's end the table is sent back to its start
    // for row `row` (from 1), and is back there, row `row` shot next. The
    // move counts are then of that row.
    void TurningBack(int row);
    void RowStarted(int row);

    // The table's move toward the next frame was sent, and its reply; another
    // command of the next frame (the stop wait "I") and its reply.
    void MoveSent(const std::string& command);
    void MoveAnswered(const std::string& reply);
    void Exchanged(const std::string& command, const std::string& reply);
    void Released();

    // A picture of the run was announced (not the second file of a pair).
    void PictureAnnounced();
    // A file of the current frame was stored at `path`.
    void FileStored(const std::string& path);
    // The viewers show the current frame's picture: the frame check runs on
    // it now; a flag goes to the status line and, with "Pause on a flagged
    // frame", becomes a stop request.
    void PictureShown(const std::string& path);
    // The frame's transfer and finishing are over: its files are described
    // and the record is written (with the ending, if one was set).
    void FrameDone();
    // How the run will have ended once the open frame is done ("complete").
    void SetEnding(const char* how);
    // A flagged frame asks the normal runner to halt before the next
    // exposure ("Pause on a flagged frame"); true once per such frame.
    bool PauseDue();

    // "Retake flagged frames": a frame the check finds not turned ("table did
    // not turn") or off in exposure ("exposure jump") is taken again at its
    // position, under its name, at most twice; the try it replaces is kept in
    // the record with why. It applies to a run of the normal runner that is
    // recorded, stores its JPEG pictures alone and does not bracket.
    bool RetakesOn() const;
    // The frame just checked is to be taken again: why ("" when it is not),
    // and whether the table is to be turned to it again.
    const std::string& RetakeReason() const { return retake_; }
    bool RetakeDue() const { return !retake_.empty(); }
    bool RetakeTurns() const { return retakeTurns_; }
    // The move toward a frame taken again is sent once more: until it is
    // answered, the table's place is in doubt (MoveAnswered settles it).
    void MoveResent(const std::string& command);
    // A release the body answered "busy": kept as a try of the next frame.
    void ReleaseBusy(const std::string& message);
    // The run halts at a stop request; "Shoot / Go" may send it on.
    void Halt();
    // The run ends now: an open frame with files is written, then the ending.
    void End(const char* how);
    // The run ends on a failed exchange with the controller: "garbled reply"
    // when something other than the reply came, "controller lost" otherwise.
    void EndOnLinkError(const turntable::LinkError& error);
    // The same for a controller procedure that stopped: `arrived` is what
    // came instead of its reply.
    void EndOnControllerFailure(const std::string& arrived);
    // The run ends on a release that brought no picture, once the camera's
    // lost notice (if any) has been delivered: "no picture" while the body is
    // still connected, "camera lost" when it was given up.
    void EndOnReleaseFailure();

    const camera::rec::RunRecord& Record() const { return record_; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    struct Resumption {
        camera::rec::RunRecord record;
        int frame = 1;       // K, from 1
        bool fromStartMark;  // the operator turns the object back to its start mark first
    };
    // Says `why` the record is not resumed and asks whether to start a fresh
    // run instead: Yes Fresh, No (the default) Cancel.
    ResumeChoice refuseResume(const std::string& why);
    // Begin() of a resumed run: the record taken up again, the table turned
    // to frame K, the counters and the file number set for it. False when
    // the table could not be turned (the run then ends).
    bool resume(const std::string& runner);
    void write();
    void collectSettings();
    void collectCamera();

    Windows& windows_;
    bool active_ = false;
    bool frameOpen_ = false;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    camera::rec::RunRecord record_;
    camera::rec::RecordWriter writer_;  // keeps each finished frame's text
    camera::rec::Frame frame_;          // the frame in progress
    camera::rec::Frame next_;           // what is known of the next frame: its move, release
    bool moveSinceLast_ = false;
    std::string ending_;
    std::string flagText_;
    std::optional<imaging::FrameSample> previous_;
    bool acrossGap_ = false;  // previous_ is not the frame before: one off in exposure came between
    std::vector<imaging::RunFigures> figures_;  // per bracket exposure
    int bracketCount_ = 1;
    bool pauseDue_ = false;
    std::string retake_;  // why the frame just checked is taken again
    bool retakeTurns_ = false;
    // The tries of a frame being taken again, kept until its next try is announced.
    std::vector<camera::rec::FrameTry> retaken_;
    bool reopen_ = false;
    int resumedPosition_ = 0;
    int resumedRow_ = 0;
    bool resumeRunsLead_ = false;
    std::vector<turntable::TurnRow> rows_;
    std::string session_;
    std::optional<Resumption> resumption_;
};

}  // namespace korva::ui
