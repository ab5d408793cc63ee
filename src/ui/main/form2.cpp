// The main window: its fields with their captions, lists and starting values,
// their places on the window, and the small reactions of its check boxes.

#include "ui/main/form2.h"

#include <QLabel>
#include <QTextDocument>
#include <filesystem>

#include "core/dialogs.h"
#include "ui/camera/form5.h"
#include "ui/camera/live_view.h"
#include "ui/main/session_controls.h"
#include "ui/sequence/frm_rows.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// Takes the error-code overload so that a failed lookup gives an empty string instead of an
// exception. It is called from the constructor's initializer list, for Text7, Dir1 and File1,
// where a throw would abandon the half-built window.
std::string cwd() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// Counts from 1 up to and including last, so oneTo(20) gives "1" to "20". A last below 1 gives an
// empty list.
std::vector<std::string> oneTo(int last) {
    std::vector<std::string> items;
    for (int i = 1; i <= last; ++i) items.push_back(std::to_string(i));
    return items;
}

// Ten entries, a blank one followed by "1" to "9". With the blank in front, an entry's index
// equals its number: index 3 is "3", and index 0 means nothing is chosen.
std::vector<std::string> settingsSlots() {
    std::vector<std::string> items{""};
    for (const std::string& s : oneTo(9)) items.push_back(s);
    return items;
}

// The port selector's value is the port number plus one. Its lowest value
// names port 0, which never exists, so the selector starts with no port chosen
// and the operator's first step down selects port 1.
constexpr int kPortSelectorMin = 1;
// The top value is one above the highest port offered: VScroll1_Change shows Value() - 1, so 17
// stands for port 16.
constexpr int kPortSelectorMax = 17;

// Rows of a group, in twips: a control is 300 high, rows are 330 apart and the
// first row sits below the group's title.
constexpr int kH = 300;
// Has to stay larger than kH: 330 less 300 leaves 30 twips between the controls of neighbouring
// rows.
constexpr int kRow = 330;
// Room for the title above row 0. Row r of a group starts at its top + kTitle + r * kRow, so row 2
// of a group at 30 starts at 30 + 240 + 660 = 930.
constexpr int kTitle = 240;

// At the window's zoom: the layout is designed at 100 % and scaled whole.
void place(QWidget& w, int left, int top, int width, int height = kH) {
    PlaceTwips(w, left, top, width, height);
}

// Labels are nudged down to line up with the text of the control beside them.
void placeLabel(QWidget& w, int left, int top, int width) {
    // The label is 270 high and starts 15 down, so it sits centred in a 300-high row: 15 + 270 +
    // 15.
    place(w, left, top + 15, width, 270);
}

// A group box drawn behind the fields that lie inside it: the fields stay
// children of the window, so the box takes none of their input. Made on the
// first layout, placed again at every later one.
Frame* group(QWidget* window, const char* name, const QString& title, int left, int top, int width,
             int height) {
    auto* box = window->findChild<Frame*>(name, Qt::FindDirectChildrenOnly);
    if (!box) {
        box = new Frame(window, name, title.toStdString());
        box->lower();
    }
    place(*box, left, top, width, height);
    return box;
}

// The window's own font at 100 %; a zoom scales it with the layout.
constexpr double kFontPoints = 8;
// The strip at the window's foot that holds the zoom and the keys.
constexpr int kDesignedHeight = 7890;
constexpr int kFootHeight = 330;

}  // namespace

Form2::Form2(Windows& app)
    : QWidget(nullptr),
      Combo2(this, "Combo2",
             {"04", "08", "12", "16", "20", "24", "28", "32", "36", "40", "48", "56", "64", "68",
              "80"},
             "Number of Shots"),
      Combo3(this, "Combo3", {"360", "270", "180", "90"}, "Deg of Rotation"),
      Label5(this, "Label5", "TurnTable Model"),
      Combo5(this, "Combo5", {"Gyra-A", "Gyra-B", "Gyra-C"}, "", false),
      Label6(this, "Label6", "Slew Rate RPM"),
      Combo4(this, "Combo4", oneTo(20), "18"),
      Check2(this, "Check2", "Fast Mode"),
      Check13(this, "Check13", "Reverse"),
      Label7(this, "Label7", "Shoot Delay"),
      Combo1(this, "Combo1",
             {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10", "15", "20", "25", "Manual"},
             "0"),
      Label19(this, "Label19", "Turntable Delay"),
      Combo7(this, "Combo7", {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10"}, "0"),
      Label14(this, "Label14", "Wire Release"),
      Check8(this, "Check8"),
      Check10(this, "Check10", "Stop"),
      VScroll1(this, "VScroll1", Qt::Vertical, kPortSelectorMin, kPortSelectorMax,
               kPortSelectorMin),
      Option1(this, "Option1", "Camera Active"),
      Option2(this, "Option2", "No Camera"),
      Check3(this, "Check3", "Auto Save"),
      Check4(this, "Check4", "CF Card"),
      Check5(this, "Check5", "AF Lock"),
      Label8(this, "Label8", "AEB"),
      Check6(this, "Check6"),
      Check14(this, "Check14", "Manual Mode"),
      Check16(this, "Check16", "Mirror Lock"),
      Check26(this, "Check26", "No Display"),
      Check24(this, "Check24"),
      Check25(this, "Check25", "A620/A640 "),
      Label1(this, "Label1", "RAW + JPG"),
      Check9(this, "Check9"),
      Check28(this, "Check28"),
      Check29(this, "Check29"),
      Label9(this, "Label9", "PowerShot"),
      Label10(this, "Label10", " Zoom"),
      Slider1(this, "Slider1", Qt::Horizontal, 1, 28, 1),
      Text13(this, "Text13", "Owner Name"),
      Text14(this, "Text14", "Serial Number"),
      Text16(this, "Text16", "Camera Model Name"),
      Text15(this, "Text15", "New Owner Name"),
      Label11(this, "Label11", "Memory"),
      Text27(this, "Text27", "Memory"),
      Text17(this, "Text17"),
      Text44(this, "Text44"),
      Label25(this, "Label25"),
      Text7(this, "Text7", cwd()),
      Text25(this, "Text25", "Root/Drive/Folder"),
      Dir1(this, "Dir1", cwd()),
      Text4(this, "Text4", "Image Folder"),
      File1(this, "File1", cwd()),
      Label2(this, "Label2", "Enter File Name"),
      Text5(this, "Text5", "File Name"),
      Label3(this, "Label3", "File #"),
      Text6(this, "Text6", "1"),
      Label4(this, "Label4", "Folder #"),
      Text9(this, "Text9", "000"),
      Text8(this, "Text8", "0"),
      Check27(this, "Check27", "AutoFile Numbering"),
      Check1(this, "Check1", "AutoFile  Reset"),
      Check11(this, "Check11", "Auto Folder"),
      Text10(this, "Text10", "File Type"),
      Text11(this, "Text11", "File in Directory"),
      Text12(this, "Text12", "New File Name"),
      Combo10(this, "Combo10", settingsSlots(), ""),
      Check7(this, "Check7", "Test Shot Mode"),
      Check18(this, "Check18", "Save Test Shots"),
      Text29(this, "Text29", "Test File Name"),
      Label12(this, "Label12", "Test File Number"),
      Text28(this, "Text28", "1"),
      Label13(this, "Label13", "Test Image Folder"),
      Text30(this, "Text30", "Test Folder"),
      Check12(this, "Check12", "Auto Histogram"),
      Label16(this, "Label16", "Type"),
      Combo6(this, "Combo6", {"red", "green", "blue", "lum"}, "lum"),
      Label17(this, "Label17", "Display"),
      Combo8(this, "Combo8", {"lines", "Bars"}, "Bars"),
      Check19(this, "Check19", "Histogram Overlay"),
      Check21(this, "Check21", "Auto Paint"),
      Check22(this, "Check22", "Pixel Reduction"),
      Combo9(this, "Combo9", {"1", "1/2", "1/4", "1/8"}, "Pixel Reduction"),
      Text31(this, "Text31", "2"),
      Text32(this, "Text32", "1"),
      Check23(this, "Check23", "Crop Image"),
      Text37(this, "Text37", "5370"),
      Text38(this, "Text38", "3465"),
      Text33(this, "Text33", "6915"),
      Text34(this, "Text34", "5490"),
      Text39(this, "Text39", "Text39"),
      Text40(this, "Text40", "Text40"),
      Text36(this, "Text36", "Width"),
      Text35(this, "Text35", "Height"),
      Check17(this, "Check17", "White Lines"),
      Slider2(this, "Slider2", Qt::Horizontal, -1860, 1860, 0),
      Slider3(this, "Slider3", Qt::Vertical, -1200, 1200, 0),
      Label22(this, "Label22", "Line Width"),
      Slider4(this, "Slider4", Qt::Horizontal, 0, 5, 1),
      Label18(this, "Label18", "Status"),
      Text2(this, "Text2", "Status"),
      Text1(this, "Text1", "Select Com Port\n"),
      Text3(this, "Text3", "Com Port"),
      Frame3(this, "Frame3", tr("Controller").toStdString()),
      Option3(&Frame3, "Option3", "Com Port"),
      Text41(this, "Text41"),
      Text42(this, "Text42"),
      Text43(this, "Text43"),
      Text18(this, "Text18", "Elapsed Time"),
      ProgressBar1(this, "ProgressBar1"),
      ProgressBar2(this, "ProgressBar2"),
      Label15(this, "Label15", "V4.6"),
      Text21(this, "Text21", "Done"),
      Text20(this, "Text20", "0"),
      Check15(this, "Check15", "Check15"),
      Check20(this, "Check20"),
      Text24(this, "Text24", "Text24"),
      Text19(this, "Text19", "0"),
      Text22(this, "Text22", "Get"),
      Text23(this, "Text23", "Take"),
      Text26(this, "Text26", "Text26"),
      Text45(this, "Text45", "0"),
      Image1(this, "Image1"),
      Shape1(this, "Shape1"),
      Line1(this, "Line1"),
      Line2(this, "Line2"),
      Line3(this, "Line3"),
      Line4(this, "Line4"),
      Line5(this, "Line5"),
      Line6(this, "Line6"),
      Command4(this, "Command4", "START"),
      Command13(this, "Command13", "Test Shot"),
      Command18(this, "Command18", "Shoot / Go"),
      Command19(this, "Command19", "Shoot"),
      Command17(this, "Command17", "Stop for Animation",
                "Select number of shots and highlight first shot"),
      Command6(this, "Command6", "Continue"),
      Command7(this, "Command7", "Mini Control"),
      Command9(this, "Command9", "Reset"),
      Command16(this, "Command16", "Root/Drive/Folder"),
      Command11(this, "Command11", "Save Settings"),
      Command12(this, "Command12", "Get Settings"),
      Command5(this, "Command5", "Show Larger Picture"),
      Command21(this, "Command21", "Center Crosshairs"),
      Command14(this, "Command14", "1.5", "EOS Camera Aspect Ratio"),
      Command15(this, "Command15", "1.3", "PowerShot Aspect Ratio"),
      Command24(this, "Command24", "Image Analysis"),
      Command25(this, "Command25", "Histogram"),
      Command20(this, "Command20", "Save/Get Camera Parameters"),
      Command8(this, "Command8", "Camera Off"),
      Command10(this, "Command10", "Camera On"),
      Command22(this, "Command22", "Live View ON"),
      Command23(this, "Command23", "Live View OFF"),
      Command27(this, "Command27", "Preview"),
      Command28(this, "Command28", "Set Quality"),
      Command1(this, "Command1", "Left", "Right Mouse Button for Continuous"),
      Command3(this, "Command3", "Right", "Right Mouse Button forContinuous"),
      windows_(app) {
    setObjectName("Form2");
    setWindowTitle(core::kProgramTitle);

    Combo1.setToolTip("Delay after turntable stops to shutter opening");
    Combo7.setToolTip("Delay from shutter closed to turntable resume");
    Check6.setToolTip("Select AEB in Manual Mode on Camera");
    Check9.setToolTip("Raw+");
    Check28.setToolTip("Reverse Raw+");
    Check29.setToolTip("Small Fine JPG");
    Text15.setToolTip("Type in new owner name before starting.");
    Dir1.setToolTip("Select File Folder");
    File1.setToolTip("File Folder Contents");
    Text5.setToolTip("Type in File Name");

    // The histogram lists start on an item, not on a typed text.
    Combo6.setCurrentIndex(3);
    Combo8.setCurrentIndex(1);

    Check27.SetValue(1);

    Slider1.setSingleStep(1);
    Slider1.setPageStep(5);
    for (SliderField* offset : {&Slider2, &Slider3}) {
        offset->setTickInterval(100);
        offset->setTickPosition(QSlider::TicksBelow);
        offset->setPageStep(100);
    }
    // Larger values put the horizontal guide lines lower, so the handle moves
    // down as they do.
    Slider3.setInvertedAppearance(true);
    Slider4.setTickInterval(1);
    Slider4.setTickPosition(QSlider::TicksBelow);
    Slider4.setPageStep(1);
    VScroll1.setSingleStep(1);
    VScroll1.setPageStep(1);
    ProgressBar1.SetMax(100);
    ProgressBar2.SetMax(100);

    // The preview takes no mouse input: presses, moves and releases over it
    // are the window's own, which draw the crop rectangle.
    Image1.setAttribute(Qt::WA_TransparentForMouseEvents);
    // The crop rectangle: hidden, no size yet, a thick border.
    Shape1.SetBorderWidth(3);
    Shape1.SetTwipsRect(4440, 3240, 0, 0);
    Shape1.hide();
    // Guide lines over the preview: two vertical, two horizontal, and the short
    // centre ticks.
    Line1.SetPoints(6420, 3240, 6420, 5880);
    Line3.SetPoints(6442, 3240, 6442, 5880);
    Line2.SetPoints(4440, 4560, 8400, 4560);
    Line6.SetPoints(4440, 4575, 8400, 4575);
    Line4.SetPoints(6420, 4200, 6420, 4920);
    Line5.SetPoints(6052, 4560, 6787, 4560);

    for (TextField* display : {&Text13, &Text14, &Text16, &Text17, &Text4, &Text8, &Text10, &Text11,
                               &Text12, &Text30, &Text3, &Text18})
        display->SetLocked(true);
    Text1.SetLocked(true);

    for (QWidget* internal : std::initializer_list<QWidget*>{
             &Check10, &Check25, &Label1, &Check9,  &Check28,  &Check29, &Text8,   &Check22,
             &Combo9,  &Text31,  &Text32, &Check23, &Text37,   &Text38,  &Text33,  &Text34,
             &Text39,  &Text40,  &Text36, &Text35,  &Text21,   &Text20,  &Check15, &Text24,
             &Text19,  &Text22,  &Text23, &Text26,  &Command28})
        internal->hide();

    // The turntable delay is used only with the wire release.
    for (QWidget* w : std::initializer_list<QWidget*>{&Combo7, &Label19}) w->setEnabled(false);
    // The step buttons wait for "Stop for Animation".
    for (QWidget* w : std::initializer_list<QWidget*>{&Command18, &Command19}) w->setEnabled(false);

    layOut();
    wireReactions();
    setUpComfort();
}

// The fields are members and also children of the window. Members are destroyed before the QWidget
// base, and each one leaves its parent as it goes, so the base deletes only what was made with
// new, such as the group boxes. The same rule needs Option3 to be destroyed before its parent
// Frame3, which declaring Frame3 first ensures.
Form2::~Form2() = default;

void Form2::layOut() {
    // Three columns: turntable, controller and files on the left; run control,
    // image tools, the preview and its guides in the middle; camera, test shots
    // and the picture browser on the right. Places are in twips, gaps of 45
    // between neighbours.

    // The window's size and font at its zoom.
    QFont small = font();
    small.setPointSizeF(kFontPoints * zoom_);
    setFont(small);
    setFixedSize(ZoomPx(14490, zoom_), ZoomPx(kDesignedHeight + kFootHeight, zoom_));

    // --- Left column -------------------------------------------------------
    constexpr int kLeftX = 60, kLeftW = 4260, kL = kLeftX + 120;

    constexpr int kTurnY = 30;
    group(this, "turntableGroup", tr("Turntable"), kLeftX, kTurnY, kLeftW, kTitle + 6 * kRow + 90);
    {
        const auto row = [](int r) { return kTurnY + kTitle + r * kRow; };
        constexpr int kFieldX = kL + 1410, kRightX = kL + 2700;
        place(Combo2, kL, row(0), 1980);
        place(Combo3, kL + 2040, row(0), 1980);
        placeLabel(Label5, kL, row(1), 1380);
        place(Combo5, kFieldX, row(1), 1200);
        place(Check2, kRightX, row(1), 1320);
        placeLabel(Label6, kL, row(2), 1380);
        place(Combo4, kFieldX, row(2), 1200);
        place(Check13, kRightX, row(2), 1320);
        placeLabel(Label7, kL, row(3), 1380);
        place(Combo1, kFieldX, row(3), 1200);
        place(Command1, kRightX, row(3), 630);
        place(Command3, kRightX + 690, row(3), 630);
        placeLabel(Label14, kL, row(4), 1380);
        place(Check8, kFieldX, row(4), 270);
        // A little smaller than its neighbours, so its caption fits the group.
        QFont smaller = font();
        smaller.setPointSizeF(kFontPoints * zoom_ * 0.9);
        Check30.setFont(smaller);
        place(Check30, kFieldX + 285, row(4), 2325);
        placeLabel(Label19, kL, row(5), 1380);
        place(Combo7, kFieldX, row(5), 1200);
        place(cmdRows, kRightX, row(5), 1320);
    }

    constexpr int kPortY = kTurnY + kTitle + 6 * kRow + 150;
    place(Frame3, kLeftX, kPortY, kLeftW, kTitle + 3 * kRow + 90);
    Frame3.lower();
    {
        const auto row = [](int r) { return kPortY + kTitle + r * kRow; };
        place(Text1, kL, row(0), 2400, kRow + kH);
        Text1.document()->setDocumentMargin(1);
        Text1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Text1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        place(Text3, kL + 2460, row(0), 1230);
        place(VScroll1, kL + 3720, row(0), 300, kRow + kH);
        // Option3 sits in Frame3, so its place is measured from the frame.
        place(Option3, kL + 2460 - kLeftX, row(1) - kPortY, 1230);
        place(Text41, kL, row(2), 1290);
        place(Text42, kL + 1350, row(2), 1290);
        place(Text43, kL + 2700, row(2), 1320);
    }

    constexpr int kFilesY = kPortY + kTitle + 3 * kRow + 150;
    group(this, "filesGroup", tr("Files and Numbering"), kLeftX, kFilesY, kLeftW, 7860 - kFilesY);
    {
        const auto row = [](int r) { return kFilesY + kTitle + r * kRow; };
        if (!sourceLabel_) sourceLabel_ = new QLabel("Source Directory", this);
        placeLabel(*sourceLabel_, kL, row(0), 1440);
        place(Text7, kL + 1470, row(0), 2550);
        place(Command16, kL, row(1), 1590);
        place(Text25, kL + 1635, row(1), 2385);
        place(Text4, kL, row(2), 4020);
        placeLabel(Label2, kL, row(3), 1350);
        place(Text5, kL + 1380, row(3), 2640);
        placeLabel(Label3, kL, row(4), 510);
        place(Text6, kL + 525, row(4), 690);
        placeLabel(Label4, kL + 1305, row(4), 750);
        place(Text9, kL + 2070, row(4), 690);
        place(Text8, kL + 2070, row(4), 690);
        place(Command9, kL + 3000, row(4), 1020);
        place(Check27, kL, row(5), 2070);
        place(Check1, kL + 2115, row(5), 1905);
        place(Check11, kL, row(6), 2070);
        place(Text10, kL + 2115, row(6), 1905);
        place(Text11, kL, row(7), 1980);
        place(Text12, kL + 2040, row(7), 1980);
        place(Combo10, kL, row(8), 780);
        place(Command11, kL + 840, row(8), 1560);
        place(Command12, kL + 2460, row(8), 1560);
        // Revealed by the "Raw+" status command.
        place(Check22, kL, row(9), 1740);
        place(Combo9, kL + 1785, row(9), 1800);
        place(cmdNameFromLabel, kL, row(10), 1590);
        place(chkLabelTestShots, kL + 1635, row(10), 2385);
    }

    // --- Middle column -----------------------------------------------------
    constexpr int kMidX = 4380, kMidW = 4500, kM = kMidX + 120;

    constexpr int kRunY = 30;
    group(this, "runGroup", tr("Run"), kMidX, kRunY, kMidW, kTitle + 420 + 3 * kRow + 60);
    {
        constexpr int kButtonsY = kRunY + kTitle;
        const auto row = [](int r) { return kButtonsY + 420 + r * kRow; };
        place(Command4, kM, kButtonsY, 960, 390);
        place(Command13, kM + 1005, kButtonsY, 960, 390);
        place(Command6, kM + 2010, kButtonsY, 960, 390);
        place(Command7, kM + 3015, kButtonsY, 1245, 390);
        place(Command17, kM, row(0), 1740);
        place(Check10, kM + 1785, row(0), 1020);
        place(Command18, kM + 1785, row(0), 1215);
        place(Command19, kM + 3045, row(0), 1215);
        placeLabel(Label18, kM, row(1), 570);
        place(Text2, kM + 600, row(1), 3660);
        place(Text18, kM, row(2), 1260);
        place(ProgressBar1, kM + 1305, row(2), 2070, 135);
        place(ProgressBar2, kM + 1305, row(2) + 165, 2070, 135);
        place(Text45, kM + 3420, row(2), 525);
        place(Check20, kM + 3990, row(2), 270);
        // Run-state fields, never shown.
        for (TextField* state : {&Text21, &Text20, &Text24, &Text19, &Text22, &Text23, &Text26})
            place(*state, kM, row(2), 900);
        place(Check15, kM, row(2), 900);
    }

    constexpr int kToolsY = kRunY + kTitle + 420 + 3 * kRow + 120;
    group(this, "toolsGroup", tr("Image Tools"), kMidX, kToolsY, kMidW, 3210 - kToolsY);
    {
        const auto row = [](int r) { return kToolsY + kTitle + r * kRow; };
        place(Check12, kM, row(0), 1740);
        place(Check21, kM + 1785, row(0), 1260);
        place(Command25, kM + 3090, row(0), 1170);
        placeLabel(Label16, kM, row(1), 420);
        place(Combo6, kM + 435, row(1), 1050);
        placeLabel(Label17, kM + 1575, row(1), 630);
        place(Combo8, kM + 2220, row(1), 1050);
        place(Check19, kM, row(2), 2070);
        place(Command24, kM + 2850, row(2), 1410);
    }

    // The preview frame, its guide-line offsets beside and below it. The
    // guides were placed over it above; the crop rectangle starts there with
    // no size.
    place(Image1, 4440, 3240, previewWidthTwips_, 2670);
    Shape1.Rezoom();
    for (LineField* line : {&Line1, &Line2, &Line3, &Line4, &Line5, &Line6}) line->Rezoom();
    place(Slider3, 8475, 3240, 360, 2670);
    place(Slider2, 4440, 5925, 4005, 390);
    // Crop rectangle fields, never shown.
    for (TextField* corner :
         {&Text37, &Text38, &Text33, &Text34, &Text39, &Text40, &Text36, &Text35})
        place(*corner, 4440, 5925, 900);
    place(Check23, 4440, 5925, 1200);
    place(Text31, 4440, 5925, 600);
    place(Text32, 4440, 5925, 600);

    constexpr int kPreviewY = 6360;
    group(this, "previewGroup", tr("Preview"), kMidX, kPreviewY, kMidW, 7860 - kPreviewY);
    {
        const auto row = [](int r) { return kPreviewY + kTitle + r * kRow; };
        place(Check17, kM, row(0), 1410);
        place(Command21, kM + 1455, row(0), 1620);
        place(Command14, kM + 3120, row(0), 540);
        place(Command15, kM + 3705, row(0), 540);
        placeLabel(Label22, kM, row(1), 900);
        place(Slider4, kM + 930, row(1) - 30, 1320, 360);
        place(Command5, kM + 2370, row(1), 1890);
        placeLabel(Label15, kM, row(2) + 30, 600);
        // The crop the next pictures get, beside the preview.
        placeLabel(CropNotice, kM + 630, row(2) + 30, 1710);
        place(Command27, kM + 2370, row(2) + 30, 1890);
    }

    // --- Right column ------------------------------------------------------
    constexpr int kRightX = 8940, kRightW = 5490, kR = kRightX + 120;

    constexpr int kCamY = 30;
    group(this, "cameraGroup", tr("Camera"), kRightX, kCamY, kRightW, kTitle + 9 * kRow + 90);
    {
        const auto row = [](int r) { return kCamY + kTitle + r * kRow; };
        place(Command10, kR, row(0), 1050);
        place(Command8, kR + 1095, row(0), 1065);
        place(Option1, kR + 2205, row(0), 1650);
        place(Option2, kR + 3900, row(0), 1335);
        place(Check3, kR, row(1), 1275);
        place(Check4, kR + 1320, row(1), 1110);
        place(Check5, kR + 2475, row(1), 1110);
        placeLabel(Label8, kR + 3630, row(1), 360);
        place(Check6, kR + 4005, row(1), 270);
        place(Check14, kR, row(2), 1530);
        place(Check16, kR + 1575, row(2), 1380);
        place(Check26, kR + 3000, row(2), 1380);
        place(Command22, kR, row(3), 1260);
        place(Command23, kR + 1305, row(3), 1335);
        place(Check24, kR + 2685, row(3), 270);
        // A frame the run's check flags is taken again (beside the camera, which takes it).
        place(chkRetake, kR + 3000, row(3), 2250);
        placeLabel(Label9, kR, row(4), 900);
        placeLabel(Label10, kR + 900, row(4), 570);
        place(Slider1, kR + 1515, row(4), 2070);
        place(Text17, kR + 3630, row(4), 750);
        placeLabel(Label25, kR + 4425, row(4), 810);
        place(Text16, kR, row(5), 2595);
        place(Text15, kR + 2640, row(5), 2595);
        place(Text13, kR, row(6), 2595);
        place(Text14, kR + 2640, row(6), 2595);
        placeLabel(Label11, kR, row(7), 720);
        place(Text27, kR + 750, row(7), 840);
        place(Text44, kR + 1635, row(7), 900);
        place(Command20, kR + 2580, row(7), 2655);
        // Revealed by the "Raw+" status command; the other two are never shown.
        placeLabel(Label1, kR, row(8), 960);
        place(Check9, kR + 990, row(8), 270);
        place(Check28, kR + 1305, row(8), 270);
        place(Check29, kR + 1620, row(8), 270);
        place(Check25, kR + 2010, row(8), 1260);
        place(Command28, kR + 3330, row(8), 1200);
    }

    constexpr int kTestY = kCamY + kTitle + 9 * kRow + 150;
    group(this, "testGroup", tr("Test Shots"), kRightX, kTestY, kRightW, kTitle + 2 * kRow + 90);
    {
        const auto row = [](int r) { return kTestY + kTitle + r * kRow; };
        place(Check7, kR, row(0), 1710);
        place(Check18, kR + 1755, row(0), 1740);
        place(Text29, kR + 3540, row(0), 1695);
        placeLabel(Label12, kR, row(1), 1410);
        place(Text28, kR + 1425, row(1), 540);
        placeLabel(Label13, kR + 2010, row(1), 1500);
        place(Text30, kR + 3540, row(1), 1695);
    }

    constexpr int kBrowseY = kTestY + kTitle + 2 * kRow + 150;
    group(this, "browserGroup", tr("Pictures"), kRightX, kBrowseY, kRightW, 7860 - kBrowseY);
    {
        constexpr int kListY = kBrowseY + kTitle, kListH = 7860 - 90 - kListY;
        place(Dir1, kR, kListY, 2595, kListH);
        place(File1, kR + 2640, kListY, 2595, kListH);
    }

    // --- The foot: the zoom and the keys, below the designed window --------
    {
        constexpr int kFootY = kDesignedHeight;
        placeLabel(ZoomLabel, 180, kFootY, 540);
        place(ZoomList, 735, kFootY, 1650);
        placeLabel(KeysLabel, 2520, kFootY, 11850);
    }
}

void Form2::wireReactions() {
    // "AutoFile  Reset" and "Auto Folder" exclude each other. The box the
    // operator (or a settings file) changed wins: clearing its partner must
    // not in turn clear the box itself.
    const auto clearPartner = [this](CheckField& partner) {
        if (clearingPartner_) return;
        clearingPartner_ = true;
        partner.SetValue(0);
        clearingPartner_ = false;
    };
    Check1.onChange = [this, clearPartner] { clearPartner(Check11); };
    Check11.onChange = [this, clearPartner] { clearPartner(Check1); };

    // "Auto Paint" paints over a histogram, so it needs "Auto Histogram".
    Check21.onChange = [this] { Check12.SetValue(1); };
    // "Auto Histogram" needs a kind and a method to draw. Only checking is
    // refused: unchecking it again must not ask once more.
    Check12.onChange = [this] {
        if (Check12.Value() == 1 && (Combo8.Text() == "Display" || Combo6.Text() == "Type")) {
            windows_.dialogs().MsgBox("You must choose a Histogram Type and Display");
            Check12.SetValue(0);
        }
    };
    // Either RAW option means RAW and JPEG are stored.
    Check28.onChange = [this] { Check9.SetValue(1); };
    Check29.onChange = [this] { Check9.SetValue(1); };

    Check8.onChange = [this] {
        const bool wireRelease = Check8.Value() == 1;
        Combo7.setEnabled(wireRelease);
        Label19.setEnabled(wireRelease);
    };

    VScroll1.onChange = [this] { VScroll1_Change(); };
    Dir1.onChange = [this] { Dir1_Change(); };

    // Run control.
    Command4.onClick = [this] { Command4_Click(); };
    Command13.onClick = [this] { Command13_Click(); };
    cmdNameFromLabel.onClick = [this] { cmdNameFromLabel_Click(); };
    Command6.onClick = [this] { Command6_Click(); };
    Command17.onClick = [this] { Command17_Click(); };
    Command18.onClick = [this] { Command18_Click(); };
    Command19.onClick = [this] { Command19_Click(); };
    Command9.onClick = [this] { Command9_Click(); };
    Command7.onClick = [this] { Command7_Click(); };
    cmdRows.onClick = [this] {
        frmRows& rows = windows_.rowsWindow();
        rows.show();
        rows.raise();
    };

    // Settings files.
    Command11.onClick = [this] { SaveSettings(); };
    Command12.onClick = [this] { GetSettings(); };

    // Manual rotation.
    Command1.onMouseDown = [this](int button) { Command1_MouseDown(button); };
    Command1.onMouseUp = [this](int button) { Command1_MouseUp(button); };
    Command3.onMouseDown = [this](int button) { Command3_MouseDown(button); };
    Command3.onMouseUp = [this](int button) { Command3_MouseUp(button); };
    Combo5.onClick = [this] { Combo5_Click(); };

    // Camera session and live view.
    Command10.onClick = [this] { CameraControls::Command10_Click(windows_); };
    Command8.onClick = [this] { CameraControls::Command8_Click(windows_); };
    Command28.onClick = [this] { CameraControls::Command28_Click(windows_); };
    Slider1.onChange = [this] { CameraControls::Slider1_Change(windows_); };
    Command22.onClick = [this] { LiveView::Command22_Click(windows_); };
    Command23.onClick = [this] { LiveView::Command23_Click(windows_); };
    Command20.onClick = [this] { OpenCameraParameters(windows_); };

    // The picture workbench.
    File1.onClick = [this] { File1_Click(); };
    Command16.onClick = [this] { Command16_Click(); };
    Slider2.onChange = [this] { Slider2_Change(); };
    Slider3.onChange = [this] { Slider3_Change(); };
    Slider4.onChange = [this] { Slider4_Change(); };
    Command21.onClick = [this] { Command21_Click(); };
    Command14.onClick = [this] { Command14_Click(); };
    Command15.onClick = [this] { Command15_Click(); };
    Command5.onClick = [this] { Command5_Click(); };
    Command24.onClick = [this] { Command24_Click(); };
    Combo9.onClick = [this] { Combo9_Click(); };
}

}  // namespace korva::ui
