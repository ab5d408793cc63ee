// The Sequence Setup window as the operator sees it: the table's rows, labels,
// column headings and action lists, and the captions of its other fields.

#include <gtest/gtest.h>

#include <QLabel>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

// Builds a fresh program for each test, with scripted dialogs and a test clock, and inspects its
// sequence window through widget geometry, texts and lists; no test loads a file or starts a run.
// Columns are recognised by position: a heading belongs to a cell when it lies above the first row
// with its centre inside the cell's width. Captions of single fields are found by their exact text
// first, then tested for closeness to the field. The geometry is relative to a widget's parent, so
// comparing labels with fields has meaning only where they share one.
class Form1Layout : public ::testing::Test {
  protected:
    core::ScriptedDialogs dialogs;
    core::TestClock clock;
    // Members are built in the order declared, so the dialogs and the clock exist before the
    // program that is handed them, and outlive it; `f` has to come after `app`, which it is taken
    // from.
    app::App app{dialogs, clock};
    ui::Form1& f = app.form1();

    // The labels of the window reading `text`; a heading written on two lines
    // reads as its lines joined with " / ".
    std::vector<QLabel*> labelsReading(const std::string& text) {
        std::vector<QLabel*> found;
        for (QLabel* l : f.findChildren<QLabel*>()) {
            if (l->text().replace('\n', " / ").toStdString() == text) found.push_back(l);
        }
        return found;
    }
    // The column headings: labels wholly above the table's first row.
    std::vector<QLabel*> headingsOver(const QWidget& cell) {
        std::vector<QLabel*> found;
        for (QLabel* l : f.findChildren<QLabel*>()) {
            const QRect g = l->geometry();
            // Only the heading's centre has to fall within the cell, so a heading wider than its
            // column still counts for that column alone.
            if (g.bottom() < f.Text4[0]->geometry().top() && g.center().x() >= cell.x() &&
                g.center().x() <= cell.geometry().right())
                found.push_back(l);
        }
        return found;
    }
};

// A caption names its field when it stands just left of it on the same line
// or just above it.
bool Captions(const QLabel& label, const QWidget& field) {
    // QRect's right() and bottom() are the last pixels inside the rectangle: a label at x 10, 50
    // wide, ends at 59, so a field starting at 98 is still near enough (39) and one at 99 is not.
    const QRect l = label.geometry(), w = field.geometry();
    const bool sameLine = l.center().y() >= w.top() && l.center().y() <= w.bottom() &&
                          l.right() < w.left() && w.left() - l.right() < 40;
    // Sharing a single pixel column is enough here, since a caption may be shorter or longer than
    // its field.
    const bool above = l.bottom() < w.top() && w.top() - l.bottom() < 20 && l.left() <= w.right() &&
                       l.right() >= w.left();
    return sameLine || above;
}

TEST_F(Form1Layout, EighteenRowsLabelledInOrderWithTheirCellsOnOneLine) {
    for (int r = 0; r < 18; ++r) {
        SCOPED_TRACE(r);
        // Row index 16 reads "Command 17"; index 17, the last, is the pulses row.
        const std::string label = r < 17 ? "Command " + std::to_string(r + 1) : "Pulses 360";
        ASSERT_NE(f.Label1[r], nullptr);
        EXPECT_EQ(f.Label1[r]->Caption(), label);
        // Cells left to right: command, star count, notes, status, action,
        // loop to / time, loops / elapsed, #loops.
        const std::vector<QWidget*> cells = {f.Label1[r], f.Text4[r], f.Text13[r],
                                             f.Text9[r],  f.Text5[r], f.Combo1[r],
                                             f.Text6[r],  f.Text7[r], f.Text8[r]};
        for (size_t c = 0; c < cells.size(); ++c) {
            ASSERT_NE(cells[c], nullptr) << "column " << c;
            const QRect g = cells[c]->geometry();
            EXPECT_GE(g.center().y(), f.Text4[r]->geometry().top()) << "column " << c;
            EXPECT_LE(g.center().y(), f.Text4[r]->geometry().bottom()) << "column " << c;
            // The first cell has no left neighbour. For the others, touching edges pass and an
            // overlap of one pixel fails.
            if (c > 0) {
                EXPECT_GT(g.left(), cells[c - 1]->geometry().right()) << "column " << c;
            }
        }
        if (r > 0) {
            EXPECT_GT(f.Text4[r]->y(), f.Text4[r - 1]->geometry().bottom());
        }
        EXPECT_EQ(f.Text13[r]->Text(), "1");
    }
}

TEST_F(Form1Layout, EachColumnCarriesItsHeading) {
    const struct {
        const char* column;
        QWidget* cell;
        const char* heading;  // null: the column has none
    } columns[] = {
        {"command", f.Text4[0], nullptr},
        {"star count", f.Text13[0], "*"},
        {"notes", f.Text9[0], "Notes"},
        {"status", f.Text5[0], "Status"},
        {"action", f.Combo1[0], "Action"},
        {"loop to / time", f.Text6[0], "Loop to / Time"},
        {"loops / elapsed", f.Text7[0], "Loops / Elapsed"},
        {"#loops", f.Text8[0], "#Loops"},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.column);
        const std::vector<QLabel*> over = headingsOver(*c.cell);
        // A column without a heading must have no label at all above it, so a stray one is caught
        // too.
        if (!c.heading) {
            EXPECT_TRUE(over.empty());
            continue;
        }
        // Stops the test unless there is exactly one heading, as `over[0]` is read next.
        ASSERT_EQ(over.size(), 1u);
        EXPECT_EQ(over[0]->text().replace('\n', " / ").toStdString(), c.heading);
    }
}

TEST_F(Form1Layout, RowsOneToSeventeenOfferTheEightActionsInOrderAndThePulsesRowNone) {
    const std::vector<std::string> actions = {"Do Command", "Loop Back", "Pause", "Delay",
                                              "Delay1",     "Delay2",    "Beep",  "Shoot"};
    for (int r = 0; r < 18; ++r) {
        SCOPED_TRACE(r);
        std::vector<std::string> offered;
        for (int i = 0; i < f.Combo1[r]->ListCount(); ++i) offered.push_back(f.Combo1[r]->List(i));
        // Comparing whole lists checks order and number together, so an extra or swapped action
        // fails.
        EXPECT_EQ(offered, r < 17 ? actions : std::vector<std::string>{});
    }
}

TEST_F(Form1Layout, TheOtherFieldsCarryTheirCaptions) {
    const std::pair<ui::ButtonField*, const char*> buttons[] = {{&f.Command7, "Load Commands"},
                                                                {&f.Command6, "Save Commands"},
                                                                {&f.Command5, "Start Sequence"},
                                                                {&f.Command1, "Send"}};
    for (const auto& [button, caption] : buttons) EXPECT_EQ(button->Caption(), caption);

    const std::pair<QWidget*, const char*> labelled[] = {
        {&f.Text10, "File path, name"}, {&f.Text11, "Elapsed Time"}, {&f.Text12, "Beep to Beep"},
        {&f.Text16, "Shots Taken"},     {&f.Text14, "Shots Saved"},  {&f.Text17, "Path"}};
    for (const auto& [field, caption] : labelled) {
        SCOPED_TRACE(caption);
        const std::vector<QLabel*> labels = labelsReading(caption);
        // The whole text must match, so "Path" does not also find "File path, name".
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_TRUE(Captions(*labels[0], *field))
            << "the caption stands away from " << field->objectName().toStdString();
    }

    // isHidden() is true only for a field hidden itself; a mere lack of visibility would also hold
    // for ordinary fields while their window is not shown.
    for (QWidget* hidden : {&f.Text15, &f.Text20, &f.Text21})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
}

}  // namespace
}  // namespace korva
