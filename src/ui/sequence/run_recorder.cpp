#include "ui/sequence/run_recorder.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "camera/file_names.h"
#include "camera/picture_names.h"
#include "camera/setting_ids.h"
#include "core/vb.h"
#include "imaging/shown_picture.h"
#include "turntable/commands.h"
#include "turntable/link.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

#ifndef KORVA_VERSION
#error "KORVA_VERSION is set by the build"
#endif

namespace korva::ui {

namespace fs = std::filesystem;

RunRecorder::RunRecorder(Windows& app)
    : windows_(app), session_(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()) {}

ResumeChoice RunRecorder::refuseResume(const std::string& why) {
    const std::string text = Filled(tr("%1\n\nStart a fresh run instead?"), why);
    return windows_.dialogs().MsgBox(text, core::MsgButtons::YesNo, core::MsgIcon::Exclamation) ==
                   core::MsgResult::Yes
               ? ResumeChoice::Fresh
               : ResumeChoice::Cancel;
}

namespace {

std::string checkText(const std::optional<std::string>& value) {
    if (!value) return QCoreApplication::translate("korva::ui::RunRecorder", "none").toStdString();
    return *value == "1"
               ? QCoreApplication::translate("korva::ui::RunRecorder", "checked").toStdString()
               : QCoreApplication::translate("korva::ui::RunRecorder", "not checked").toStdString();
}

// The settings that make a run's angles, as the record holds them and as the
// window would run them, each one that differs as a line of its own.
std::vector<std::string> settingsThatDiffer(const camera::rec::RunRecord& r, Form2& f2) {
    std::vector<std::string> lines;
    // The window's captions as they are written; the other settings in words of the program's own.
    const auto differ = [&lines](const std::string& what, const std::string& run,
                                 const std::string& window) {
        if (run != window)
            lines.push_back(
                Filled(QCoreApplication::translate("korva::ui::RunRecorder",
                                                   "%1: %2 in the run, %3 in the window"),
                       what, run, window));
    };
    differ("Deg of Rotation", core::NumberText(r.degrees),
           core::NumberText(core::Val(f2.Combo3.Text())));
    differ(
        QCoreApplication::translate("korva::ui::RunRecorder", "turntable model").toStdString(),
        camera::rec::Setting(r, "turntable model")
            .value_or(QCoreApplication::translate("korva::ui::RunRecorder", "none").toStdString()),
        f2.Combo5.Text());
    differ("Fast Mode", checkText(camera::rec::Setting(r, "fast mode")),
           checkText(std::to_string(f2.Check2.Value())));
    differ("Reverse", checkText(camera::rec::Setting(r, "reverse")),
           checkText(std::to_string(f2.Check13.Value())));
    try {
        const turntable::MoveCommand move = turntable::BuildMoveCommand(
            f2.Combo3.Text(), f2.Combo2.Text(), f2.Combo5.Text(), f2.Check13.Value() == 1);
        differ(QCoreApplication::translate("korva::ui::RunRecorder", "move command").toStdString(),
               camera::rec::Setting(r, "move command")
                   .value_or(
                       QCoreApplication::translate("korva::ui::RunRecorder", "none").toStdString()),
               move.command);
        differ(
            QCoreApplication::translate("korva::ui::RunRecorder", "steps per turn").toStdString(),
            std::to_string(r.stepsPerTurn), move.pulsesText);
    } catch (const core::Overflow&) {
        // No move for the window's settings: the run refuses them itself.
    }
    return lines;
}

}  // namespace

ResumeChoice RunRecorder::OfferResume() {
    resumption_.reset();
    Form2& f2 = windows_.form2();
    if (f2.Text4.Text() == "Image Folder" || !camera::PlainFileName(f2.Text5.Text()))
        return ResumeChoice::Fresh;
    const fs::path folder = f2.Text4.Text();
    const fs::path path = camera::rec::RecordPath(folder, f2.Text5.Text());
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return ResumeChoice::Fresh;
    std::string error;
    bool unfit = false;
    std::optional<camera::rec::RunRecord> r = camera::rec::ReadRecord(path, &error, &unfit);
    const std::string file = path.filename().string();
    if (!r) {
        // The reason without the path it starts with: the file is named once.
        if (const std::string lead = path.string() + ": "; error.starts_with(lead))
            error.erase(0, lead.size());
        return refuseResume(Filled(
            unfit ? tr("%1 is of another run: %2.") : tr("%1 cannot be read: %2."), file, error));
    }
    int positions =
        static_cast<int>(core::WholeWithin(core::Val(core::Mid(f2.Combo2.Text(), 1, 3)), 1, 999));
    if (!rows_.empty()) {
        positions = 0;
        for (const turntable::TurnRow& row : rows_) positions += turntable::TurnRowShots(row);
    }
    const int bracket = f2.Check6.Value() == 1 ? 3 : 1;
    const char* runner = f2.Check8.Value() == 1 ? "wire release" : "normal";
    // A turn in rows goes on only with the same rows.
    bool sameRows = r->rows.size() == rows_.size();
    for (std::size_t i = 0; sameRows && i < rows_.size(); ++i)
        sameRows = r->rows[i].shots == turntable::TurnRowShots(rows_[i]);
    // A record of another size, name or runner leaves the overwrite question.
    if (r->howItEnded == camera::rec::kComplete || r->baseName != f2.Text5.Text() ||
        r->positions != positions || r->shots != positions * bracket || r->runner != runner ||
        !sameRows)
        return ResumeChoice::Fresh;
    // Positions listed after the shot count ("24 7") are passed over by the
    // wire-release runner, so its frames are not one a position: such a run
    // starts afresh.
    if (runner == std::string("wire release") &&
        core::Mid(f2.Combo2.Text(), 4, 100).find_first_not_of(' ') != std::string::npos)
        return ResumeChoice::Fresh;
    if (const std::string misfit = camera::rec::RecordMisfit(*r); !misfit.empty())
        return refuseResume(Filled(tr("%1 is of another run: %2."), file, misfit));
    // The rest of a run goes on as its start went: with other settings the
    // two halves would not make one turn, and the window would show what the
    // run does not do.
    if (const std::vector<std::string> lines = settingsThatDiffer(*r, f2); !lines.empty()) {
        std::string text = Filled(
            tr("The unfinished run of %1 was shot with other settings than the window's:"), file);
        for (const std::string& line : lines) text += "\n" + line;
        return refuseResume(text + "\n" + Filled(tr("Set them back to resume it.")));
    }
    std::string why;
    const std::size_t unfinished = camera::rec::FirstChangedFrame(*r, folder, &why);
    const bool changed = unfinished < r->frames.size();
    // A bracketed position is taken again whole: its exposures are one
    // release sequence of the body's.
    const std::size_t first = unfinished - unfinished % static_cast<std::size_t>(bracket);
    const int k = static_cast<int>(first) + 1;
    if (k > r->shots) return ResumeChoice::Fresh;
    const bool unanswered = r->movesSent != r->movesAcknowledged;
    const bool anew = r->session != session_;
    const std::optional<camera::rec::FrameSlot> slot = camera::rec::SlotOf(*r, k);
    // The moves were counted from the start of another row than frame K's.
    const bool otherRow = slot && slot->row > 0 && r->tableRow != slot->row;
    std::string text = Filled(tr("Resume the run at frame %1 of %2?"), k, r->shots);
    if (slot && slot->row > 0) {
        const int exposures = r->rows[static_cast<std::size_t>(slot->row - 1)].shots * bracket;
        const int within = (slot->position - 1) * bracket + slot->bracket + 1;
        text =
            Filled(tr("Resume the run at row %1, frame %2 of %3?"), slot->row, within, exposures);
    }
    if (changed)
        text += "\n\n" + Filled(first < unfinished
                                    ? tr("%1: the run goes on from the first exposure of its "
                                         "position.")
                                    : tr("%1: the run goes on from there."),
                                why);
    if (unanswered || anew || otherRow)
        text +=
            "\n\n" + Filled(unanswered ? tr("The table's last move was not acknowledged, so its "
                                            "position is not known: turn the object back to its "
                                            "start mark first. The table is then turned to frame "
                                            "%1.")
                            : anew     ? tr("The controller has been found anew since, so its "
                                                "position is not known: turn the object back to its "
                                                "start mark first. The table is then turned to frame "
                                                "%1.")
                                       : tr("The table was turned for another row, so its position "
                                                "is not known: turn the object back to its start mark "
                                                "first. The table is then turned to frame %1."),
                            k);
    switch (
        windows_.dialogs().MsgBox(text, core::MsgButtons::YesNoCancel, core::MsgIcon::Question)) {
        case core::MsgResult::Yes:
            resumption_ = Resumption{std::move(*r), k, unanswered || anew || otherRow};
            return ResumeChoice::Resume;
        case core::MsgResult::No:
            return ResumeChoice::Fresh;
        default:
            return ResumeChoice::Cancel;
    }
}

bool RunRecorder::resume(const std::string& runner) {
    Resumption r = std::move(*resumption_);
    resumption_.reset();
    Form2& f2 = windows_.form2();
    Form1& f1 = windows_.form1();
    record_ = std::move(r.record);
    record_.runner = runner;
    record_.session = session_;
    record_.ended.clear();
    record_.howItEnded.clear();
    record_.frames.resize(static_cast<std::size_t>(r.frame - 1));
    folder_ = f2.Text4.Text();
    path_ = camera::rec::RecordPath(folder_, record_.baseName);
    bracketCount_ = record_.positions > 0 ? std::max(1, record_.shots / record_.positions) : 1;
    figures_.assign(static_cast<std::size_t>(bracketCount_), {});
    const int resumedRow =
        camera::rec::SlotOf(record_, r.frame).value_or(camera::rec::FrameSlot{}).row;
    for (const camera::rec::Frame& f : record_.frames) {
        // Each row is judged on its own frames.
        if (!f.check.measured || f.row != resumedRow) continue;
        imaging::RunFigures& run =
            figures_[static_cast<std::size_t>(std::clamp(f.bracket, 0, bracketCount_ - 1))];
        run.luminances.push_back(f.check.luminance);
        if (f.check.difference >= 0 && f.bracket == 0)
            run.differences.push_back(f.check.difference);
    }
    // Where the table stands, in steps from the run's (or the row's) start,
    // and where frame K is.
    const camera::rec::FrameSlot slot =
        camera::rec::SlotOf(record_, r.frame).value_or(camera::rec::FrameSlot{});
    const int position = slot.position;
    const long long move = slot.row > 0
                               ? record_.rows[static_cast<std::size_t>(slot.row - 1)].stepsPerMove
                               : record_.stepsPerMove;
    const long long at = r.fromStartMark ? 0 : record_.movesAcknowledged * move;
    const long long target = static_cast<long long>(position - 1) * move;
    long long turn = target - at;
    // The shorter way round is not taken: the table turns as the run turns it.
    if (record_.stepsPerTurn > 0) {
        turn %= record_.stepsPerTurn;
        if (turn != 0 && (turn < 0) != (move < 0))
            turn += move < 0 ? -record_.stepsPerTurn : record_.stepsPerTurn;
    }
    if (const turntable::ControllerResult turned = windows_.controller().Turn(turn); !turned) {
        active_ = true;
        EndOnControllerFailure(turned.arrived);
        return false;
    }
    record_.movesSent = record_.movesAcknowledged = position - 1;
    // A row is numbered from the run's first number, as its shots count.
    int done = r.frame - 1;
    int exposures = record_.shots;
    if (slot.row > 0) {
        record_.tableRow = slot.row;
        done = (position - 1) * bracketCount_ + slot.bracket;
        exposures = record_.rows[static_cast<std::size_t>(slot.row - 1)].shots * bracketCount_;
    }
    f1.Text21.SetText(std::to_string(exposures - done));
    f2.Text6.SetText(
        std::to_string(core::WholeWithin(core::Val(record_.firstNumber), 0, 999999999) + done));
    f2.Text19.SetText("0");
    resumedPosition_ = position;
    resumedRow_ = slot.row;
    resumeRunsLead_ = slot.row > 0 && (done == 0 || r.fromStartMark);
    // The wire-release runner counts its positions on the status line itself.
    if (runner == "normal")
        f2.Text2.SetText(
            slot.row > 0
                ? Filled(tr("Run resumed at row %1, frame %2 of %3"), slot.row, done + 1, exposures)
                : Filled(tr("Run resumed at frame %1 of %2"), r.frame, record_.shots));
    next_ = {};
    ending_.clear();
    flagText_.clear();
    previous_.reset();
    // Frame K is checked against frame K - 1 as in a run without the break:
    // that frame's stored picture is read once, as the viewers read it. The
    // table was sent on to frame K's position since, by the run or now.
    moveSinceLast_ = r.frame > 1 && record_.frames.back().row == slot.row;
    if (moveSinceLast_ && record_.frames.back().check.measured) {
        for (const camera::rec::StoredFile& file : record_.frames.back().files) {
            QString extension = QString::fromStdString(fs::path(file.name).extension().string());
            extension = extension.toLower();
            if (extension != ".jpg" && extension != ".jpeg") continue;
            const QImage picture = imaging::ReadShownPicture(folder_ / file.name);
            if (!picture.isNull()) previous_ = imaging::SampleFrame(picture);
            break;
        }
    }
    pauseDue_ = false;
    acrossGap_ = false;
    retake_.clear();
    retakeTurns_ = false;
    retaken_.clear();
    reopen_ = false;
    frameOpen_ = false;
    active_ = true;
    write();
    return true;
}

void RunRecorder::collectSettings() {
    Form2& f2 = windows_.form2();
    Form1& f1 = windows_.form1();
    camera::rec::Fields& s = record_.settings;
    s = {{"shots", f2.Combo2.Text()},
         {"degrees", f2.Combo3.Text()},
         {"turntable model", f2.Combo5.Text()},
         {"fast mode", std::to_string(f2.Check2.Value())},
         {"speed", f2.Combo4.Text()},
         {"move command", f1.Text20.Text()},
         {"pulses per turn", f1.Text4[Form1::kRows - 1]->Text()},
         {"delay before shutter", f2.Combo1.Text()},
         {"delay before turntable", f2.Combo7.Text()},
         {"reverse", std::to_string(f2.Check13.Value())},
         {"bracketing", std::to_string(f2.Check6.Value())},
         {"raw and jpeg", std::to_string(f2.Check9.Value())},
         {"auto save", std::to_string(f2.Check3.Value())},
         {"crop", std::to_string(f2.Check23.Value())},
         {"crop rectangle", f2.Text39.Text() + "," + f2.Text40.Text() + " size " +
                                f2.Text36.Text() + "x" + f2.Text35.Text()},
         {"reduction", std::to_string(f2.Check22.Value())},
         {"reduction factor", f2.Combo9.Text()},
         {"image folder", f2.Text4.Text()}};
    // The table rows the run sends, so a run can be told from its table.
    std::string rows;
    for (int r = 1; r < Form1::kRows; ++r) {
        const std::string action = f1.Combo1[r]->Text();
        rows += f1.Text4[r]->Text() + (action.empty() ? "" : " [" + action + "]") + "; ";
    }
    s.emplace_back("motion table", rows);
}

void RunRecorder::collectCamera() {
    camera::Camera& cam = windows_.camera();
    camera::rec::Fields& c = record_.camera;
    c.clear();
    auto text = [&c](const char* name, const camera::CamResult<std::string>& r) {
        if (r) c.emplace_back(name, r.value());
    };
    auto index = [&c](const char* name, const camera::CamResult<std::int32_t>& r) {
        if (r) c.emplace_back(name, std::to_string(r.value()));
    };
    text("model", cam.GetModelName());
    text("serial", cam.GetSerialNumber());
    text("owner", cam.GetOwnerName());
    // Read once here; a body that cannot tell a value leaves it out.
    (void)cam.ReadSettings();
    index("aperture index", cam.GetSettingIndex(camera::kAperture));
    index("shutter index", cam.GetSettingIndex(camera::kShutterTime));
    index("iso index", cam.GetSettingIndex(camera::kIso));
    index("quality index", cam.GetSettingIndex(camera::kImageQuality));
    if (cam.HasPictureStyle().value_or(false)) {
        index("style", cam.GetStyleValue(camera::kStyle));
        index("white balance shift amber-blue", cam.GetWbShift(camera::kAmberBlue));
        index("white balance shift green-magenta", cam.GetWbShift(camera::kGreenMagenta));
    }
}

bool RunRecorder::Begin(const std::string& runner) {
    Form2& f2 = windows_.form2();
    active_ = false;
    frameOpen_ = false;
    resumedPosition_ = 0;
    resumedRow_ = 0;
    resumeRunsLead_ = false;
    if (resumption_ && resumption_->record.runner == runner) return resume(runner);
    resumption_.reset();
    if (f2.Check7.Value() == 1 || f2.Check3.Value() != 1 || f2.Text4.Text() == "Image Folder" ||
        !camera::PlainFileName(f2.Text5.Text()))
        return true;
    record_ = {};
    folder_ = f2.Text4.Text();
    path_ = camera::rec::RecordPath(folder_, f2.Text5.Text());
    record_.version = KORVA_VERSION;
    record_.runner = runner;
    record_.session = session_;
    record_.started = camera::rec::NowText();
    record_.baseName = f2.Text5.Text();
    record_.firstNumber = camera::PictureNumberPart(f2.Text6.Text(), false, "");
    bracketCount_ = f2.Check6.Value() == 1 ? 3 : 1;
    record_.positions =
        static_cast<int>(core::WholeWithin(core::Val(core::Mid(f2.Combo2.Text(), 1, 3)), 1, 999));
    record_.shots = record_.positions * bracketCount_;
    record_.degrees = core::Val(f2.Combo3.Text());
    record_.stepsPerMove = static_cast<long long>(core::Val(windows_.form1().Text20.Text()));
    if (windows_.form1().Text20.Text().find('-') != std::string::npos && record_.stepsPerMove > 0)
        record_.stepsPerMove = -record_.stepsPerMove;
    record_.stepsPerTurn =
        static_cast<long long>(core::Val(windows_.form1().Text4[Form1::kRows - 1]->Text()));
    if (!rows_.empty()) {
        record_.positions = 0;
        for (const turntable::TurnRow& row : rows_) {
            camera::rec::RecordRow kept{turntable::TurnRowShots(row), row.note,
                                        turntable::RowLeadName(row.lead), row.text, 0};
            try {
                const turntable::MoveCommand m =
                    turntable::BuildMoveCommand(f2.Combo3.Text(), std::to_string(kept.shots),
                                                f2.Combo5.Text(), f2.Check13.Value() == 1);
                kept.stepsPerMove = static_cast<long long>(core::Val(m.command));
                if (m.command.find('-') != std::string::npos && kept.stepsPerMove > 0)
                    kept.stepsPerMove = -kept.stepsPerMove;
            } catch (const core::Overflow&) {
                // The run refused such a row before it began.
            }
            record_.positions += kept.shots;
            record_.rows.push_back(std::move(kept));
        }
        record_.shots = record_.positions * bracketCount_;
        record_.tableRow = 1;
    }
    collectSettings();
    collectCamera();
    next_ = {};
    ending_.clear();
    flagText_.clear();
    previous_.reset();
    figures_.assign(static_cast<std::size_t>(bracketCount_), {});
    moveSinceLast_ = false;
    pauseDue_ = false;
    acrossGap_ = false;
    retake_.clear();
    retakeTurns_ = false;
    retaken_.clear();
    reopen_ = false;
    active_ = true;
    write();
    return true;
}

void RunRecorder::TurningBack(int row) {
    if (!active_) return;
    // Sent and not yet answered: a break now leaves the table's place unknown.
    record_.tableRow = row;
    record_.movesSent = 1;
    record_.movesAcknowledged = 0;
    write();
}

void RunRecorder::RowStarted(int row) {
    if (!active_) return;
    record_.tableRow = row;
    record_.movesSent = record_.movesAcknowledged = 0;
    // Each row is judged on its own: another height looks otherwise.
    previous_.reset();
    acrossGap_ = false;
    figures_.assign(static_cast<std::size_t>(bracketCount_), {});
    moveSinceLast_ = false;
    write();
}

void RunRecorder::Continue() {
    if (!active_) return;
    ending_.clear();
    record_.ended.clear();
    record_.howItEnded.clear();
}

void RunRecorder::MoveSent(const std::string& command) {
    if (!active_) return;
    ++record_.movesSent;
    moveSinceLast_ = true;
    next_.exchanges.push_back({command, "", camera::rec::NowText(), ""});
    next_.times.emplace_back("move", camera::rec::NowText());
}

void RunRecorder::MoveAnswered(const std::string& reply) {
    if (!active_) return;
    ++record_.movesAcknowledged;
    for (auto it = next_.exchanges.rbegin(); it != next_.exchanges.rend(); ++it) {
        if (it->answeredAt.empty()) {
            it->reply = reply;
            it->answeredAt = camera::rec::NowText();
            break;
        }
    }
}

void RunRecorder::Exchanged(const std::string& command, const std::string& reply) {
    if (!active_) return;
    const std::string now = camera::rec::NowText();
    next_.exchanges.push_back({command, reply, now, now});
    if (command == "I") next_.times.emplace_back("settle", now);
}

void RunRecorder::Released() {
    if (!active_) return;
    next_.times.emplace_back("release", camera::rec::NowText());
}

void RunRecorder::PictureAnnounced() {
    if (!active_) return;
    // A halted normal run that was sent on again. A wire-release run's last
    // picture may come after its halt; "Shoot / Go" sends that run on itself.
    if (!ending_.empty() && ending_ != camera::rec::kComplete && record_.runner == "normal")
        Continue();
    if (frameOpen_) FrameDone();
    frame_ = std::move(next_);
    next_ = {};
    const int index = static_cast<int>(record_.frames.size()) + 1;
    if (reopen_) {
        // The frame is taken again: its earlier tries come first.
        reopen_ = false;
        retaken_.insert(retaken_.end(), std::make_move_iterator(frame_.tries.begin()),
                        std::make_move_iterator(frame_.tries.end()));
        frame_.tries = std::move(retaken_);
        retaken_.clear();
    }
    frame_.index = index;
    frame_.position = (index - 1) / bracketCount_ + 1;
    frame_.bracket = bracketCount_ > 1 ? (index - 1) % bracketCount_ : 0;
    long long move = record_.stepsPerMove;
    if (!record_.rows.empty()) {
        // A picture beyond the rows' count keeps the last row's numbers.
        const camera::rec::FrameSlot slot =
            camera::rec::SlotOf(record_, std::min(index, record_.shots))
                .value_or(camera::rec::FrameSlot{});
        frame_.row = slot.row;
        frame_.position = slot.position;
        frame_.bracket = slot.bracket;
        if (slot.row > 0) move = record_.rows[static_cast<std::size_t>(slot.row - 1)].stepsPerMove;
    }
    frame_.angleSteps = static_cast<long long>(frame_.position - 1) * move;
    frame_.angleDeg = record_.stepsPerTurn > 0 ? 360.0 * static_cast<double>(frame_.angleSteps) /
                                                     static_cast<double>(record_.stepsPerTurn)
                                               : 0;
    frame_.times.emplace_back("announcement", camera::rec::NowText());
    frameOpen_ = true;
}

void RunRecorder::FileStored(const std::string& path) {
    if (!active_ || !frameOpen_) return;
    camera::rec::StoredFile f;
    f.name = fs::path(path).filename().string();
    frame_.files.push_back(f);
}

void RunRecorder::PictureShown(const std::string& path) {
    if (!active_ || !frameOpen_) return;
    Form2& f2 = windows_.form2();
    const PictureBox& preview = f2.Image1;
    // With "No Display" the preview holds an older picture: nothing to check.
    if (preview.FileName() != path || !preview.HasPicture()) return;
    imaging::FrameSample sample = imaging::SampleFrame(preview.Picture());
    camera::rec::FrameCheck& c = frame_.check;
    c.measured = true;
    c.luminance = sample.luminance;
    c.clipped = sample.clipped;
    c.difference = previous_ ? imaging::FrameDifference(*previous_, sample) : -1;
    // Bracketed exposures are judged against their own kind; the table turns
    // only before a position's first exposure.
    imaging::RunFigures& run = figures_[static_cast<std::size_t>(frame_.bracket)];
    const bool moved = moveSinceLast_ && frame_.bracket == 0;
    c.flags = imaging::FrameFlags(c.difference, c.luminance, c.clipped, moved, run,
                                  windows_.settings().frameLimits);
    const auto flagged = [&c](const char* flag) {
        return std::find(c.flags.begin(), c.flags.end(), flag) != c.flags.end();
    };
    const bool stayed = moved && flagged(imaging::kTableDidNotTurn);
    const bool jumped = flagged(imaging::kExposureJump);
    retake_.clear();
    retakeTurns_ = false;
    // Tries the check turned down so far; a busy release took no picture.
    const auto retakes = std::count_if(
        frame_.tries.begin(), frame_.tries.end(),
        [](const camera::rec::FrameTry& t) { return !t.why.starts_with("camera busy"); });
    if ((stayed || jumped) && RetakesOn() && retakes < 2) {
        // Taken again before the run goes on: this try counts for nothing in
        // the run's figures, and the next is judged against the same frame.
        retake_ = stayed && jumped
                      ? std::string(imaging::kTableDidNotTurn) + ", " + imaging::kExposureJump
                  : stayed ? imaging::kTableDidNotTurn
                           : imaging::kExposureJump;
        retakeTurns_ = stayed;
        flagText_.clear();
        f2.Text2.SetText("Frame " + std::to_string(frame_.index) + ": " + retake_ +
                         ", taken again");
        return;
    }
    // A frame that did not turn would pull the median down for the rest. One
    // off in exposure differs by its light, not by the turn, and so does the
    // next frame from it: its difference would push the median up until
    // turned frames read as still, and the next frame is judged against the
    // last frame before it. A difference across such a gap spans two moves
    // and is not the run's either.
    const bool jump = flagged(imaging::kExposureJump);
    if (moved && c.difference >= 0 && !flagged(imaging::kTableDidNotTurn) && !jump && !acrossGap_)
        run.differences.push_back(c.difference);
    if (!jump) run.luminances.push_back(c.luminance);
    acrossGap_ = jump && previous_.has_value();
    if (!acrossGap_) previous_ = std::move(sample);
    moveSinceLast_ = false;
    flagText_.clear();
    if (c.flags.empty()) return;
    // The flags are the frame check's own words, as the run's record keeps them.
    std::string flags;
    for (std::size_t i = 0; i < c.flags.size(); ++i) flags += (i ? ", " : "") + c.flags[i];
    flagText_ = Filled(tr("Frame %1: %2"), frame_.index, flags);
    f2.Text2.SetText(flagText_);
    if (f2.Check30.Value() != 1) return;
    // The wire-release runner reads the stop request at its next "Loop Back"
    // row; the normal runner halts before its next exposure (PauseDue).
    if (f2.Check8.Value() == 1)
        f2.Check10.SetValue(1);
    else
        pauseDue_ = true;
}

void RunRecorder::FrameDone() {
    if (!active_) return;
    if (frameOpen_) {
        frameOpen_ = false;
        frame_.times.emplace_back("download", camera::rec::NowText());
        std::vector<camera::rec::StoredFile> described;
        for (const camera::rec::StoredFile& f : frame_.files) {
            std::string error;
            // A file that cannot be read now was not stored: the frame leaves it out.
            if (std::optional<camera::rec::StoredFile> d =
                    camera::rec::DescribeFile(folder_ / f.name, &error))
                described.push_back(*d);
        }
        frame_.files = std::move(described);
        frame_.times.emplace_back("finishing", camera::rec::NowText());
        if (!retake_.empty()) {
            // The try the next one replaces, with why.
            retaken_.insert(retaken_.end(), std::make_move_iterator(frame_.tries.begin()),
                            std::make_move_iterator(frame_.tries.end()));
            retaken_.push_back(
                camera::rec::FrameTry{retake_, std::move(frame_.exchanges), std::move(frame_.files),
                                      std::move(frame_.times), std::move(frame_.check)});
            retake_.clear();
            reopen_ = true;
        } else if (!frame_.files.empty()) {
            record_.frames.push_back(std::move(frame_));
        }
        frame_ = {};
        // The status line keeps the flag after the run's own messages.
        if (!flagText_.empty()) windows_.form2().Text2.SetText(flagText_);
    }
    if (!ending_.empty()) {
        record_.howItEnded = ending_;
        record_.ended = camera::rec::NowText();
    }
    write();
    if (!ending_.empty() && ending_ == camera::rec::kComplete) active_ = false;
}

void RunRecorder::SetEnding(const char* how) {
    if (active_) ending_ = how;
}

bool RunRecorder::RetakesOn() const {
    const Form2& f2 = windows_.form2();
    return active_ && record_.runner == "normal" && bracketCount_ == 1 &&
           f2.chkRetake.Value() == 1 && f2.Check9.Value() == 0 && f2.Check8.Value() == 0;
}

void RunRecorder::MoveResent(const std::string& command) {
    if (!active_) return;
    // The move counted once already; the table stands a move short of the count.
    if (record_.movesAcknowledged > 0) --record_.movesAcknowledged;
    moveSinceLast_ = true;
    next_.exchanges.push_back({command, "", camera::rec::NowText(), ""});
    next_.times.emplace_back("move", camera::rec::NowText());
}

void RunRecorder::ReleaseBusy(const std::string& message) {
    if (!active_) return;
    next_.tries.push_back(camera::rec::FrameTry{
        "camera busy: " + message, {}, {}, {{"release", camera::rec::NowText()}}, {}});
}

bool RunRecorder::PauseDue() {
    const bool due = pauseDue_;
    pauseDue_ = false;
    return due;
}

void RunRecorder::Halt() {
    if (!active_) return;
    ending_ = camera::rec::kStoppedByOperator;
    record_.howItEnded = ending_;
    record_.ended = camera::rec::NowText();
    write();
}

void RunRecorder::End(const char* how) {
    if (!active_) return;
    ending_ = how;
    // A move sent as the picture was announced is still to be acknowledged
    // when the camera fails or the program closes: its "*" is taken now
    // (within the reply bound), so the record knows where the table stands
    // and no stale "*" is left for the next exchange.
    if (ending_ != camera::rec::kControllerLost && ending_ != camera::rec::kGarbledReply) {
        try {
            while (record_.movesAcknowledged < record_.movesSent)
                MoveAnswered(windows_.link().WaitWholeStar().text);
        } catch (const turntable::LinkError&) {
        }
    }
    FrameDone();
    active_ = false;
}

void RunRecorder::EndOnLinkError(const turntable::LinkError& error) {
    const auto* timeout = dynamic_cast<const turntable::LinkTimeout*>(&error);
    EndOnControllerFailure(timeout ? timeout->arrived : std::string());
}

void RunRecorder::EndOnControllerFailure(const std::string& arrived) {
    End(!arrived.empty() ? camera::rec::kGarbledReply : camera::rec::kControllerLost);
}

void RunRecorder::EndOnReleaseFailure() {
    End(windows_.form2().Option1.Value() ? camera::rec::kNoPicture : camera::rec::kCameraLost);
}

void RunRecorder::write() {
    std::string error;
    if (!writer_.Write(path_, record_, &error))
        windows_.form2().Text2.SetText(Filled(tr("Run record not written: %1"), error));
}

}  // namespace korva::ui
