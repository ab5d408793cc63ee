// The run's move command as SetupStepper writes it into both windows, and the
// refusal of an angle and shot count whose step count does not fit.

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"

namespace korva {
namespace {

TEST(SetupStepper, WritesTheMoveOrRefusesAndLeavesTheRunFieldsAlone) {
    struct Case {
        const char* angle;
        const char* shots;
        const char* model;
        bool reverse;
        const char* move;  // null: refused
        const char* pulses;
        const char* angleAfter;
    };
    const Case cases[] = {
        {"360", "24", "Gyra-A", false, "-267S", "6400", "360"},
        {"360", "24", "Gyra-A", true, "267S", "6400", "360"},
        {"400", "24", "Gyra-B", false, "-267S", "6400", "360"},
        {"180", "5", "Gyra-C", false, "-400S", "3200", "180"},
        {"360", "24", "Gyra-D", false, "-2040S", "48960", "360"},
        // Two shots typed "01" over a part turn: no steps between them.
        {"180", "01", "Gyra-A", false, nullptr, nullptr, "180"},
        // One shot a full turn on "Gyra-D": 48960 steps, more than a move takes.
        {"360", "1", "Gyra-D", false, nullptr, nullptr, "360"},
        {"400", "1", "Gyra-D", false, nullptr, nullptr, "400"},
    };
    core::ScriptedDialogs dialogs;
    core::TestClock clock;  // starts at 10:00, 36000 seconds of the day
    app::App app{dialogs, clock};
    ui::Form2& f2 = app.form2();
    ui::Form1& f1 = app.form1();
    f2.Combo5.SetList(3, "Gyra-D");  // as discovery does on a "Gyra-D" board
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.angle) + " deg, " + c.shots + " shots, " + c.model);
        f2.Combo3.SetText(c.angle);
        f2.Combo2.SetText(c.shots);
        f2.Combo5.SetText(c.model);
        ASSERT_EQ(f2.Combo5.Text(), c.model);
        f2.Check13.SetValue(c.reverse ? 1 : 0);
        f2.Text2.SetText("Status");
        f2.Text20.SetText("earlier start");
        f1.Text20.SetText("earlier move");
        f1.Text4[17]->SetText("earlier pulses");

        const bool ok = f2.SetupStepper();

        EXPECT_EQ(f2.Combo3.Text(), c.angleAfter);
        if (c.move) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(f1.Text20.Text(), c.move);
            EXPECT_EQ(f1.Text4[17]->Text(), c.pulses);
            EXPECT_EQ(f2.Text20.Text(), "36000");
            EXPECT_EQ(f2.Text2.Text(), "Status");
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(f2.Text2.Text(), std::string("No valid turntable step for ") + c.shots +
                                       " shots over " + c.angle + " Deg");
        EXPECT_EQ(f1.Text20.Text(), "earlier move");
        EXPECT_EQ(f1.Text4[17]->Text(), "earlier pulses");
        EXPECT_EQ(f2.Text20.Text(), "earlier start");
    }
}

}  // namespace
}  // namespace korva
