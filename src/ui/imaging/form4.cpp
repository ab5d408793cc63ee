/*
 * Shows one picture large beside a file list, and passes start, test shot and slew rate on to the
 * main window. The picture's place and size are kept in layout twips, and placeImage turns them
 * into pixels at the window's zoom. Its width follows from its height and the ratio in the hidden
 * Text1: a clicked file, the size slider and full screen go through sizeImage, which needs that
 * ratio already set.
 */
#include "ui/imaging/form4.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>
#include <filesystem>

#include "core/vb.h"
#include "ui/camera/form5.h"
#include "ui/main/form2.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/zoom.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
constexpr int kImageLeft = 120;
constexpr int kImageTop = 960;

// The working folder may have been deleted since it was chosen: the list then
// starts empty rather than throwing out of the event that made the window.
std::string workingFolder() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}
}  // namespace

Form4::Form4(Windows& app)
    : QWidget(nullptr),
      Shape1(this, "Shape1"),
      Text2(this, "Text2", "X"),
      Text3(this, "Text3", "Y"),
      Text4(this, "Text4"),
      Text5(this, "Text5"),
      Text6(this, "Text6"),
      Text7(this, "Text7"),
      Text8(this, "Text8", "File Name"),
      Text1(this, "Text1", "1.5"),
      File1(this, "File1", workingFolder()),
      Image1(this, "Image1", true),
      Picture1(this, "Picture1", false),
      Label1(this, "Label1", "-    Image Size     +"),
      Slider1(this, "Slider1", Qt::Horizontal, 6, 12, 6),
      Slider2(this, "Slider2", Qt::Horizontal, 1, 20, 18),
      Command1(this, "Command1", "Start"),
      Command2(this, "Command2", "Test Shot"),
      Command3(this, "Command3", "Camera Parameters"),
      Command4(this, "Command4", "Full Screen"),
      windows_(app) {
    setObjectName("Form4");
    setWindowTitle("KORVA-IMAGING");
    setMouseTracking(true);
    Text1.hide();
    Text4.hide();
    File1.SetPattern("*.jpg");
    Image1.setEnabled(false);
    Image1.setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture1.SetAutoSize(true);
    Picture1.hide();
    Slider2.setToolTip("Turntable Slew Rate (RPM)");
    // This reads the main window's zoom through windows_, so form2() must already be usable when
    // this window is made.
    Rezoom();

    File1.onClick = [this] { File1_Click(); };
    Slider1.onChange = [this] { Slider1_Change(); };
    Slider2.onChange = [this] { Slider2_Change(); };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
    Command4.onClick = [this] { Command4_Click(); };
}

Form4::~Form4() = default;

void Form4::Rezoom() {
    const double zoom = windows_.form2().Zoom();
    SetWindowZoom(this, zoom);
    // Starting from the application's font every time keeps repeated calls from compounding: a 10
    // point font at zoom 1.5 is 15 points after each call, not 22.5 after the second.
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * zoom);
    setFont(f);
    if (!fullScreen_) resize(ZoomPx(12480, zoom), ZoomPx(7500, zoom));
    PlaceTwips(Shape1, 240, 240, 615, 495);
    PlaceTwips(Text2, 1020, 120, 1000, 315);
    PlaceTwips(Text3, 1020, 480, 1000, 315);
    PlaceTwips(Text5, 2160, 120, 1650, 315);
    PlaceTwips(Text6, 3900, 120, 1650, 315);
    PlaceTwips(Text7, 5640, 120, 1650, 315);
    PlaceTwips(Text8, 2160, 480, 3000, 315);
    PlaceTwips(File1, 7440, 120, 1935, 675);
    PlaceTwips(Label1, 9840, 960, 2400, 255);
    PlaceTwips(Slider1, 9840, 1260, 2400, 375);
    PlaceTwips(Slider2, 9840, 1860, 2400, 375);
    PlaceTwips(Command1, 9840, 2520, 2400, 495);
    PlaceTwips(Command2, 9840, 3120, 2400, 495);
    PlaceTwips(Command3, 9840, 3720, 2400, 495);
    PlaceTwips(Command4, 9840, 4320, 2400, 495);
    // Full screen, the picture keeps the screen's height at any zoom.
    if (fullScreen_)
        sizeImage(TwipsAt(height(), zoom));
    else
        placeImage();
}

void Form4::placeImage() {
    const double zoom = WindowZoom(this);
    // The size can have fractions, so it is scaled as a real number and rounded once: at 15 twips
    // to a pixel and zoom 2, 9562 by 6375 twips become 1275 by 850 pixels.
    const auto px = [zoom](double twips) {
        return static_cast<int>(std::lround(twips * zoom / kTwipsPerPixel));
    };
    Image1.setGeometry(ZoomPx(imageCorner_.x(), zoom), ZoomPx(imageCorner_.y(), zoom),
                       px(imageTwips_.width()), px(imageTwips_.height()));
}

void Form4::sizeImage(double heightTwips) {
    imageTwips_ = QSizeF(heightTwips * core::Val(Text1.Text()), heightTwips);
    placeImage();
}

void Form4::File1_Click() {
    const std::string name = File1.FileName();
    if (!ShowsAsPicture(name)) return;
    const std::string path = windows_.form2().Dir1.Path() + "/" + name;
    // A file that cannot be read leaves the picture and its figures as they
    // were; one too large to show is named on the main window's status line.
    std::string refusal;
    if (!Image1.LoadPicture(path, &refusal)) {
        if (!refusal.empty()) windows_.form2().Text2.SetText(NotShownText(path, refusal));
        return;
    }
    Picture1.LoadPicture(path, Image1.Picture());
    const double width = Twips(Picture1.Picture().width());
    const double height = Twips(Picture1.Picture().height());
    // The ratio has to be in Text1 before sizeImage runs, which reads it there. A picture of 2000
    // by 3000 pixels in a view 6375 twips high keeps that height and becomes 4250 twips wide.
    Text1.SetText(core::NumberText(width / height));
    Text2.SetText(core::NumberText(width / kTwipsPerPixel));
    Text3.SetText(core::NumberText(height / kTwipsPerPixel));
    sizeImage(TwipsAt(Image1.height(), WindowZoom(this)));
}

void Form4::Slider1_Change() {
    sizeImage(Slider1.Value() * 1000.0);
}

void Form4::Slider2_Change() {
    windows_.form2().Combo4.SetText(std::to_string(Slider2.Value()));
}

void Form4::Command1_Click() {
    Form2& f2 = windows_.form2();
    // While a run step is active nothing is changed. Otherwise Check7 and the file name are
    // written before Start, so that they are in place when it runs, and the list is read again
    // once it returns.
    if (f2.RunStepActive()) return;
    f2.Check7.SetValue(0);
    f2.Text5.SetText(Text8.Text());
    f2.Start();
    File1.Refresh();
}

void Form4::Command2_Click() {
    windows_.form2().Command13_Click();
}

void Form4::Command3_Click() {
    OpenCameraParameters(windows_);
}

void Form4::Command4_Click() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->size());
    move(0, 0);
    fullScreen_ = true;
    imageCorner_ = QPoint(0, 0);
    // The window's height leads: at zoom 1, 1080 pixels make the picture 16200 twips high and, at
    // a ratio of 1.5, 24300 wide. Without a primary screen the window's present height is used.
    sizeImage(TwipsAt(height(), WindowZoom(this)));
}

void Form4::Form_MouseMove(int X, int Y) {
    // ReadFiveSamples adds to what these boxes hold, so an average of 80 left from the last
    // movement would turn the next 80 into 160.
    for (TextField* sum : {&Text5, &Text6, &Text7}) SetReadout(*sum, "0");
    SetReadout(Text2, std::to_string(X - kImageLeft));
    SetReadout(Text3, std::to_string(Y - kImageTop));
    ReadFiveSamples(*this, X, Y, {&Text4, &Text5, &Text6, &Text7, nullptr, &Shape1});
}

void Form4::showEvent(QShowEvent* e) {
    // The list shows the main window's folder, which may have changed while hidden.
    const std::string folder = windows_.form2().Dir1.Path();
    // File1_Click joins the name picked in this list to the main window's folder, so both must
    // mean the same folder.
    if (File1.Path() != folder) File1.SetPath(folder);
    QWidget::showEvent(e);
}

void Form4::mousePressEvent(QMouseEvent* e) {
    Form_MouseDown(MouseButtonNumber(e->button()));
}

void Form4::mouseReleaseEvent(QMouseEvent* e) {
    Form_MouseUp(MouseButtonNumber(e->button()));
}

void Form4::mouseMoveEvent(QMouseEvent* e) {
    // The pointer's place in twips of the layout, at the window's zoom.
    const QPointF p = e->position();
    const double zoom = WindowZoom(this);
    // Rounding down rather than cutting off keeps a pointer left of or above the window outside
    // it: −0.5 becomes pixel −1, not 0.
    Form_MouseMove(TwipOfPixel(static_cast<int>(std::floor(p.x())), zoom),
                   TwipOfPixel(static_cast<int>(std::floor(p.y())), zoom));
}

}  // namespace korva::ui
