/*
 * Builds a fixed-size window around a table of motion commands and wires its buttons and folder
 * lists to their handlers. The field widgets are themselves the table's storage: Table() gathers
 * their text into a MotionTable, SetTable() writes one back, and the load and save handlers pass
 * that value to the motion file functions. The console handler sends one command over the
 * controller link and shows the reply. The folder handlers change the working directory of the
 * whole process, not just what the window displays.
 */
#include "ui/sequence/form1.h"

#include <QLabel>
#include <filesystem>

#include "ui/sequence/run_recorder.h"
#include "ui/widgets/translated.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

// Table() passes the action on as this text rather than as an index, so renaming an entry changes
// what is saved, while tables saved before keep the old word.
const std::array<const char*, 8> Form1::kActions = {"Do Command", "Loop Back", "Pause", "Delay",
                                                    "Delay1",     "Delay2",    "Beep",  "Shoot"};

namespace {
// The error_code overload does not throw; if the directory cannot be read the result is an empty
// string.
std::string cwd() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

void place(QWidget& w, int left, int top, int width, int height) {
    w.setGeometry(TwipsRect(left, top, width, height));
}

// The label belongs to its parent, which deletes it, so callers may drop the returned pointer.
// Bottom alignment lets one-line and two-line column headings end at the same height above the
// table.
QLabel* heading(QWidget* parent, const char* text, int left, int top, int width, int height = 255) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(TwipsRect(left, top, width, height));
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}
}  // namespace

Form1::Form1(Windows& app)
    : QWidget(nullptr),
      Text10(this, "Text10"),
      Command7(this, "Command7", "Load Commands"),
      Command6(this, "Command6", "Save Commands"),
      Command5(this, "Command5", "Start Sequence"),
      Text1(this, "Text1"),
      Command1(this, "Command1", "Send"),
      Text2(this, "Text2"),
      Text11(this, "Text11"),
      Text12(this, "Text12"),
      Text16(this, "Text16", "0"),
      Text14(this, "Text14", "0"),
      Drive1(this, "Drive1"),
      Dir1(this, "Dir1", cwd()),
      File1(this, "File1", cwd()),
      Text17(this, "Text17", cwd()),
      Text15(this, "Text15"),
      Text20(this, "Text20"),
      Text21(this, "Text21", "0"),
      windows_(app),
      CamRemoteActiveXX2(app.camera()),
      recorder_(std::make_unique<RunRecorder>(app)) {
    setObjectName("Form1");
    setWindowTitle("Sequence Setup");
    setFixedSize(Px(14400), Px(8400));
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    // Column positions of the table, left to right, in twips.
    constexpr int kLabelX = 120, kCmdX = 1380, kStarX = 2940, kNotesX = 3390, kStatusX = 4920,
                  kActionX = 6450, kTimeX = 8220, kLoopsX = 9090, kCountX = 9960;
    constexpr int kTop = 480, kRowH = 330;
    // The heading band runs from 30 to 30 + 420 = 450 twips, which leaves 30 free above the first
    // row at 480.
    constexpr int kHeadTop = 30, kHeadH = kTop - 60;
    heading(this, "*", kStarX + 120, kHeadTop, 300, kHeadH);
    heading(this, "Notes", kNotesX, kHeadTop, 1400, kHeadH);
    heading(this, "Status", kStatusX, kHeadTop, 1400, kHeadH);
    heading(this, "Action", kActionX, kHeadTop, 1400, kHeadH);
    heading(this, "Loop to\nTime", kTimeX, kHeadTop, 860, kHeadH);
    heading(this, "Loops\nElapsed", kLoopsX, kHeadTop, 860, kHeadH);
    heading(this, "#Loops", kCountX, kHeadTop, 700, kHeadH);

    for (int r = 0; r < kRows; ++r) {
        // With 18 rows the last one starts at 480 + 17 * 330 = 6090 and its 300-high fields end at
        // 6390.
        const int y = kTop + r * kRowH;
        const std::string label =
            r == kRows - 1 ? "Pulses 360" : "Command " + std::to_string(r + 1);
        Label1[r] = new LabelField(this, Name("Label1", r).c_str(), label);
        place(*Label1[r], kLabelX, y + 30, 1240, 270);
        Text4[r] = new TextField(this, Name("Text4", r).c_str());
        place(*Text4[r], kCmdX, y, 1500, 300);
        Text13[r] = new TextField(this, Name("Text13", r).c_str(), "1");
        place(*Text13[r], kStarX, y, 390, 300);
        Text9[r] = new TextField(this, Name("Text9", r).c_str());
        place(*Text9[r], kNotesX, y, 1470, 300);
        Text5[r] = new TextField(this, Name("Text5", r).c_str());
        // Status and, further down, #Loops are locked against typing. Neither is part of the
        // MotionTable, so loading or saving leaves them alone.
        Text5[r]->SetLocked(true);
        place(*Text5[r], kStatusX, y, 1470, 300);
        Combo1[r] = new ListField(this, Name("Combo1", r).c_str(), {}, "");
        // The last row holds "Pulses 360" rather than a command, so its action list stays empty.
        if (r < kRows - 1)
            for (const char* a : kActions) Combo1[r]->AddItem(a);
        place(*Combo1[r], kActionX, y, 1710, 300);
        Text6[r] = new TextField(this, Name("Text6", r).c_str());
        place(*Text6[r], kTimeX, y, 840, 300);
        Text7[r] = new TextField(this, Name("Text7", r).c_str());
        place(*Text7[r], kLoopsX, y, 840, 300);
        Text8[r] = new TextField(this, Name("Text8", r).c_str());
        Text8[r]->SetLocked(true);
        place(*Text8[r], kCountX, y, 640, 300);
    }

    // Right-hand column: the file, the console, the counters, the folder browser.
    constexpr int kRightX = 10700, kRightW = 3540;
    heading(this, "File path, name", kRightX, 120, kRightW);
    place(Text10, kRightX, 390, kRightW, 300);
    place(Command7, kRightX, 750, 1700, 360);
    // The second button of a pair starts 1840 in and is 1700 wide, so it ends at 3540, the
    // column's right edge.
    place(Command6, kRightX + 1840, 750, 1700, 360);
    place(Command5, kRightX, 1200, kRightW, 450);
    heading(this, "Command", kRightX, 1740, 1700);
    place(Text1, kRightX, 2000, 1700, 300);
    place(Command1, kRightX + 1840, 1970, 1700, 360);
    heading(this, "Reply", kRightX, 2370, 1700);
    place(Text2, kRightX, 2630, kRightW, 300);
    Text2.SetLocked(true);

    // The order here is the order on screen: the four counters fall at 3060, 3420, 3780 and 4140,
    // and the last ends at 4440, just above the "Path" line.
    const std::pair<TextField*, const char*> counters[] = {{&Text11, "Elapsed Time"},
                                                           {&Text12, "Beep to Beep"},
                                                           {&Text16, "Shots Taken"},
                                                           {&Text14, "Shots Saved"}};
    int y = 3060;
    for (const auto& [field, caption] : counters) {
        heading(this, caption, kRightX, y + 30, 1700);
        place(*field, kRightX + 1840, y, 1700, 300);
        field->SetLocked(true);
        y += 360;
    }
    heading(this, "Path", kRightX, 4560, 600);
    place(Text17, kRightX + 600, 4530, kRightW - 600, 300);
    Text17.SetLocked(true);
    place(Drive1, kRightX, 4920, kRightW, 315);
    place(Dir1, kRightX, 5300, kRightW, 1500);
    place(File1, kRightX, 6860, kRightW, 1400);
    // These three are never placed; they only carry values as text.
    for (TextField* hidden : {&Text15, &Text20, &Text21}) hidden->hide();

    // Starts at 6450, clear of the table's last row, which ends at 6390.
    Text22.setGeometry(TwipsRect(1740, 6450, 2400, 300));
    Text22.SetLocked(true);

    // The handlers are attached last, so nothing set while the window is being built can call
    // them.
    Command5.onClick = [this] { Command5_Click(); };
    Command7.onClick = [this] { Command7_Click(); };
    Command6.onClick = [this] { Command6_Click(); };
    Command1.onClick = [this] { Command1_Click(); };
    Dir1.onChange = [this] { Dir1_Change(); };
    Drive1.onChange = [this] { Drive1_Change(); };
}

// Defined here, where run_recorder.h is included, because the header only forward-declares
// RunRecorder and unique_ptr needs the complete type to delete it.
Form1::~Form1() = default;

// The values are matched by position, not by name: command, time, loops, notes, action, stars.
// Reordering the row's members would silently put text in the wrong column, since SetTable() goes
// by name.
turntable::MotionTable Form1::Table() const {
    turntable::MotionTable t;
    for (int r = 0; r < kRows; ++r)
        t[r] = {Text4[r]->Text(), Text6[r]->Text(),  Text7[r]->Text(),
                Text9[r]->Text(), Combo1[r]->Text(), Text13[r]->Text()};
    return t;
}

void Form1::SetTable(const turntable::MotionTable& t) {
    for (int r = 0; r < kRows; ++r) {
        Text4[r]->SetText(t[r].command);
        Text6[r]->SetText(t[r].time);
        Text7[r]->SetText(t[r].loops);
        Text9[r]->SetText(t[r].notes);
        // The action cell takes the text even when it is not one of the names.
        Combo1[r]->SetText(t[r].action);
        Text13[r]->SetText(t[r].stars);
    }
}

bool Form1::Command7_Click() {
    // Loading goes into a local table, so a failed load returns before any field is touched.
    turntable::MotionTable t;
    std::string error;
    if (!turntable::LoadMotionFile(Text10.Text(), &t, &error)) {
        windows_.dialogs().MsgBox(Filled(tr("Motion command file not loaded.\n%1"), error),
                                  core::MsgButtons::OK, core::MsgIcon::Exclamation);
        return false;
    }
    SetTable(t);
    return true;
}

bool Form1::Command6_Click() {
    std::string error;
    if (!turntable::SaveMotionFile(Text10.Text(), Table(), &error)) {
        windows_.dialogs().MsgBox(Filled(tr("Motion command file not saved.\n%1"), error),
                                  core::MsgButtons::OK, core::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void Form1::Command1_Click() {
    // Cleared first, so that a failed send leaves an empty reply rather than the previous one.
    Text2.SetText("");
    turntable::Link& link = windows_.link();
    try {
        link.Send(Text1.Text());
        // Gives the controller half a second to answer before the input is read; an answer
        // arriving later is not in this reply.
        link.WaitSeconds(0.5);
        Text2.SetText(link.ReadInput());
    } catch (const turntable::LinkError&) {
        // The link has put the reason on the status line.
    }
}

void Form1::Dir1_Change() {
    std::error_code ec;
    std::filesystem::current_path(Dir1.Path(), ec);
    // Read back from the process instead of copied from Dir1, so the path shown is the directory
    // really in force even when the change failed.
    Text17.SetText(cwd());
    File1.SetPath(Dir1.Path());
}

void Form1::Drive1_Change() {
    std::error_code ec;
    // As in Dir1_Change(), a failure is not thrown, and relative paths used anywhere in the
    // program resolve against the new directory from here on.
    std::filesystem::current_path(Drive1.Drive(), ec);
    Text17.SetText(cwd());
    Dir1.SetPath(Drive1.Drive());
}

}  // namespace korva::ui
