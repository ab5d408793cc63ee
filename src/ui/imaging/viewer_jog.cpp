// Turning the table by hand from the picture windows' surfaces. The viewer
// only starts and stops the table; the analysis window stops it with the full
// handshake and parks it, as the main window's buttons do.

#include "app/app.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"

namespace korva {

namespace {
constexpr int kLeftButton = 1;

const char* JogDirection(int Button) {
    return Button == kLeftButton ? "+S" : "-S";
}
}  // namespace

void Form4::Form_MouseDown(int Button) {
    app_.form2().JogStart(JogDirection(Button));
}

void Form4::Form_MouseUp(int) {
    app_.form2().JogStop();
}

void Form6::Form_MouseDown(int Button) {
    app_.form2().JogStart(JogDirection(Button));
}

void Form6::Form_MouseUp(int) {
    app_.form2().JogStopAndPark();
}

}  // namespace korva
