// The main window's fields as the program starts with them: captions, list
// items, tips, starting values, what is hidden, greyed or read-only, and where
// the preview and its guide lines are.

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "ui/main_window_fixture.h"
#include "ui/widgets/twips.h"

namespace korva {
namespace {

using Form2FieldsTest = MainWindowTest;

// What the control shows as its caption or text.
std::string shownText(QWidget& w) {
    // The casts are tried in turn and the first match gives the text. QAbstractButton is the
    // common Qt base of push buttons, check boxes and radio buttons, so one line serves them all.
    if (auto* b = qobject_cast<QAbstractButton*>(&w)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(&w)) return l->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(&w)) return e->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(&w)) return c->currentText().toStdString();
    if (auto* t = qobject_cast<QPlainTextEdit*>(&w)) return t->toPlainText().toStdString();
    // An unknown kind of control is reported as a failure, not only returned as an empty string:
    // several expected captions are empty, and such a field would otherwise pass unread.
    ADD_FAILURE() << w.objectName().toStdString() << " has no text";
    return {};
}

TEST_F(Form2FieldsTest, WindowHasItsCaptionAndFixedClientArea) {
    EXPECT_EQ(f.windowTitle().toStdString(), "KORVA-IMAGING");
    EXPECT_EQ(f.objectName().toStdString(), "Form2");
    // The designed client area, and below it a foot of 330 twips that holds
    // only the zoom and the keys: every other field lies in the designed area.
    EXPECT_EQ(f.minimumSize(), QSize(ui::Px(14490), ui::Px(7890 + 330)));
    // The maximum repeats the minimum, and only the two together fix the size: the operator can
    // neither shrink nor enlarge the window. The height is 7890 + 330 = 8220 twips.
    EXPECT_EQ(f.maximumSize(), QSize(ui::Px(14490), ui::Px(7890 + 330)));
    const std::set<std::string> foot = {"ZoomLabel", "ZoomList", "KeysLabel"};
    // Only direct children are looked at, because geometry() is relative to the parent; for a
    // control nested in another one the comparison with the window's 7890 twips would mean
    // nothing.
    for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const std::string name = w->objectName().toStdString();
        if (name.empty()) continue;
        // Both sides are true or false, so the line checks two rules at once: a field named in the
        // set reaches below the designed area, and one that is not stays within it.
        // QRect::bottom() is the last row inside the rectangle: a top of 100 and a height of 20
        // give 119, not 120.
        EXPECT_EQ(w->geometry().bottom() < ui::Px(7890), foot.count(name) == 0) << name;
    }
}

TEST_F(Form2FieldsTest, CaptionsAndStartingTextsAreTheProgramsOwn) {
    // Pairs of object name and expected text. Spaces count: " Zoom" starts with one, "A620/A640 "
    // ends with one and "AutoFile  Reset" holds two in a row, so tidying an entry here makes the
    // test fail.
    const std::vector<std::pair<const char*, const char*>> captions = {
        // Turntable and capture.
        {"Combo2", "Number of Shots"},
        {"Combo3", "Deg of Rotation"},
        {"Label5", "TurnTable Model"},
        {"Combo5", ""},
        {"Label6", "Slew Rate RPM"},
        {"Combo4", "18"},
        {"Check2", "Fast Mode"},
        {"Check13", "Reverse"},
        {"Label7", "Shoot Delay"},
        {"Combo1", "0"},
        {"Label19", "Turntable Delay"},
        {"Combo7", "0"},
        {"Label14", "Wire Release"},
        {"Check8", ""},
        {"Check10", "Stop"},
        // Camera.
        {"Option1", "Camera Active"},
        {"Option2", "No Camera"},
        {"Check3", "Auto Save"},
        {"Check4", "CF Card"},
        {"Check5", "AF Lock"},
        {"Label8", "AEB"},
        {"Check6", ""},
        {"Check14", "Manual Mode"},
        {"Check16", "Mirror Lock"},
        {"Check26", "No Display"},
        {"Check24", ""},
        {"Check25", "A620/A640 "},
        {"Label1", "RAW + JPG"},
        {"Check9", ""},
        {"Check28", ""},
        {"Check29", ""},
        {"Label9", "PowerShot"},
        {"Label10", " Zoom"},
        {"Text13", "Owner Name"},
        {"Text14", "Serial Number"},
        {"Text16", "Camera Model Name"},
        {"Text15", "New Owner Name"},
        {"Label11", "Memory"},
        {"Text27", "Memory"},
        {"Text17", ""},
        {"Text44", ""},
        // Written at start-up by the Sequence Setup window's load: the camera
        // component's version.
        {"Label25", "(1.3)"},
        // Files and numbering.
        {"Text25", "Root/Drive/Folder"},
        {"Text4", "Image Folder"},
        {"Label2", "Enter File Name"},
        {"Text5", "File Name"},
        {"Label3", "File #"},
        {"Text6", "1"},
        {"Label4", "Folder #"},
        {"Text9", "000"},
        {"Text8", "0"},
        {"Check27", "AutoFile Numbering"},
        {"Check1", "AutoFile  Reset"},
        {"Check11", "Auto Folder"},
        {"Text10", "File Type"},
        {"Text11", "File in Directory"},
        {"Text12", "New File Name"},
        {"Combo10", ""},
        // Test shots.
        {"Check7", "Test Shot Mode"},
        {"Check18", "Save Test Shots"},
        {"Text29", "Test File Name"},
        {"Label12", "Test File Number"},
        {"Text28", "1"},
        {"Label13", "Test Image Folder"},
        {"Text30", "Test Folder"},
        // Image tools.
        {"Check12", "Auto Histogram"},
        {"Label16", "Type"},
        {"Combo6", "lum"},
        {"Label17", "Display"},
        {"Combo8", "Bars"},
        {"Check19", "Histogram Overlay"},
        {"Check21", "Auto Paint"},
        {"Check22", "Pixel Reduction"},
        {"Combo9", "Pixel Reduction"},
        {"Text31", "2"},
        {"Text32", "1"},
        {"Check23", "Crop Image"},
        {"Text37", "5370"},
        {"Text38", "3465"},
        {"Text33", "6915"},
        {"Text34", "5490"},
        {"Text39", "Text39"},
        {"Text40", "Text40"},
        {"Text36", "Width"},
        {"Text35", "Height"},
        {"Check17", "White Lines"},
        {"Label22", "Line Width"},
        // Status and progress.
        {"Label18", "Status"},
        {"Text2", "Status"},
        {"Text1", "Select Com Port\n"},
        {"Text3", "Com Port"},
        {"Option3", "Com Port"},
        {"Text41", ""},
        {"Text42", ""},
        {"Text43", ""},
        {"Text18", "Elapsed Time"},
        {"Label15", "V4.6"},
        // Run state and trace.
        {"Text21", "Done"},
        {"Text20", "0"},
        {"Check15", "Check15"},
        {"Check20", ""},
        {"Text24", "Text24"},
        {"Text19", "0"},
        {"Text22", "Get"},
        {"Text23", "Take"},
        {"Text26", "Text26"},
        {"Text45", "0"},
        // Buttons.
        {"Command4", "START"},
        {"Command13", "Test Shot"},
        {"Command18", "Shoot / Go"},
        {"Command19", "Shoot"},
        {"Command17", "Stop for Animation"},
        {"Command6", "Continue"},
        {"Command7", "Mini Control"},
        {"Command9", "Reset"},
        {"Command16", "Root/Drive/Folder"},
        {"Command11", "Save Settings"},
        {"Command12", "Get Settings"},
        {"Command5", "Show Larger Picture"},
        {"Command21", "Center Crosshairs"},
        {"Command14", "1.5"},
        {"Command15", "1.3"},
        {"Command24", "Image Analysis"},
        {"Command25", "Histogram"},
        {"Command20", "Save/Get Camera Parameters"},
        {"Command8", "Camera Off"},
        {"Command10", "Camera On"},
        {"Command22", "Live View ON"},
        {"Command23", "Live View OFF"},
        {"Command27", "Preview"},
        {"Command28", "Set Quality"},
        {"Command1", "Left"},
        {"Command3", "Right"},
    };
    for (const auto& [name, caption] : captions) EXPECT_EQ(shownText(field(name)), caption) << name;
}

TEST_F(Form2FieldsTest, TipsAreTheProgramsOwn) {
    // Only the first line of each tip is compared, so a key line can change without touching this
    // table. split() gives one empty part for a field without a tip, so first() is valid there and
    // the comparison fails with the field's name.
    const std::vector<std::pair<const char*, const char*>> tips = {
        {"Combo1", "Delay after turntable stops to shutter opening"},
        {"Combo7", "Delay from shutter closed to turntable resume"},
        {"Check6", "Select AEB in Manual Mode on Camera"},
        {"Check9", "Raw+"},
        {"Check28", "Reverse Raw+"},
        {"Check29", "Small Fine JPG"},
        {"Text15", "Type in new owner name before starting."},
        {"Dir1", "Select File Folder"},
        {"File1", "File Folder Contents"},
        {"Text5", "Type in File Name"},
        {"Command17", "Select number of shots and highlight first shot"},
        {"Command14", "EOS Camera Aspect Ratio"},
        {"Command15", "PowerShot Aspect Ratio"},
        {"Command1", "Right Mouse Button for Continuous"},
        {"Command3", "Right Mouse Button forContinuous"},
    };
    // A button that has a key names it on a line of its own below the tip.
    for (const auto& [name, tip] : tips)
        EXPECT_EQ(field(name).toolTip().split('\n').first().toStdString(), tip) << name;
}

TEST_F(Form2FieldsTest, ListsHoldTheirItems) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> lists = {
        {"Combo2",
         {"04", "08", "12", "16", "20", "24", "28", "32", "36", "40", "48", "56", "64", "68",
          "80"}},
        {"Combo3", {"360", "270", "180", "90"}},
        {"Combo5", {"Gyra-A", "Gyra-B", "Gyra-C"}},
        {"Combo4", {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}},
        {"Combo1",
         {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10", "15", "20", "25", "Manual"}},
        {"Combo7", {"0", ".25", ".5", "1", "1.5", "2", "2.5", "5", "10"}},
        {"Combo6", {"red", "green", "blue", "lum"}},
        {"Combo8", {"lines", "Bars"}},
        {"Combo9", {"1", "1/2", "1/4", "1/8"}},
        {"Combo10", {"", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const auto& [name, items] : lists) {
        auto* list = qobject_cast<ui::ListField*>(&field(name));
        ASSERT_NE(list, nullptr) << name;
        std::vector<std::string> held;
        for (int i = 0; i < list->ListCount(); ++i) held.push_back(list->List(i));
        EXPECT_EQ(held, items) << name;
    }
}

TEST_F(Form2FieldsTest, PromptWordsStandUntilTheOperatorChooses) {
    // An index of -1 means that no item is chosen, although the field shows words. A text that is
    // not empty is therefore no sign of a choice: Combo9 shows "Pixel Reduction" while its items
    // are "1" to "1/8".
    for (ui::ListField* list : {&f.Combo2, &f.Combo3, &f.Combo9}) EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(f.Combo2.Text(), "Number of Shots");
    EXPECT_EQ(f.Combo3.Text(), "Deg of Rotation");
    EXPECT_EQ(f.Combo9.Text(), "Pixel Reduction");
}

TEST_F(Form2FieldsTest, ModelListStartsWithNothingChosenAndNoFourthModel) {
    EXPECT_FALSE(f.Combo5.isEditable());
    EXPECT_EQ(f.Combo5.ListCount(), 3);
    EXPECT_EQ(f.Combo5.ListIndex(), -1);
    EXPECT_EQ(f.Combo5.Text(), "");
    // A fixed list takes only its own items.
    f.Combo5.SetText("Gyra-D");
    EXPECT_EQ(f.Combo5.ListIndex(), -1);
}

TEST_F(Form2FieldsTest, HistogramListsStartOnTheirItems) {
    // Positions count from 0: in "red", "green", "blue", "lum" index 3 is "lum", and in "lines",
    // "Bars" index 1 is "Bars".
    EXPECT_EQ(f.Combo6.ListIndex(), 3);
    EXPECT_EQ(f.Combo8.ListIndex(), 1);
}

TEST_F(Form2FieldsTest, OnlyTheNumberingBoxStartsChecked) {
    // findChildren() without options searches the whole tree, so boxes inside other containers are
    // covered too. Each box is compared by address with Check27, the one expected to hold 1; a new
    // box that starts checked has to be added to this condition.
    for (ui::CheckField* box : f.findChildren<ui::CheckField*>())
        EXPECT_EQ(box->Value(), box == &f.Check27 ? 1 : 0) << box->objectName().toStdString();
    for (ui::OptionField* option : f.findChildren<ui::OptionField*>())
        EXPECT_FALSE(option->Value()) << option->objectName().toStdString();
}

TEST_F(Form2FieldsTest, SlidersBarsAndSelectorStartWithinTheirRanges) {
    struct Range {
        // QAbstractSlider is the Qt base of both sliders and scroll bars, which lets VScroll1
        // share the table with the sliders.
        const QAbstractSlider* control;
        int min, max, value;
    };
    // Each row gives minimum, maximum and starting value. Slider2 and Slider3 run evenly to both
    // sides of 0 and start there, while Slider4 starts at 1, the width the guide lines are
    // expected to have in the preview test below.
    const Range ranges[] = {
        {&f.Slider1, 1, 28, 1}, {&f.Slider2, -1860, 1860, 0}, {&f.Slider3, -1200, 1200, 0},
        {&f.Slider4, 0, 5, 1},  {&f.VScroll1, 1, 17, 1},
    };
    for (const Range& r : ranges) {
        const std::string name = r.control->objectName().toStdString();
        EXPECT_EQ(r.control->minimum(), r.min) << name;
        EXPECT_EQ(r.control->maximum(), r.max) << name;
        EXPECT_EQ(r.control->value(), r.value) << name;
    }
    EXPECT_EQ(f.Slider1.pageStep(), 5);
    EXPECT_EQ(f.Slider2.tickInterval(), 100);
    EXPECT_EQ(f.Slider3.tickInterval(), 100);
    EXPECT_EQ(f.Slider3.orientation(), Qt::Vertical);
    // The selector's lowest value names port 0, which never exists.
    EXPECT_EQ(f.VScroll1.Value() - 1, 0);
    for (const ui::ProgressField* bar : {&f.ProgressBar1, &f.ProgressBar2}) {
        EXPECT_EQ(bar->Max(), 100);
        EXPECT_EQ(bar->Value(), 0);
    }
}

TEST_F(Form2FieldsTest, InternalFieldsAreHiddenAndTheRestShown) {
    // The loop demands that a name is in this set exactly when its field is hidden, so a change to
    // a direct child's starting state has to be matched here.
    const std::set<std::string> hidden = {
        "Check10", "Check25", "Label1", "Check9",  "Check28",   "Check29", "Text8",     "Check22",
        "Combo9",  "Text31",  "Text32", "Check23", "Text37",    "Text38",  "Text33",    "Text34",
        "Text39",  "Text40",  "Text36", "Text35",  "Text21",    "Text20",  "Check15",   "Text24",
        "Text19",  "Text22",  "Text23", "Text26",  "Command28", "Shape1",  "CropNotice"};
    for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const std::string name = w->objectName().toStdString();
        if (name.empty()) continue;
        // isHidden() tells whether the field itself is hidden, whether or not the window is on the
        // screen. isVisible() would not do, as it is false for every child of a window that is not
        // shown.
        EXPECT_EQ(w->isHidden(), hidden.count(name) == 1) << name;
    }
    EXPECT_FALSE(f.Option3.isHidden());
}

TEST_F(Form2FieldsTest, StepButtonsAndTurntableDelayStartGreyed) {
    // Combo7 and Label19 go with the wire release box Check8, which starts clear; the reactions
    // test switches them on through it.
    const std::set<std::string> disabled = {"Combo7", "Label19", "Command18", "Command19"};
    for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const std::string name = w->objectName().toStdString();
        if (name.empty()) continue;
        EXPECT_EQ(w->isEnabled(), disabled.count(name) == 0) << name;
    }
}

TEST_F(Form2FieldsTest, DisplayFieldsAreReadOnly) {
    const std::set<std::string> locked = {"Text13", "Text14", "Text16", "Text17",
                                          "Text4",  "Text8",  "Text10", "Text11",
                                          "Text12", "Text30", "Text3",  "Text18"};
    for (ui::TextField* text : f.findChildren<ui::TextField*>())
        EXPECT_EQ(text->isReadOnly(), locked.count(text->objectName().toStdString()) == 1)
            << text->objectName().toStdString();
    // Text1 is not a ui::TextField: the loop above would otherwise demand that it can be edited,
    // as it is not in the set. It therefore gets a check of its own.
    EXPECT_TRUE(f.Text1.isReadOnly());
}

TEST_F(Form2FieldsTest, FoldersStartOnTheCurrentDirectory) {
    const std::filesystem::path here = std::filesystem::current_path();
    // equivalent() asks the file system whether both paths lead to the same folder, so a different
    // spelling, such as one through a symbolic link, passes where a comparison of strings would
    // fail.
    EXPECT_TRUE(std::filesystem::equivalent(f.Dir1.Path(), here));
    EXPECT_TRUE(std::filesystem::equivalent(f.File1.Path(), here));
    EXPECT_TRUE(std::filesystem::equivalent(f.Text7.Text(), here));
}

TEST_F(Form2FieldsTest, PreviewFrameAndGuidesLieWhereTheCropMappingExpectsThem) {
    EXPECT_EQ(f.Image1.geometry(), ui::TwipsRect(4440, 3240, 4005, 2670));
    EXPECT_TRUE(f.Image1.Stretch());
    struct Ends {
        const ui::LineField* line;
        int x1, y1, x2, y2;
    };
    // The frame's middle is at 4440 + 4005 / 2 = 6442 and 3240 + 2670 / 2 = 4575, where Line3 and
    // Line6 cross. Line1 and Line2 cross at 6420, 4560, and Line4 and Line5 make a short cross
    // there: 4200 to 4920 is centred on 4560, and 6052 to 6787 on 6420 to within a twip.
    const Ends guides[] = {
        {&f.Line1, 6420, 3240, 6420, 5880}, {&f.Line3, 6442, 3240, 6442, 5880},
        {&f.Line2, 4440, 4560, 8400, 4560}, {&f.Line6, 4440, 4575, 8400, 4575},
        {&f.Line4, 6420, 4200, 6420, 4920}, {&f.Line5, 6052, 4560, 6787, 4560},
    };
    for (const Ends& e : guides) {
        const std::string name = e.line->objectName().toStdString();
        EXPECT_EQ(e.line->X1(), e.x1) << name;
        EXPECT_EQ(e.line->Y1(), e.y1) << name;
        EXPECT_EQ(e.line->X2(), e.x2) << name;
        EXPECT_EQ(e.line->Y2(), e.y2) << name;
        // The guides' width has to agree with Slider4 from the start, at its starting value of 1.
        // The check after it relies on Qt painting siblings in the order of children(), later ones
        // on top.
        EXPECT_EQ(e.line->BorderWidth(), f.Slider4.Value()) << name;
        // Drawn over the picture, not under it.
        EXPECT_GT(f.children().indexOf(const_cast<ui::LineField*>(e.line)),
                  f.children().indexOf(&f.Image1))
            << name;
    }
    EXPECT_EQ(f.Shape1.BorderWidth(), 3);
    EXPECT_EQ(f.Shape1.size(), QSize(0, 0));
}

// The crop rectangle shows all four of its edges, whatever its border width.
TEST(ShapeFieldTest, DrawsEveryEdgeInsideItself) {
    for (int border : {1, 2, 3}) {
        SCOPED_TRACE(border);
        QWidget parent;
        ui::ShapeField shape(&parent, "Shape1");
        shape.SetBorderWidth(border);
        shape.SetBorderColor(Qt::red);
        // At 40 by 30 the last column is 39 and the last row 29, the numbers that the checks below
        // count back from.
        shape.setGeometry(0, 0, 40, 30);
        const QImage drawn = shape.grab().toImage();
        // Each pass looks one pixel further in from every side. With a border of 3 the rows are 0,
        // 1, 2 and 29, 28, 27, the columns 0, 1, 2 and 39, 38, 37. An outline drawn with a thick
        // pen along the widget's rim would lose its outer part to clipping and fail here.
        for (int d = 0; d < border; ++d) {
            EXPECT_EQ(drawn.pixelColor(20, d), QColor(Qt::red)) << "top " << d;
            EXPECT_EQ(drawn.pixelColor(20, 29 - d), QColor(Qt::red)) << "bottom " << d;
            EXPECT_EQ(drawn.pixelColor(d, 15), QColor(Qt::red)) << "left " << d;
            EXPECT_EQ(drawn.pixelColor(39 - d, 15), QColor(Qt::red)) << "right " << d;
        }
        // The centre keeps another colour, so a rectangle filled with red does not pass.
        EXPECT_NE(drawn.pixelColor(20, 15), QColor(Qt::red));
    }
}

}  // namespace
}  // namespace korva
