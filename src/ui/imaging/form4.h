#pragma once

#include <QPoint>
#include <QSizeF>
#include <QWidget>

#include "ui/imaging/colour_readout.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {

class Windows;

// The image viewer: one picture large, keeping its proportions, beside the
// JPEG files of the main window's folder, with a colour readout under the
// pointer and the controls an operator needs at the set (start, test shot,
// camera parameters, the table turned with the mouse). The picture download
// handler and the histogram window load new pictures into `Image1` directly.
//
// The window is shown at the main window's zoom: the layout and the picture
// scaled alike, the pointer read back as the layout's twips.
//
// `Image1` stays disabled and lets the mouse through, so that pointer
// movements and presses over it reach the window's own handlers.
class Form4 : public QWidget {
    Q_OBJECT
  public:
    explicit Form4(Windows& app);
    ~Form4() override;

    SwatchField Shape1;  // the colour under the pointer
    TextField Text2;     // "X": picture width in pixels, then the pointer's X
    TextField Text3;     // "Y": picture height in pixels, then the pointer's Y
    TextField Text4;     // hidden: raw value of the last sample
    TextField Text5;     // red, green and blue averages
    TextField Text6;
    TextField Text7;
    TextField Text8;       // "File Name", used by "Start"
    TextField Text1;       // hidden: width / height of the picture, "1.5"
    FileListField File1;   // files of the main window's folder
    PictureBox Image1;     // the picture, stretched
    PictureBox Picture1;   // hidden: the same picture at its own size, to measure it
    LabelField Label1;     // "-    Image Size     +"
    SliderField Slider1;   // picture height in thousands of twips, 6 to 12
    SliderField Slider2;   // turntable slew rate, 1 to 20
    ButtonField Command1;  // "Start"
    ButtonField Command2;  // "Test Shot"
    ButtonField Command3;  // "Camera Parameters"
    ButtonField Command4;  // "Full Screen"

    // A listed JPEG file clicked: shown, measured, and the view given its proportions.
    void File1_Click();
    void Slider1_Change();
    void Slider2_Change();
    void Command1_Click();  // "Start"
    void Command2_Click();  // "Test Shot"
    void Command3_Click();  // "Camera Parameters"
    void Command4_Click();  // "Full Screen"
    // The colour readout for a pointer at (X, Y) twips.
    void Form_MouseMove(int X, int Y);
    // The window's own surface turns the table by hand: a press starts it,
    // the left button one way and the right the other; a release stops it.
    void Form_MouseDown(int Button);
    void Form_MouseUp(int Button);

    // Lays the window out again at the main window's zoom; the picture keeps
    // its size in the layout's twips (full screen: the screen's height).
    void Rezoom();

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    // `Image1` at `heightTwips`, as wide as the ratio in `Text1` makes it.
    void sizeImage(double heightTwips);
    // `Image1` at its corner and size, in twips of the layout, at the zoom.
    void placeImage();
    Windows& windows_;
    QPoint imageCorner_{120, 960};
    QSizeF imageTwips_{9562, 6375};
    bool fullScreen_ = false;
};

}  // namespace korva::ui
