// Turning the table by hand: Slew sends the model's slew rows and the speed,
// a press on "Left" or "Right" starts continuous rotation and a release stops
// it; a release with the right button leaves the table turning. Choosing the
// model adapts the speed list and "Fast Mode".

#include <string>

#include "core/vb.h"
#include "turntable/commands.h"
#include "ui/camera/frm_live.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/sequence/model_table.h"
#include "ui/widgets/translated.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
constexpr int kFirstSlewRow = 1;
constexpr int kLastSlewRow = 7;
constexpr int kSpeedRow = 17;
constexpr int kRightButton = 2;
}  // namespace

bool Form2::Slew() {
    Form1& f1 = windows_.form1();
    turntable::Link& link = windows_.link();
    // The rate is checked before anything is sent: a rate the list does not
    // offer would set a speed the table cannot keep, or none at all. Every
    // rate it lets through fits the controller's 16-bit speed.
    const int fastest = turntable::FastestSlewRpm(Combo5.Text());
    if (std::string why = turntable::SlewRateRefusal(Combo4.Text(), fastest); !why.empty()) {
        if (fastest < turntable::kFastestSlewRpm) why = Filled(tr("%1 on %2"), why, Combo5.Text());
        Text2.SetText(why);
        return false;
    }
    if (!LoadModelTable(windows_)) return false;
    f1.Text4[kSpeedRow]->SetText(turntable::BuildSpeedCommand(Combo4.Text(), Combo5.Text()));
    // Answers to commands sent without a wait (a speed, a tool window's jog)
    // may still be waiting; a row's wait must see its own answer alone.
    link.ReadInput();
    for (int r = kFirstSlewRow; r <= kLastSlewRow; ++r) {
        link.InputCount();
        link.Send(turntable::CellCommand(f1.Text4[r]->Text()));
        const turntable::Reply reply = link.WaitWholeStar();
        f1.Text5[r]->SetText(std::to_string(reply.reads) + reply.text);
    }
    link.Send(f1.Text4[kSpeedRow]->Text());
    // Its answer stays in the input buffer.
    link.WaitAnyByte();
    return true;
}

void Form2::jogPress(const char* command) {
    try {
        // Without its slew rows and speed the table is not started.
        if (!Slew()) return;
        turntable::Link& link = windows_.link();
        // The speed's answer is still waiting; the wait below is for the start's.
        link.ReadInput();
        link.Send(command);
        jogging_ = true;
        link.WaitAnyByte();
        link.ReadInput();
    } catch (const turntable::LinkError&) {
        // The status line names the command that failed.
    }
}

void Form2::jogRelease(int Button) {
    // The right button leaves the table turning until a later left click.
    if (Button == kRightButton) return;
    JogStopAndPark();
}

void Form2::Command1_MouseDown(int) {
    jogPress("+S");
}

void Form2::Command3_MouseDown(int) {
    jogPress("-S");
}

void Form2::Command1_MouseUp(int Button) {
    jogRelease(Button);
}

void Form2::Command3_MouseUp(int Button) {
    jogRelease(Button);
}

void Form2::JogStart(const char* command) {
    try {
        if (!Slew()) return;
        windows_.link().Send(command);
        jogging_ = true;
    } catch (const turntable::LinkError&) {
    }
}

void Form2::JogStop() {
    try {
        windows_.link().Send("Z");
        jogging_ = false;
    } catch (const turntable::LinkError&) {
    }
}

void Form2::JogStopAndPark() {
    try {
        Slew();
    } catch (const turntable::LinkError&) {
        // The stop below is sent all the same: the table must not go on turning.
    }
    // Stopped, then parked; the controller status names a command that went
    // unanswered.
    (void)windows_.controller().StopAndPark([this] { jogging_ = false; });
}

void Form2::Combo5_Click() {
    if (Combo5.Text() == "Gyra-D") {
        std::string speed = Combo4.Text();
        if (core::Val(speed) > turntable::kGyraDFastestSlewRpm)
            speed = std::to_string(turntable::kGyraDFastestSlewRpm);
        for (int i = 0; i < Combo4.ListCount(); ++i)
            Combo4.SetList(i, i < turntable::kGyraDFastestSlewRpm ? std::to_string(i + 1) : "");
        Combo4.SetText(speed);
        Check2.setEnabled(false);
        Check2.SetValue(0);
        return;
    }
    // The speeds a "Gyra-D" took away come back for the other models.
    if (Combo4.ListCount() > turntable::kGyraDFastestSlewRpm &&
        Combo4.List(turntable::kGyraDFastestSlewRpm).empty()) {
        const std::string speed = Combo4.Text();
        for (int i = 0; i < turntable::kFastestSlewRpm; ++i)
            Combo4.SetList(i, std::to_string(i + 1));
        Combo4.SetText(speed);
    }
    Check2.setEnabled(true);
}

}  // namespace korva::ui
