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
#include "ui/windows.h"

namespace korva {

namespace {
constexpr int kFirstSlewRow = 1;
constexpr int kLastSlewRow = 7;
constexpr int kSpeedRow = 17;
constexpr int kRightButton = 2;
// "Gyra-D" turns at most this fast.
constexpr int kGyraDMaxRpm = 5;
constexpr int kSlewRates = 20;
}  // namespace

bool Form2::Slew() {
    Form1& f1 = windows_.form1();
    Link& link = windows_.link();
    if (!LoadModelTable(windows_)) return false;
    std::string speed;
    try {
        speed = BuildSpeedCommand(Combo4.Text(), Combo5.Text());
    } catch (const Overflow&) {
        Text2.SetText("Slew Rate " + Combo4.Text() + " RPM is too fast for " + Combo5.Text());
        return false;
    }
    f1.Text4[kSpeedRow]->SetText(speed);
    // Answers to commands sent without a wait (a speed, a tool window's jog)
    // may still be waiting; a row's wait must see its own answer alone.
    link.ReadInput();
    for (int r = kFirstSlewRow; r <= kLastSlewRow; ++r) {
        link.InputCount();
        link.Send(CellCommand(f1.Text4[r]->Text()));
        const Reply reply = link.WaitWholeStar();
        f1.Text5[r]->SetText(std::to_string(reply.reads) + reply.text);
    }
    link.Send(f1.Text4[kSpeedRow]->Text());
    // Its answer stays in the input buffer.
    link.WaitAnyByte();
    return true;
}

void Form2::stopHandshake() {
    Link& link = windows_.link();
    link.ReadInput();
    for (const char* command : {"Z", "I", "1H"}) {
        link.Send(command);
        link.WaitWholeStar();
        if (command[0] == 'Z') jogging_ = false;
    }
}

void Form2::jogPress(const char* command) {
    try {
        // Without its slew rows and speed the table is not started.
        if (!Slew()) return;
        Link& link = windows_.link();
        // The speed's answer is still waiting; the wait below is for the start's.
        link.ReadInput();
        link.Send(command);
        jogging_ = true;
        link.WaitAnyByte();
        link.ReadInput();
    } catch (const LinkError&) {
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
    } catch (const LinkError&) {
    }
}

void Form2::JogStop() {
    try {
        windows_.link().Send("Z");
        jogging_ = false;
    } catch (const LinkError&) {
    }
}

void Form2::JogStopAndPark() {
    try {
        Slew();
    } catch (const LinkError&) {
        // The stop below is sent all the same: the table must not go on turning.
    }
    try {
        stopHandshake();
    } catch (const LinkError&) {
    }
}

void Form2::Combo5_Click() {
    if (Combo5.Text() == "Gyra-D") {
        std::string speed = Combo4.Text();
        if (Val(speed) > kGyraDMaxRpm) speed = std::to_string(kGyraDMaxRpm);
        for (int i = 0; i < Combo4.ListCount(); ++i)
            Combo4.SetList(i, i < kGyraDMaxRpm ? std::to_string(i + 1) : "");
        Combo4.SetText(speed);
        Check2.setEnabled(false);
        Check2.SetValue(0);
        return;
    }
    // The speeds a "Gyra-D" took away come back for the other models.
    if (Combo4.ListCount() > kGyraDMaxRpm && Combo4.List(kGyraDMaxRpm).empty()) {
        const std::string speed = Combo4.Text();
        for (int i = 0; i < kSlewRates; ++i) Combo4.SetList(i, std::to_string(i + 1));
        Combo4.SetText(speed);
    }
    Check2.setEnabled(true);
}

}  // namespace korva
