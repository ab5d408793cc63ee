/*
 * Compares the current picture with the previous one under the pointer. Each movement is turned
 * into layout twips for Form_MouseMove, which samples Image1 at that point and Image2 at the
 * matching point further right, then subtracts the averages held in the text boxes. Form_Load
 * sizes the window before it calls Rezoom, because that size limits the zoom at which layOut
 * places the fields. The slider and the start and test shot buttons act on the main window, whose
 * Combo4 holds the slew rate.
 */
#include "ui/imaging/form6.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>

#include "core/vb.h"
#include "ui/camera/form5.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/main/form2.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/zoom.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
// The pictures' corner serves both the layout and the position readout, so the two stay in step.
// With Image2 7440 twips to the right, a picture 7335 wide leaves a gap of 105, and X 1120 in
// Image1 matches X 8560 in Image2.
constexpr int kImageLeft = 120;
constexpr int kImageTop = 1560;
// Image2 lies this far right of Image1; the previous picture's samples too.
constexpr int kPreviousOffset = 7440;

// The window's design at 100 %: the layout ends inside it.
constexpr int kDesignedWidth = 15000, kDesignedHeight = 9300;

// The pointer's position in twips of the layout, at the window's zoom.
QPoint twipsOf(const QWidget& window, const QMouseEvent* e) {
    const QPointF p = e->position();
    const double zoom = WindowZoom(&window);
    return {TwipOfPixel(static_cast<int>(std::floor(p.x())), zoom),
            TwipOfPixel(static_cast<int>(std::floor(p.y())), zoom)};
}
}  // namespace

Form6::Form6(Windows& app)
    : QWidget(nullptr),
      Label2(this, "Label2", "Click on X to return to application"),
      Command1(this, "Command1", "Test Shot"),
      Command2(this, "Command2", "Camera Parameters"),
      Command3(this, "Command3", "Start"),
      Command4(this, "Command4", "Histogram"),
      Label1(this, "Label1", "Turntable Slew Rate (RPM)"),
      Slider1(this, "Slider1", Qt::Horizontal, 1, 20, 18),
      Text1(this, "Text1"),
      Label14(this, "Label14", "Current Image"),
      Image1(this, "Image1", true),
      Label15(this, "Label15", "Previous Image"),
      Image2(this, "Image2", true),
      Shape1(this, "Shape1"),
      Label3(this, "Label3", "X"),
      Text2(this, "Text2"),
      Label4(this, "Label4", "Y"),
      Text3(this, "Text3"),
      Label5(this, "Label5", "RGB"),
      Text4(this, "Text4"),
      Label6(this, "Label6", "R"),
      Label7(this, "Label7", "G"),
      Label8(this, "Label8", "B"),
      Text5(this, "Text5"),
      Text6(this, "Text6"),
      Text7(this, "Text7"),
      Shape2(this, "Shape2"),
      Label9(this, "Label9", "RGB"),
      Text8(this, "Text8"),
      Label10(this, "Label10", "R"),
      Label11(this, "Label11", "G"),
      Label12(this, "Label12", "B"),
      Text9(this, "Text9"),
      Text10(this, "Text10"),
      Text11(this, "Text11"),
      Shape3(this, "Shape3"),
      Label13(this, "Label13", "Difference"),
      Text12(this, "Text12"),
      Text13(this, "Text13"),
      Text14(this, "Text14"),
      Label16(this, "Label16", "Luminescence"),
      Text15(this, "Text15"),
      windows_(app) {
    setObjectName("Form6");
    setWindowTitle("Image Analysis");
    resize(Px(kDesignedWidth), Px(kDesignedHeight));
    // Every pointer movement is read, not only those with a button held.
    setMouseTracking(true);
    for (PictureBox* image : {&Image1, &Image2}) {
        image->setEnabled(false);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    Shape1.SetBorderColor(Qt::red);
    layOut();

    Slider1.onChange = [this] { Slider1_Change(); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
    Command4.onClick = [this] { Command4_Click(); };
}

Form6::~Form6() = default;

void Form6::layOut() {
    PlaceTwips(Label2, 120, 120, 4200, 255);
    PlaceTwips(Command1, 120, 480, 1500, 495);
    PlaceTwips(Command2, 1740, 480, 2100, 495);
    PlaceTwips(Command3, 3960, 480, 1200, 495);
    PlaceTwips(Command4, 5280, 480, 1500, 495);
    PlaceTwips(Label1, 7560, 120, 3600, 255);
    PlaceTwips(Slider1, 7560, 480, 3600, 375);
    PlaceTwips(Text1, 11280, 480, 735, 375);

    PlaceTwips(Label14, kImageLeft, 1260, 3000, 255);
    PlaceTwips(Image1, kImageLeft, kImageTop, 7335, 4890);
    PlaceTwips(Label15, kImageLeft + kPreviousOffset, 1260, 3000, 255);
    PlaceTwips(Image2, kImageLeft + kPreviousOffset, kImageTop, 7335, 4890);
    // The indicator starts at the previous picture's corner; the pointer moves it.
    if (Shape1.TwipsRect().isNull())
        Shape1.SetTwipsRect(kImageLeft + kPreviousOffset, kImageTop, 135, 255);
    else
        Shape1.Rezoom();

    // The readouts under the pictures: current, previous, their difference.
    constexpr int kLabelsY = 6600, kRowStep = 900, kBoxH = 375;
    constexpr int kColumns[] = {120, 1140, 2160, 3600, 5640, 7680};
    constexpr int kWide = 1900;
    // A label starts 270 twips above its box, so a row takes 645 of the 900 twips between rows:
    // row 1 has its labels at 7500 and its boxes from 7770 to 8145.
    auto place = [](LabelField& label, TextField& box, int x, int row, int width) {
        const int y = kLabelsY + row * kRowStep;
        PlaceTwips(label, x, y, width, 255);
        PlaceTwips(box, x, y + 270, width, kBoxH);
    };
    place(Label3, Text2, kColumns[0], 0, 900);
    place(Label4, Text3, kColumns[1], 0, 900);
    place(Label5, Text4, kColumns[2], 0, 1320);
    place(Label6, Text5, kColumns[3], 0, kWide);
    place(Label7, Text6, kColumns[4], 0, kWide);
    place(Label8, Text7, kColumns[5], 0, kWide);
    PlaceTwips(Shape2, 9720, kLabelsY, 615, 615);
    place(Label9, Text8, kColumns[2], 1, 1320);
    place(Label10, Text9, kColumns[3], 1, kWide);
    place(Label11, Text10, kColumns[4], 1, kWide);
    place(Label12, Text11, kColumns[5], 1, kWide);
    PlaceTwips(Shape3, 9720, kLabelsY + kRowStep, 615, 615);
    // This row has one label beside its boxes instead of one above each. The same 270 offset puts
    // it at 8670, and its boxes end at 9045, inside the design height of 9300.
    PlaceTwips(Label13, kColumns[2], kLabelsY + 2 * kRowStep + 270, 1320, 255);
    PlaceTwips(Text12, kColumns[3], kLabelsY + 2 * kRowStep + 270, kWide, kBoxH);
    PlaceTwips(Text13, kColumns[4], kLabelsY + 2 * kRowStep + 270, kWide, kBoxH);
    PlaceTwips(Text14, kColumns[5], kLabelsY + 2 * kRowStep + 270, kWide, kBoxH);
    place(Label16, Text15, 10560, 0, kWide);
}

void Form6::Rezoom() {
    // The window covers the screen: a zoom at which its layout would run off
    // the screen's edge shows it at the largest one that still holds it all.
    const double zoom = CoveringZoom(windows_.form2().Zoom(),
                                     QSize(Px(kDesignedWidth), Px(kDesignedHeight)), size());
    // The zoom is stored before layOut so that the fields are placed at the new one. At 15 twips
    // to a pixel the design is 1000 by 620 pixels, so a window of 800 by 600 can take a zoom of
    // 0.8 at most.
    SetWindowZoom(this, zoom);
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * zoom);
    setFont(f);
    layOut();
}

void Form6::Form_Load() {
    // Rezoom measures the window with size(), so the geometry is set first. Without a primary
    // screen the window keeps the size it has.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(0, 0), screen->size()));
    move(0, 0);
    Rezoom();
    // The slider shows the main window's rate without writing it back.
    const std::string rate = windows_.form2().Combo4.Text();
    const auto keep = std::move(Slider1.onChange);
    Slider1.SetValue(static_cast<int>(core::WholeWithin(core::Val(rate), 1, 20)));
    Slider1.onChange = keep;
    // The box takes the main window's text itself, so it can show an entry such as 7.5 that a
    // slider of whole steps cannot hold.
    Text1.SetText(rate);
}

void Form6::Slider1_Change() {
    // The slider's whole number replaces the text in both places, so the box and the main window
    // agree after a move.
    const std::string rate = std::to_string(Slider1.Value());
    Text1.SetText(rate);
    windows_.form2().Combo4.SetText(rate);
}

void Form6::Form_MouseMove(int X, int Y) {
    // These seven sums start from 0 because the sampling adds to them; Text12 to Text14 and the
    // raw value boxes are simply overwritten.
    for (TextField* sum : {&Text5, &Text6, &Text7, &Text9, &Text10, &Text11, &Text15})
        SetReadout(*sum, "0");
    SetReadout(Text2, std::to_string(X - kImageLeft));
    SetReadout(Text3, std::to_string(Y - kImageTop));
    // The matching spot is at X + 7440, so the indicator, 135 by 255 twips, begins 50 to the left
    // of it and 130 above it, and encloses it.
    Shape1.SetTwipsRect(X + 7390, Y - 130, 135, 255);
    ReadFiveSamples(*this, X, Y, {&Text4, &Text5, &Text6, &Text7, &Text15, &Shape2});
    ReadFiveSamples(*this, X + kPreviousOffset, Y,
                    {&Text8, &Text9, &Text10, &Text11, nullptr, &Shape3});
    // The differences are taken from the boxes, so both readings must be finished first. Averages
    // of 90.5 now and 120 before give −29.5: a negative number means that the previous picture has
    // more of that channel there.
    SetReadout(Text12, core::NumberText(core::Val(Text5.Text()) - core::Val(Text9.Text())));
    SetReadout(Text13, core::NumberText(core::Val(Text6.Text()) - core::Val(Text10.Text())));
    SetReadout(Text14, core::NumberText(core::Val(Text7.Text()) - core::Val(Text11.Text())));
}

void Form6::Command1_Click() {
    windows_.form2().Command13_Click();
}

void Form6::Command2_Click() {
    OpenCameraParameters(windows_);
}

void Form6::Command3_Click() {
    // "Start" is a run, not a test shot, whatever the main window was set to.
    windows_.form2().Command4_Click();
}

void Form6::Command4_Click() {
    Command25_Click(windows_);
}

void Form6::mousePressEvent(QMouseEvent* e) {
    Form_MouseDown(MouseButtonNumber(e->button()));
}

void Form6::mouseReleaseEvent(QMouseEvent* e) {
    // At a release, button() is the button let go, which buttons() would no longer contain.
    Form_MouseUp(MouseButtonNumber(e->button()));
}

void Form6::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = twipsOf(*this, e);
    Form_MouseMove(at.x(), at.y());
}

}  // namespace korva::ui
