#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"
#include "ui/widgets/picture_box.h"
#include "ui/widgets/zoom.h"

class QLabel;
class QShortcut;

namespace korva::ui {

class Windows;

// The main window: the operator's control panel and the program's shared
// state. Every setting, counter, status text and run-state flag is a field of
// this window, reached by its name.
class Form2 : public QWidget {
    Q_OBJECT
  public:
    explicit Form2(Windows& app);
    ~Form2() override;
    Windows& app() { return windows_; }

    // Turntable and capture settings.
    ListField Combo2;   // "Number of Shots"
    ListField Combo3;   // "Deg of Rotation"
    LabelField Label5;  // "TurnTable Model"
    ListField Combo5;   // fixed list: the turntable model
    LabelField Label6;  // "Slew Rate RPM"
    ListField Combo4;
    CheckField Check2;   // "Fast Mode"
    CheckField Check13;  // "Reverse"
    LabelField Label7;   // "Shoot Delay"
    ListField Combo1;
    LabelField Label19;  // "Turntable Delay"
    ListField Combo7;
    LabelField Label14;  // "Wire Release"
    CheckField Check8;
    CheckField Check10;    // hidden: stop request
    ScrollField VScroll1;  // serial port selector

    // Camera settings and camera state.
    OptionField Option1;  // "Camera Active"
    OptionField Option2;  // "No Camera"
    CheckField Check3;    // "Auto Save"
    CheckField Check4;    // "CF Card"
    CheckField Check5;    // "AF Lock"
    LabelField Label8;    // "AEB"
    CheckField Check6;
    CheckField Check14;  // "Manual Mode"
    CheckField Check16;  // "Mirror Lock"
    CheckField Check26;  // "No Display"
    CheckField Check24;  // live view is on
    CheckField Check25;  // hidden: "A620/A640 "
    LabelField Label1;   // hidden: "RAW + JPG"
    CheckField Check9;   // hidden: RAW and JPEG
    CheckField Check28;  // hidden: "Reverse Raw+"
    CheckField Check29;  // hidden: "Small Fine JPG"
    LabelField Label9;   // "PowerShot"
    LabelField Label10;  // " Zoom"
    SliderField Slider1;
    TextField Text13;    // "Owner Name"
    TextField Text14;    // "Serial Number"
    TextField Text16;    // "Camera Model Name"
    TextField Text15;    // "New Owner Name"
    LabelField Label11;  // "Memory"
    TextField Text27;
    TextField Text17;    // "True"/"False" beside the zoom slider
    TextField Text44;    // camera setting indexes
    LabelField Label25;  // camera component version

    // Files, folders and numbering.
    TextField Text7;   // "Source Directory"
    TextField Text25;  // "Root/Drive/Folder"
    DirListField Dir1;
    TextField Text4;  // "Image Folder"
    FileListField File1;
    LabelField Label2;  // "Enter File Name"
    TextField Text5;    // "File Name"
    LabelField Label3;  // "File #"
    TextField Text6;
    LabelField Label4;  // "Folder #"
    TextField Text9;
    TextField Text8;     // hidden picture counter
    CheckField Check27;  // "AutoFile Numbering"
    CheckField Check1;   // "AutoFile  Reset"
    CheckField Check11;  // "Auto Folder"
    TextField Text10;    // "File Type"
    TextField Text11;    // "File in Directory"
    TextField Text12;    // "New File Name"
    ListField Combo10;   // settings slot

    // Test shots.
    CheckField Check7;   // "Test Shot Mode"
    CheckField Check18;  // "Save Test Shots"
    TextField Text29;    // "Test File Name"
    LabelField Label12;  // "Test File Number"
    TextField Text28;
    LabelField Label13;  // "Test Image Folder"
    TextField Text30;    // "Test Folder"

    // Image tool settings.
    CheckField Check12;  // "Auto Histogram"
    LabelField Label16;  // "Type"
    ListField Combo6;
    LabelField Label17;  // "Display"
    ListField Combo8;
    CheckField Check19;  // "Histogram Overlay"
    // "Pause on a flagged frame": a frame the run's check flags halts the run.
    CheckField Check30{this, "Check30", tr("Pause on a flagged frame").toStdString()};
    CheckField Check21;                        // "Auto Paint"
    CheckField Check22;                        // hidden: "Pixel Reduction"
    ListField Combo9;                          // hidden: reduction factor
    TextField Text31;                          // hidden: read mode
    TextField Text32;                          // hidden: divisor
    CheckField Check23;                        // hidden: "Crop Image"
    TextField Text37, Text38, Text33, Text34;  // hidden: crop rectangle in window units
    TextField Text39, Text40;                  // hidden: crop end in picture pixels
    TextField Text36, Text35;                  // hidden: crop size
    CheckField Check17;                        // "White Lines"
    SliderField Slider2;
    SliderField Slider3;
    LabelField Label22;  // "Line Width"
    SliderField Slider4;

    // Status and progress.
    LabelField Label18;  // "Status"
    TextField Text2;
    TextBox Text1;    // controller status, two lines
    TextField Text3;  // "Com Port"
    Frame Frame3;
    OptionField Option3;  // "Com Port"
    TextField Text41, Text42, Text43;
    TextField Text18;  // "Elapsed Time"
    ProgressField ProgressBar1;
    ProgressField ProgressBar2;
    LabelField Label15;  // "V4.6"

    // Run-state flags and trace fields.
    TextField Text21;    // run state: "Start" or "Done"
    TextField Text20;    // seconds of day at the start of the run
    CheckField Check15;  // run halted
    CheckField Check20;  // picture announced
    TextField Text24;
    TextField Text19;  // bracketing counter
    TextField Text22;
    TextField Text23;
    TextField Text26;
    TextField Text45;  // code of the last camera event

    // Picture area and overlays.
    PictureBox Image1;
    ShapeField Shape1;
    LineField Line1, Line2, Line3, Line4, Line5, Line6;

    // Buttons.
    ButtonField Command4;   // "START"
    ButtonField Command13;  // "Test Shot"
    ButtonField Command18;  // "Shoot / Go"
    ButtonField Command19;  // "Shoot"
    ButtonField Command17;  // "Stop for Animation"
    ButtonField Command6;   // "Continue"
    ButtonField Command7;   // "Mini Control"
    ButtonField Command9;   // "Reset"
    ButtonField Command16;  // "Root/Drive/Folder"
    ButtonField Command11;  // "Save Settings"
    ButtonField Command12;  // "Get Settings"
    ButtonField Command5;   // "Show Larger Picture"
    ButtonField Command21;  // "Center Crosshairs"
    ButtonField Command14;  // "1.5"
    ButtonField Command15;  // "1.3"
    ButtonField Command24;  // "Image Analysis"
    ButtonField Command25;  // "Histogram"
    ButtonField Command20;  // "Save/Get Camera Parameters"
    ButtonField Command8;   // "Camera Off"
    ButtonField Command10;  // "Camera On"
    ButtonField Command22;  // "Live View ON"
    ButtonField Command23;  // "Live View OFF"
    ButtonField Command27;  // "Preview"
    ButtonField Command28;  // "Set Quality" (hidden)
    ButtonField Command1;   // "Left"
    ButtonField Command3;   // "Right"
    // "Rows": the Rows window, where a turn is set to be shot in rows.
    ButtonField cmdRows{this, "cmdRows", "Rows"};
    // "Retake flagged frames": a frame the check finds not turned or off in
    // exposure is taken again at its position before the run goes on.
    CheckField chkRetake{this, "chkRetake", "Retake flagged frames"};

    // Added around the layout for the operator's comfort (ui/main/comfort.cpp):
    // the window's zoom and the keys at its foot, and beside the preview the
    // size the next pictures are cut to while a crop applies.
    LabelField ZoomLabel{this, "ZoomLabel", tr("Zoom").toStdString()};
    ListField ZoomList{this, "ZoomList", {}, "", false};
    LabelField KeysLabel{this, "KeysLabel"};
    LabelField CropNotice{this, "CropNotice"};

    // Procedures of the turntable subsystem reached through this window.
    void FindComPort();
    // The port selector changed: find the controller and bring it to its working state.
    void VScroll1_Change();
    // Board reset to the stored program settings, with a reference number.
    void Reset();
    // The folder list changed: it becomes the working folder and the image
    // (or, when saving test shots, the test) folder.
    void Dir1_Change();
    // Builds the run's move command into Form1.Text20 and stamps the run start.
    // False (with the status line saying why) when the settings give no valid move.
    bool SetupStepper();

    // Start-up and closing (ui/main/startup.cpp). The registry runs Form_Load right
    // after making the window; closing the window runs Form_Unload.
    void Form_Load();
    void Form_Unload();
    // Closes every open window whose name is not `FormToIgnore`.
    void UnloadAllForms(const std::string& FormToIgnore = "");
    // Deletes the scratch pictures in the program folder, ignoring every error.
    void DeleteScratchPictures();

    // Run control (ui/main/run_control.cpp).
    void Start();
    void Command4_Click();   // "START"
    void Command13_Click();  // "Test Shot"
    void Command6_Click();   // "Continue"
    void Command17_Click();  // "Stop for Animation"
    void Command18_Click();  // "Shoot / Go"
    void Command19_Click();  // "Shoot"
    void Command9_Click();   // "Reset"
    void Command7_Click();   // "Mini Control"
    // True while a run started from this window or the small window is on its
    // way through its table: the runners let events through, and a second
    // start or step would interleave two runs on one link.
    bool RunStepActive() const { return runStepActive_; }
    // Runs `step` unless such a run is already on its way; false when it was not run.
    bool RunExclusive(const std::function<void()>& step);

    // Names from a product label (ui/main/label_naming.cpp): the label read in
    // the picture shown becomes the File Name, and the catalogue's preset for
    // it is applied; "On Each Test Shot" reads the label of every test shot.
    ButtonField cmdNameFromLabel{this, "cmdNameFromLabel", tr("Name from Label").toStdString()};
    CheckField chkLabelTestShots{this, "chkLabelTestShots", tr("On Each Test Shot").toStdString()};
    void cmdNameFromLabel_Click();
    // The test shot stored at `path`, already in the preview when `shown`.
    void LabelFromTestShot(const std::string& path, bool shown);
    void NameFromLabel(const QImage& picture);
    // Applies the catalogue's preset for `label`; what was done, for the status line.
    std::string ApplyLabelPreset(const std::string& label);

    // Settings files (ui/main/settings_file.cpp).
    std::string SettingsFileName() const;
    void SaveSettings();
    void GetSettings();

    // Manual rotation (ui/main/slew.cpp). Slew loads the motion table, sends
    // its set-up rows and the speed; false when it could not.
    bool Slew();
    void Command1_MouseDown(int Button);  // "Left"
    void Command1_MouseUp(int Button);
    void Command3_MouseDown(int Button);  // "Right"
    void Command3_MouseUp(int Button);
    void Combo5_Click();
    // The jogs of the tool windows (live view, image viewer, image analysis)
    // go through these. A start runs Slew, then sends "+S" or "-S" without
    // waiting; a quick stop sends "Z" without waiting; a full stop re-sends
    // the slew rows and stops with "Z", "I" and "1H", each acknowledged, as
    // the main window's own buttons do. A link failure ends them quietly,
    // the status line naming the command.
    void JogStart(const char* command);
    void JogStop();
    void JogStopAndPark();
    // True from a jog start until a stop: the table is turning by hand.
    bool Jogging() const { return jogging_; }

    // The picture workbench (ui/main/preview.cpp): browsing, the guide lines,
    // the crop drag over the preview and the picture tool buttons.
    void File1_Click();
    void Command16_Click();  // "Root/Drive/Folder"
    void Slider2_Change();
    void Slider3_Change();
    void Slider4_Change();
    void Command21_Click();  // "Center Crosshairs"
    void Command14_Click();  // "1.5"
    void Command15_Click();  // "1.3"
    void Command5_Click();   // "Show Larger Picture"
    void Command24_Click();  // "Image Analysis"
    void Combo9_Click();
    // The window's own mouse events, at window positions in twips: a drag
    // over the preview draws the crop rectangle.
    void Form_MouseDown(int Button, float X, float Y);
    void Form_MouseMove(int Button, float X, float Y);
    void Form_MouseUp(int Button, float X, float Y);
    // The preview frame's width in twips, and whether a window position lies
    // over the frame, its edges included.
    float PreviewWidth() const;
    bool OverPreview(float X, float Y) const;

    // The window's zoom (1 at its designed size): every twip position and
    // size of the layout times the factor. SetZoom keeps the choice for the
    // next start when `keep` is set.
    double Zoom() const { return zoom_; }
    ZoomChoice ZoomChosen() const { return zoomChosen_; }
    void SetZoom(ZoomChoice zoom, bool keep);
    // A window position in pixels as twips of the designed layout.
    float TwipsOf(double pixels) const;
    // Whether a crop applies to the next pictures ("Crop Image" with a
    // rectangle that cuts something), and the cut-out's size in pixels.
    bool CropApplies() const;
    QSize CropSize() const;
    // The notice beside the preview follows the crop.
    void ShowCropNotice();
    // Before START: a crop under a tenth of the picture is asked about once.
    // False when the operator chose not to start.
    bool ConfirmSmallCrop();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void layOut();
    void wireReactions();
    void setUpComfort();
    // A jog key pressed (-1 "Left", 1 "Right") or released; false when the
    // key is not one.
    bool jogKey(int key, Qt::KeyboardModifiers modifiers, bool press, bool repeat);
    void FillDelayLists();
    void jogPress(const char* command);
    void jogRelease(int Button);
    Windows& windows_;
    // Set while one of "AutoFile  Reset" and "Auto Folder" clears the other.
    bool clearingPartner_ = false;
    bool runStepActive_ = false;
    bool jogging_ = false;
    bool unloading_ = false;
    // Window-level numbers of the crop drag: where it started, and the size
    // of the crop worker's picture it maps onto (twips of that picture).
    float cropStartX_ = 0, cropStartY_ = 0;
    float cropPictureWidth_ = 0, cropPictureHeight_ = 0;
    // A press landed on the preview and its button is still down.
    bool cropDragging_ = false;
    // The preview frame's width in twips ("1.5" and "1.3" change it).
    int previewWidthTwips_ = 4005;
    double zoom_ = 1.0;
    ZoomChoice zoomChosen_;
    QLabel* sourceLabel_ = nullptr;
    // The jog key held (Qt key code), 0 when none.
    int jogKeyHeld_ = 0;
    // The crop rectangle START last asked about, in picture pixels.
    QRect cropAsked_;
};

}  // namespace korva::ui
