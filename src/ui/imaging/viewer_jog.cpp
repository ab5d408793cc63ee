// Turning the table by hand from the picture windows' surfaces. The viewer
// only starts and stops the table; the analysis window stops it with the full
// handshake and parks it, as the main window's buttons do.

#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
constexpr int kLeftButton = 1;

const char* JogDirection(int Button) {
    return Button == kLeftButton ? "+S" : "-S";
}
}  // namespace

void Form4::Form_MouseDown(int Button) {
    windows_.form2().JogStart(JogDirection(Button));
}

void Form4::Form_MouseUp(int) {
    windows_.form2().JogStop();
}

void Form6::Form_MouseDown(int Button) {
    windows_.form2().JogStart(JogDirection(Button));
}

void Form6::Form_MouseUp(int) {
    windows_.form2().JogStopAndPark();
}

}  // namespace korva::ui
