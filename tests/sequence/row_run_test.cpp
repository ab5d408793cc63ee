// A turn shot in rows on the simulated studio: each row shot from the
// table's start under its own names and count, what comes before a row (the
// operator's prompt, the tilt commands) done between the turn back and the
// row's first exposure, "Stop" at a prompt and the resume at that row, and a
// rows table refused line by line before anything moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/run_record.h"
#include "capture_fixture.h"
#include "support/event_loop.h"
#include "ui/sequence/frm_rows.h"
#include "ui/sequence/run_recorder.h"

namespace korva {
namespace {

namespace fs = std::filesystem;

// The difference of two table angles, the short way round.
double apart(double a, double b) {
    const double d = WrappedDegrees(a - b);
    return std::min(d, 360.0 - d);
}

std::string rowName(int row, int number) {
    char name[40];
    std::snprintf(name, sizeof name, "Vase_r%d_%04d.jpg", row, number);
    return name;
}

class RowRun : public CaptureRun {
  protected:
    void setRows(const std::vector<turntable::TurnRow>& rows) {
        ui::frmRows& w = s.app.rowsWindow();
        w.SetRows(rows);
        w.Check1.SetValue(1);
    }
    bool waitPrompt(double seconds = 20) {
        return test::RunEventsUntil([this] { return s.app.form1().RowPromptWaiting(); }, seconds);
    }
    double tableAngle() { return s.sim.stage().angleDeg; }
    int stored() {
        int n = 0;
        for (const auto& e : fs::directory_iterator(pictures)) n += e.path().extension() == ".jpg";
        return n;
    }
    // Every picture of row `row` (of `shots` positions, moved `move` steps
    // each on a 6400-step turn) exists and was taken at its position from
    // the table's start.
    void expectRow(int row, int shots, double move) {
        for (int p = 1; p <= shots; ++p) {
            const fs::path file = pictures / rowName(row, p);
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_LT(apart(StudioAngleOf(file), (p - 1) * move * 360.0 / 6400), 0.2) << file;
        }
        EXPECT_FALSE(fs::exists(pictures / rowName(row, shots + 1)));
    }
    camera::rec::RunRecord record() {
        std::string error;
        std::optional<camera::rec::RunRecord> r =
            camera::rec::ReadRecord(camera::rec::RecordPath(pictures, "Vase"), &error);
        EXPECT_TRUE(r) << error;
        return r.value_or(camera::rec::RunRecord{});
    }
};

TEST_F(RowRun, EachRowIsShotFromTheTableStartUnderItsOwnNamesAndCount) {
    setUp("12", "360");
    setRows({{"4", "camera at 0°", turntable::RowLead::Nothing, ""},
             {"3", "camera at 30°", turntable::RowLead::Prompt,
              turntable::DefaultRowPrompt(2, "camera at 30°")},
             {"4", "camera at 60°", turntable::RowLead::Tilt, "30A;1G"}});
    ui::Form2& f2 = s.app.form2();
    start();
    ASSERT_TRUE(waitPrompt()) << f2.Text2.Text();
    // Row 1 is done and the table is back at its start; nothing more is shot
    // until the operator answers.
    EXPECT_EQ(stored(), 4);
    EXPECT_LT(apart(tableAngle(), 0), 0.1);
    EXPECT_EQ(s.app.rowsWindow().Label2.Caption(),
              "Set the camera for row 2: camera at 30°, then press Continue");
    EXPECT_TRUE(s.app.rowsWindow().Command2.isEnabled());
    EXPECT_EQ(f2.Combo2.Text(), "3");
    EXPECT_EQ(f2.Text21.Text(), "Start");
    const long released = calls("ReleaseShutter");
    test::RunEventsFor(0.3);
    EXPECT_EQ(calls("ReleaseShutter"), released);

    s.sim.clearReceived();
    s.app.rowsWindow().Command2_Click();
    ASSERT_TRUE(waitDone());
    EXPECT_FALSE(s.app.rowsWindow().Command2.isEnabled());
    // Row 2's three moves of 2133 steps leave one step of the turn, made up
    // by the turn back; then the tilt, each command answered, then row 3.
    const std::vector<std::string> c = s.sim.commands();
    const auto tilt = std::find(c.begin(), c.end(), "30A");
    ASSERT_NE(tilt, c.end());
    ASSERT_GE(tilt - c.begin(), 2);
    EXPECT_EQ(std::vector<std::string>(tilt - 2, tilt + 3),
              (std::vector<std::string>{"-1S", "I", "30A", "1G", "-1600S"}));
    EXPECT_EQ(std::count(c.begin(), c.end(), "-2133S"), 3);

    expectRow(1, 4, -1600);
    expectRow(2, 3, -2133);
    expectRow(3, 4, -1600);
    EXPECT_EQ(stored(), 11);
    // Each picture was finished under its row's name.
    EXPECT_EQ(f2.Text2.Text().find("Not finished"), std::string::npos) << f2.Text2.Text();
    EXPECT_FALSE(fs::exists(pictures / "Vase0001.jpg"));
    // The operator's count is back, and the numbers moved on once.
    EXPECT_EQ(f2.Combo2.Text(), "12");
    EXPECT_EQ(f2.Text6.Text(), "101");

    const camera::rec::RunRecord r = record();
    EXPECT_EQ(r.howItEnded, camera::rec::kComplete);
    EXPECT_EQ(camera::rec::RecordMisfit(r), "");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[1].shots, 3);
    EXPECT_EQ(r.rows[1].stepsPerMove, -2133);
    EXPECT_EQ(r.rows[2].before, "tilt");
    EXPECT_EQ(r.shots, 11);
    ASSERT_EQ(r.frames.size(), 11u);
    EXPECT_EQ(r.frames[4].row, 2);
    EXPECT_EQ(r.frames[4].position, 1);
    EXPECT_EQ(r.frames[4].files.front().name, "Vase_r2_0001.jpg");
    EXPECT_NEAR(r.frames[6].angleDeg, -2 * 2133 * 360.0 / 6400, 0.01);
    // The tilt's exchanges are the first frame of its row's.
    const auto& x = r.frames[7].exchanges;
    EXPECT_TRUE(std::any_of(x.begin(), x.end(),
                            [](const camera::rec::Exchange& e) { return e.command == "1G"; }));
}

TEST_F(RowRun, APartTurnIsTurnedBackTheWayItCameForEachRow) {
    setUp("12", "180");
    setRows(
        {{"3", "", turntable::RowLead::Nothing, ""}, {"3", "", turntable::RowLead::Nothing, ""}});
    s.sim.clearReceived();
    start();
    ASSERT_TRUE(waitDone());
    // Three shots over 180 degrees: two moves of 1600 steps, then 3200 back.
    EXPECT_EQ(s.sent("3200S"), 1);
    expectRow(1, 3, -1600);
    expectRow(2, 3, -1600);
    EXPECT_EQ(record().howItEnded, camera::rec::kComplete);
}

TEST_F(RowRun, StopAtARowPromptEndsTheRunAndTheNextStartResumesAtThatRow) {
    setUp("12", "360");
    setRows({{"3", "", turntable::RowLead::Nothing, ""},
             {"3", "camera at 30°", turntable::RowLead::Prompt,
              turntable::DefaultRowPrompt(2, "camera at 30°")}});
    ui::Form2& f2 = s.app.form2();
    start();
    ASSERT_TRUE(waitPrompt());
    s.app.rowsWindow().Command3_Click();
    EXPECT_EQ(f2.Text21.Text(), "Done");
    EXPECT_EQ(f2.Text2.Text(), "Stopped by the operator before row 2");
    EXPECT_EQ(f2.Combo2.Text(), "12");
    EXPECT_FALSE(s.app.rowsWindow().Command3.isEnabled());
    EXPECT_EQ(record().howItEnded, camera::rec::kStoppedByOperator);
    EXPECT_EQ(record().frames.size(), 3u);
    test::RunEventsFor(0.2);
    EXPECT_EQ(stored(), 3);

    s.dialogs.clear();
    s.dialogs.queue(core::MsgResult::Yes);
    start();
    ASSERT_FALSE(s.dialogs.messages().empty());
    EXPECT_EQ(s.dialogs.messages().front(), "Resume the run at row 2, frame 1 of 3?");
    // Row 2 has not been set up yet: its prompt comes again.
    ASSERT_TRUE(waitPrompt());
    s.app.rowsWindow().Command2_Click();
    ASSERT_TRUE(waitDone());
    expectRow(1, 3, -2133);
    expectRow(2, 3, -2133);
    EXPECT_EQ(stored(), 6);
    const camera::rec::RunRecord r = record();
    EXPECT_EQ(r.howItEnded, camera::rec::kComplete);
    EXPECT_EQ(r.frames.size(), 6u);
    EXPECT_EQ(camera::rec::RecordMisfit(r), "");
}

TEST_F(RowRun, ABadRowsTableIsRefusedLineByLineBeforeAnythingMoves) {
    setUp("12", "360");
    ui::frmRows& w = s.app.rowsWindow();
    setRows({{"12", "", turntable::RowLead::Nothing, ""},
             {"0", "", turntable::RowLead::Nothing, ""},
             {"81", "", turntable::RowLead::Nothing, ""},
             {"12", "", turntable::RowLead::Prompt, ""},
             {"12", "camera\tlow", turntable::RowLead::Nothing, ""}});
    w.Text1[6]->SetText("12");  // after the empty line 6
    s.sim.clearReceived();
    s.dialogs.clear();
    start();
    ASSERT_EQ(s.dialogs.messages().size(), 1u);
    EXPECT_EQ(s.dialogs.messages().front(),
              "The rows cannot be shot:\n"
              "Row 2: 0 shots: a row takes at least one\n"
              "Row 3: 81 shots, more than the 80 the shot list offers\n"
              "Row 4: the prompt is empty\n"
              "Row 5: the note holds a control character\n"
              "Row 7: it follows the empty row 6");
    test::RunEventsFor(0.2);
    EXPECT_TRUE(s.sim.commands().empty());
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(calls("ReleaseShutter"), 0);
    EXPECT_EQ(s.app.form2().Text21.Text(), "Done");
    EXPECT_EQ(s.app.form2().Combo2.Text(), "12");
    EXPECT_FALSE(fs::exists(camera::rec::RecordPath(pictures, "Vase")));
    // "Check Rows" says the same, in the window.
    w.Command1_Click();
    EXPECT_EQ(w.Text4.Text().substr(0, 41), "Row 2: 0 shots: a row takes at least one\n");
}

TEST_F(RowRun, RowsAreNotShotByTheWireReleaseRunner) {
    setUp("12", "360");
    setRows(
        {{"3", "", turntable::RowLead::Nothing, ""}, {"3", "", turntable::RowLead::Nothing, ""}});
    s.app.form2().Check8.SetValue(1);
    s.sim.clearReceived();
    s.dialogs.clear();
    start();
    EXPECT_EQ(s.dialogs.messages(),
              std::vector<std::string>{"Rows are shot with the camera's own release: uncheck "
                                       "\"Wire Release\" or \"Shoot in Rows\""});
    EXPECT_TRUE(s.sim.commands().empty());
}

}  // namespace
}  // namespace korva
