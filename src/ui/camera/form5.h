#pragma once

// "Gyra Save Camera Parameters": the camera's aperture, shutter time, ISO,
// picture style with its four values and white-balance shift, read from and
// sent to the camera, and all camera parameters kept as ".cam" files.
//
// Every exchange goes through the camera component. Each list's entry index is
// the value exchanged with the camera. Selecting an aperture or time runs
// "Set Av / Tv", selecting an ISO runs "Set ISO", clicking a style value or
// its switches runs the style setting, moving a slider sends the shift; the
// window's own reading selects entries too, so reading can send values back
// (see the handlers). The busy sign Text3 shows "WAIT" during one exchange
// and "WAIT7" while all values are read; "Set Av / Tv" does nothing while it
// shows "WAIT7".
//
// A component call that fails ends the handler: the busy sign is cleared and
// hidden, the main window's status line names the operation and the reason,
// and the window stays usable. Settings the body does not offer are disabled
// with a tooltip saying so. Closing the window unloads it; the next reference
// loads it again (lists filled, "Standard" selected, all values read).

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "camera/camera.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/file_lists.h"

namespace korva::ui {

class Windows;

class Form5 : public QWidget {
    Q_OBJECT
  public:
    explicit Form5(Windows& app);
    ~Form5() override;

    // Exposure.
    LabelField Label1;  // "Aperature"
    ListField ComboAV;
    LabelField Label2;  // "Time"
    ListField ComboTv;
    LabelField Label3;  // "ISO"
    ListField ComboISO;

    // Picture style.
    LabelField Label4;  // "Style"
    ListField listStyle;
    LabelField Label5;  // "Cont"
    ListField Cont;
    LabelField Label6;  // "Sharp"
    ListField Sharp;
    LabelField Label7;  // "Sat"
    ListField Sat;
    LabelField Label8;  // "Tone"
    ListField Tone;
    CheckField Check1;  // "Sat"
    CheckField Check2;  // "Tone"
    TextField Text4;    // name of the current style
    TextField Text5;    // "True" / "False": the camera has picture styles

    // White-balance shift, -9 to 9 on each axis.
    LabelField Label9;   // "Amber / Blue"
    LabelField Label10;  // "B"
    SliderField Slider1;
    LabelField Label11;  // "A"
    LabelField Label12;  // "Green / Magenta"
    LabelField Label13;  // "M"
    SliderField Slider2;
    LabelField Label14;  // "G"

    TextField Text3;  // busy sign, hidden

    // Parameter files.
    TextField Text1;  // "Drive/Folder"
    TextField Text2;  // "File Name"
    DirListField Dir1;
    FileListField File1;

    ButtonField Command1;   // "Get Av"
    ButtonField Command2;   // "Get Tv"
    ButtonField Command3;   // "Get ISO"
    ButtonField Command4;   // "Get Av/Tv/ISO"
    ButtonField Command5;   // "Get Camera Settings"
    ButtonField Command6;   // "Set Av / Tv"
    ButtonField Command7;   // "Set ISO"
    ButtonField Command8;   // "Darker"
    ButtonField Command9;   // "Lighter"
    ButtonField Command10;  // "Test Shot"
    ButtonField Command11;  // "Hist."
    ButtonField Command12;  // "Save Parameters "
    ButtonField Command13;  // "Load Parameters Iinto Camera"
    ButtonField Command14;  // "Select Drive/Folder"

    // The window's load: fills the lists, selects "Standard" and reads all
    // values from the camera. The registry runs it when the window is referenced
    // while not loaded.
    void Form_Load();
    bool Loaded() const { return loaded_; }

    void GetAv();           // "Get Av"
    void GetTv();           // "Get Tv"
    void GetIso();          // "Get ISO"
    void GetAvTvIso();      // "Get Av/Tv/ISO", also "Get Camera Settings"
    void SetAvTv();         // "Set Av / Tv"; selecting an aperture or time
    void SetIso();          // "Set ISO"; selecting an ISO
    void Darker();          // "Darker"
    void Lighter();         // "Lighter"
    void SetStyle();        // a click on Cont, Sharp, Sat, Tone, Check1 or Check2
    void SetWbShift();      // a slider moved
    void TestShot();        // "Test Shot"
    void Hist();            // "Hist."
    void SelectFolder();    // "Select Drive/Folder"
    void SaveParameters();  // "Save Parameters "
    void LoadParameters();  // "Load Parameters Iinto Camera"
    void Dir1_Change();

    // The histogram of the main window's picture, in a window owned by this
    // one (tests replace it).
    std::function<void()> onHistogram;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // A component call failed: the busy sign goes, the status line says why.
    // Returns false so handlers can stop with it.
    bool failed(const std::string& operation, const char* call, const camera::CamError& error);
    void busy(const char* sign);
    void idle();
    void status(const std::string& text);
    // Selects the camera's entry in `list`, running its reaction. An index
    // outside the list, or a value the camera cannot give as an index, shows
    // "-" (no style for listStyle) without the reaction, and the status line
    // says so. False after a failure.
    bool showIndex(const std::string& operation, ListField& list, const char* label,
                   const camera::CamResult<std::int32_t>& index);
    // Reads the camera's values and shows in Text5 whether it has picture
    // styles; false after a failure (the status line says which call).
    bool readStyleFlag(const std::string& operation);
    // False, with the status line saying so, when `list` shows no value to send.
    bool chosen(const std::string& operation, const ListField& list, const char* label);
    // Disables what the body does not offer.
    void applyOffers(const camera::CamOffers& offers);
    void getOne(const char* operation, ListField& list, const char* label, std::int32_t id);
    void timeStep(int step);
    // The name typed in Text2, trimmed, or nothing (after a message) when it
    // is empty or more than a name.
    std::optional<std::string> fileName();
    void refreshFiles();

    Windows& windows_;
    camera::Camera& cam_;
    bool loaded_ = false;
    bool quiet_ = false;  // controls set by the window itself, not by the operator
    camera::CamOffers offers_{true, true, true, true, true, true};
};

// "Save/Get Camera Parameters" and the "Camera Parameters" buttons of the
// picture windows: connect the camera when it is not active, then show the
// window.
void OpenCameraParameters(Windows& app);

// The camera's value notice: the window is loaded (hidden) when it is not,
// and re-reads the camera while shown.
void CameraParametersNotice(Windows& app);

}  // namespace korva::ui
