#pragma once

#include <QWidget>

#include "ui/imaging/colour_readout.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {

class Windows;

// The image analysis window: the latest picture ("Current Image") beside the
// one before it ("Previous Image") at the same size, and the colours under the
// pointer in both, averaged over five points, with their differences and the
// luminescence. It covers the whole screen, its layout at the main window's
// zoom (no larger than the screen holds). The picture download handler keeps
// both pictures up to date; the mouse buttons turn the table.
//
// The two pictures stay disabled and let the mouse through, so that pointer
// movements and presses over them reach the window's own handlers.
class Form6 : public QWidget {
    Q_OBJECT
  public:
    explicit Form6(Windows& app);
    ~Form6() override;

    LabelField Label2;     // "Click on X to return to application"
    ButtonField Command1;  // "Test Shot"
    ButtonField Command2;  // "Camera Parameters"
    ButtonField Command3;  // "Start"
    ButtonField Command4;  // "Histogram"
    LabelField Label1;     // "Turntable Slew Rate (RPM)"
    SliderField Slider1;   // 1 to 20
    TextField Text1;       // the slew rate

    LabelField Label14;  // "Current Image"
    PictureBox Image1;   // current picture
    LabelField Label15;  // "Previous Image"
    PictureBox Image2;   // previous picture
    ShapeField Shape1;   // the spot on Image2 matching the pointer

    LabelField Label3;  // "X"
    TextField Text2;    // pointer position relative to Image1
    LabelField Label4;  // "Y"
    TextField Text3;
    LabelField Label5;                     // "RGB"
    TextField Text4;                       // raw value of the last current sample
    LabelField Label6, Label7, Label8;     // "R", "G", "B"
    TextField Text5, Text6, Text7;         // current averages
    SwatchField Shape2;                    // current sample
    LabelField Label9;                     // "RGB"
    TextField Text8;                       // raw value of the last previous sample
    LabelField Label10, Label11, Label12;  // "R", "G", "B"
    TextField Text9, Text10, Text11;       // previous averages
    SwatchField Shape3;                    // previous sample
    LabelField Label13;                    // "Difference"
    TextField Text12, Text13, Text14;      // current minus previous
    LabelField Label16;                    // "Luminescence"
    TextField Text15;

    // The window's load: the whole screen at (0, 0); the slew rate from the
    // main window's list.
    void Form_Load();
    // The readout for a pointer at (X, Y) twips.
    void Form_MouseMove(int X, int Y);
    // The window's own surface turns the table by hand: a press starts it,
    // the left button one way and the right the other; a release stops it.
    void Form_MouseDown(int Button);
    void Form_MouseUp(int Button);
    void Slider1_Change();
    void Command1_Click();  // "Test Shot"
    void Command2_Click();  // "Camera Parameters"
    void Command3_Click();  // "Start"
    void Command4_Click();  // "Histogram"

    // Lays the window out again at the main window's zoom, within its size.
    void Rezoom();

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    void layOut();
    Windows& windows_;
};

}  // namespace korva::ui
