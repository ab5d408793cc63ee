#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "sequence/motion_file.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"

namespace korva {

class App;

// The Sequence Setup window: the motion command table (17 command rows and the
// "Pulses 360" row), its file, the controller console, the run counters and a
// folder browser.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    explicit Form1(App& app);
    ~Form1() override;

    static constexpr int kRows = kMotionRows;
    // The eight action names, in list order.
    static const std::array<const char*, 8> kActions;

    // The table, one control array per column (indexed by row).
    std::array<TextField*, kRows> Text4{};    // command
    std::array<TextField*, kRows> Text13{};   // star count
    std::array<TextField*, kRows> Text9{};    // notes
    std::array<TextField*, kRows> Text5{};    // status
    std::array<ListField*, kRows> Combo1{};   // action
    std::array<TextField*, kRows> Text6{};    // loop to / time
    std::array<TextField*, kRows> Text7{};    // loops / elapsed
    std::array<TextField*, kRows> Text8{};    // #loops
    std::array<LabelField*, kRows> Label1{};  // row labels

    TextField Text10;      // "File path, name"
    ButtonField Command7;  // "Load Commands"
    ButtonField Command6;  // "Save Commands"
    ButtonField Command5;  // "Start Sequence"
    TextField Text1;       // console command
    ButtonField Command1;  // "Send"
    TextField Text2;       // console reply
    TextField Text11;      // "Elapsed Time"
    TextField Text12;      // "Beep to Beep"
    TextField Text16;      // "Shots Taken"
    TextField Text14;      // "Shots Saved"
    DriveListField Drive1;
    DirListField Dir1;
    FileListField File1;
    TextField Text17;  // "Path"
    TextField Text15;  // hidden: loop-count override
    TextField Text20;  // hidden: move command of the run
    TextField Text21;  // hidden: shots remaining

    // "Load Commands": loads the table from the file named in Text10. A missing
    // or short file is reported and leaves the table as it was; returns whether
    // the table was loaded.
    bool Command7_Click();
    // "Save Commands": saves the table to the file named in Text10.
    bool Command6_Click();
    // "Send": the controller console.
    void Command1_Click();
    void Dir1_Change();
    void Drive1_Change();

    // The table as a motion command file stores it, and back.
    MotionTable Table() const;
    void SetTable(const MotionTable& table);

  private:
    App& app_;
};

}  // namespace korva
