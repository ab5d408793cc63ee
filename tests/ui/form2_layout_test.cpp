// The main window at its fixed size, at each zoom the operator can choose:
// every field the operator can see lies inside the window, none covers
// another, and every caption fits its control.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <set>
#include <vector>

#include "ui/main_window_fixture.h"

namespace korva {
namespace {

class Form2LayoutTest : public MainWindowTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        f.SetZoom(ui::ZoomChoice{GetParam()}, false);
        // The options "Raw+" reveals need their room too.
        for (QWidget* w : std::initializer_list<QWidget*>{&f.Check9, &f.Check29, &f.Check28,
                                                          &f.Label1, &f.Combo9, &f.Check22})
            w->show();
        f.show();
    }

    struct Placed {
        QWidget* w;
        QRect rect;  // in window coordinates
    };

    // The fields the operator sees, without group boxes and the preview's overlays.
    std::vector<Placed> shownFields() {
        std::vector<Placed> out;
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&f) || w->objectName().isEmpty()) continue;
            if (qobject_cast<QGroupBox*>(w) || qobject_cast<ui::LineField*>(w) ||
                qobject_cast<ui::ShapeField*>(w))
                continue;
            // Parts of composite controls (a list's viewport, a combo's editor).
            if (w->parentWidget() != &f && !qobject_cast<QGroupBox*>(w->parentWidget())) continue;
            out.push_back({w, QRect(w->mapTo(&f, QPoint(0, 0)), w->size())});
        }
        return out;
    }

    static std::string name(const QWidget* w) { return w->objectName().toStdString(); }
};

TEST_P(Form2LayoutTest, ShownFieldsLieInsideTheWindowAndApart) {
    const std::vector<Placed> fields = shownFields();
    ASSERT_GT(fields.size(), 100u);
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_TRUE(f.rect().contains(fields[i].rect)) << name(fields[i].w);
        EXPECT_FALSE(fields[i].rect.isEmpty()) << name(fields[i].w);
        for (size_t j = i + 1; j < fields.size(); ++j)
            EXPECT_FALSE(fields[i].rect.intersects(fields[j].rect))
                << name(fields[i].w) << " covers " << name(fields[j].w);
    }
}

TEST_P(Form2LayoutTest, GroupBoxesStayBehindTheirFields) {
    // Lowest in the stack, so a box never takes a click meant for a field.
    bool fieldSeen = false;
    for (QObject* o : f.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (qobject_cast<QGroupBox*>(w)) {
            EXPECT_FALSE(fieldSeen) << name(w) << " lies over a field";
            EXPECT_TRUE(f.rect().contains(w->geometry())) << name(w);
        } else {
            fieldSeen = true;
        }
    }
}

TEST_P(Form2LayoutTest, EveryCaptionFitsItsControl) {
    for (const Placed& p : shownFields()) {
        QWidget* w = p.w;
        const QFontMetrics fm = w->fontMetrics();
        const auto advance = [&](const QString& s) { return fm.horizontalAdvance(s); };
        int needed = 0;
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            needed = w->sizeHint().width();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            needed = advance(b->text()) + 6;
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            needed = advance(l->text());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e == &f.Text7) continue;  // holds a path of any length
            needed = advance(e->text()) + 6;
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            int widest = advance(c->currentText());
            for (int i = 0; i < c->count(); ++i) widest = std::max(widest, advance(c->itemText(i)));
            // Room left beside the drop-down arrow.
            const int room = c->isEditable() ? c->lineEdit()->width() : c->width() - 20;
            EXPECT_LE(widest + 2, room) << name(w);
            continue;
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            for (const QString& line : t->toPlainText().split('\n'))
                EXPECT_LE(advance(line) + 6, t->viewport()->width()) << name(w);
            EXPECT_GE(t->viewport()->height(), 2 * fm.lineSpacing()) << name(w);
            continue;
        } else {
            continue;
        }
        EXPECT_LE(needed, w->width()) << name(w);
        EXPECT_LE(fm.height(), w->height()) << name(w);
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, Form2LayoutTest, ::testing::Values(100, 125, 150, 200),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace korva
