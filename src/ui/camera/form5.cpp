// The camera parameters window: its controls and places, the handlers that
// read and send the camera's settings, and the parameter files.

#include "ui/camera/form5.h"

#include <QCloseEvent>
#include <filesystem>

#include "camera/body_settings.h"
#include "camera/program_lists.h"
#include "camera/setting_ids.h"
#include "camera/wait.h"
#include "core/vb.h"
#include "ui/imaging/frm_histogram.h"
#include "ui/main/form2.h"
#include "ui/sequence/form1.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/translated.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// The entry of listStyle that GetAvTvIso selects when the camera reports no picture style.
constexpr int kNoStyle = 12;

// Unlike aperture, time and ISO, which travel as list indexes, these values are read and sent as
// the text shown: a contrast of -2 is shown as "-2", though that entry has index 2.
const std::vector<std::string> kStyleValueList = {"-4", "-3", "-2", "-1", "0", "1", "2", "3", "4"};
const std::vector<std::string> kSharpnessList = {"1", "2", "3", "4", "5", "6", "7"};

constexpr const char* kFileFilter = "Camera Files (*.cam)|*.cam|All Files (*.*)| *.*";
// How long SaveParameters and LoadParameters wait on the clock after the camera call, before the
// file lists are read again.
constexpr double kSettleSeconds = 0.5;

// Adds a slash only where the folder lacks one: "/data" and "/data/" with "a.cam" both give
// "/data/a.cam".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Strips spaces and tabs at both ends and keeps those inside: for "  a b\t" the first kept
// character is at 2 and the last at 4, so 3 characters remain, "a b". Text of blanks alone gives
// an empty string, which fileName() treats as no name.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Enabling clears the tooltip too, so a reason left from an earlier reading does not stay on a
// control the camera now offers.
void offer(QWidget& w, bool offered, const QString& what) {
    w.setEnabled(offered);
    w.setToolTip(offered ? QString() : Form5::tr("The camera does not offer %1").arg(what));
}

}  // namespace

Form5::Form5(Windows& app)
    : QWidget(nullptr),
      Label1(this, "Label1", "Aperature"),
      ComboAV(this, "ComboAV", camera::ProgramList(camera::kAperture), "Av"),
      Label2(this, "Label2", "Time"),
      ComboTv(this, "ComboTv", camera::ProgramList(camera::kShutterTime), "Tv"),
      Label3(this, "Label3", "ISO"),
      ComboISO(this, "ComboISO", {}, "ISO"),
      Label4(this, "Label4", "Style"),
      listStyle(this, "listStyle", camera::ProgramStyles(), "Standard", false),
      Label5(this, "Label5", "Cont"),
      Cont(this, "Cont", kStyleValueList, "0"),
      Label6(this, "Label6", "Sharp"),
      Sharp(this, "Sharp", kSharpnessList, "4"),
      Label7(this, "Label7", "Sat"),
      Sat(this, "Sat", kStyleValueList, "0"),
      Label8(this, "Label8", "Tone"),
      Tone(this, "Tone", kStyleValueList, "0"),
      Check1(this, "Check1", "Sat"),
      Check2(this, "Check2", "Tone"),
      Text4(this, "Text4", "Style"),
      Text5(this, "Text5", "T/F"),
      Label9(this, "Label9", "Amber / Blue"),
      Label10(this, "Label10", "B"),
      Slider1(this, "Slider1", Qt::Horizontal, camera::kWbShiftRange.min, camera::kWbShiftRange.max,
              0),
      Label11(this, "Label11", "A"),
      Label12(this, "Label12", "Green / Magenta"),
      Label13(this, "Label13", "M"),
      Slider2(this, "Slider2", Qt::Horizontal, camera::kWbShiftRange.min, camera::kWbShiftRange.max,
              0),
      Label14(this, "Label14", "G"),
      Text3(this, "Text3"),
      Text1(this, "Text1", "Drive/Folder"),
      Text2(this, "Text2", "File Name"),
      Dir1(this, "Dir1", std::filesystem::current_path().string()),
      File1(this, "File1", std::filesystem::current_path().string()),
      Command1(this, "Command1", "Get Av"),
      Command2(this, "Command2", "Get Tv"),
      Command3(this, "Command3", "Get ISO"),
      Command4(this, "Command4", "Get Av/Tv/ISO"),
      Command5(this, "Command5", "Get Camera Settings"),
      Command6(this, "Command6", "Set Av / Tv"),
      Command7(this, "Command7", "Set ISO"),
      Command8(this, "Command8", "Darker"),
      Command9(this, "Command9", "Lighter"),
      Command10(this, "Command10", "Test Shot"),
      Command11(this, "Command11", "Hist."),
      Command12(this, "Command12", "Save Parameters "),
      Command13(this, "Command13", "Load Parameters Iinto Camera"),
      Command14(this, "Command14", "Select Drive/Folder"),
      windows_(app),
      cam_(app.camera()) {
    setObjectName("Form5");
    // Hist() calls the histogram through this member, so the action can be replaced without
    // touching the button's handler.
    onHistogram = [this] { HistoGram(windows_, *this); };
    setWindowTitle("Gyra Save Camera Parameters");
    setFixedSize(Px(10560), Px(4200));
    // The same ending that SaveParameters adds, so a saved file turns up in this list.
    File1.SetPattern("*.cam");
    // The change handlers are attached further down, so setting the boxes here sends nothing to
    // the camera.
    Check1.SetValue(1);
    Check2.SetValue(1);
    Text3.hide();
    Text4.SetLocked(true);
    Text5.SetLocked(true);
    // A dragged slider sends its value once, when it is let go.
    Slider1.setTracking(false);
    Slider2.setTracking(false);

    // Exposure, on the left.
    const auto row = [](int r) { return 120 + r * 420; };
    // Places are in twips, with rows 420 apart starting at 120: row(3) is 1380. A field 330 high
    // leaves a gap of 90 below it, a button 360 high a gap of 60. Labels sit 30 lower than their
    // fields to line up with the text in them.
    Label1.setGeometry(TwipsRect(120, row(0) + 30, 960, 300));
    ComboAV.setGeometry(TwipsRect(1110, row(0), 1200, 330));
    Command1.setGeometry(TwipsRect(2370, row(0), 1530, 330));
    Label2.setGeometry(TwipsRect(120, row(1) + 30, 960, 300));
    ComboTv.setGeometry(TwipsRect(1110, row(1), 1200, 330));
    Command2.setGeometry(TwipsRect(2370, row(1), 1530, 330));
    Label3.setGeometry(TwipsRect(120, row(2) + 30, 960, 300));
    ComboISO.setGeometry(TwipsRect(1110, row(2), 1200, 330));
    Command3.setGeometry(TwipsRect(2370, row(2), 1530, 330));
    Command4.setGeometry(TwipsRect(120, row(3), 2100, 360));
    Command6.setGeometry(TwipsRect(2280, row(3), 1620, 360));
    Command5.setGeometry(TwipsRect(120, row(4), 2100, 360));
    Command7.setGeometry(TwipsRect(2280, row(4), 1620, 360));
    Command8.setGeometry(TwipsRect(120, row(5), 900, 360));
    Command9.setGeometry(TwipsRect(1080, row(5), 900, 360));
    Command10.setGeometry(TwipsRect(2040, row(5), 1140, 360));
    Command11.setGeometry(TwipsRect(3240, row(5), 660, 360));
    Text3.setGeometry(TwipsRect(120, row(6), 1200, 330));

    // Picture style and white-balance shift, in the middle.
    constexpr int kM = 4140;
    Label4.setGeometry(TwipsRect(kM, row(0) + 30, 600, 300));
    listStyle.setGeometry(TwipsRect(kM + 630, row(0), 1500, 330));
    Text5.setGeometry(TwipsRect(kM + 2190, row(0), 660, 330));
    Text4.setGeometry(TwipsRect(kM + 630, row(1), 1500, 330));
    Label5.setGeometry(TwipsRect(kM, row(2) + 30, 600, 300));
    Cont.setGeometry(TwipsRect(kM + 630, row(2), 780, 330));
    Label6.setGeometry(TwipsRect(kM + 1470, row(2) + 30, 600, 300));
    Sharp.setGeometry(TwipsRect(kM + 2070, row(2), 780, 330));
    Label7.setGeometry(TwipsRect(kM, row(3) + 30, 600, 300));
    Sat.setGeometry(TwipsRect(kM + 630, row(3), 780, 330));
    Label8.setGeometry(TwipsRect(kM + 1470, row(3) + 30, 600, 300));
    Tone.setGeometry(TwipsRect(kM + 2070, row(3), 780, 330));
    Check1.setGeometry(TwipsRect(kM + 630, row(4), 780, 330));
    Check2.setGeometry(TwipsRect(kM + 2070, row(4), 900, 330));
    Label9.setGeometry(TwipsRect(kM, row(5) + 30, 2850, 300));
    Label10.setGeometry(TwipsRect(kM, row(6), 240, 330));
    Slider1.setGeometry(TwipsRect(kM + 270, row(6), 2310, 330));
    Label11.setGeometry(TwipsRect(kM + 2610, row(6), 240, 330));
    Label12.setGeometry(TwipsRect(kM, row(7) + 30, 2850, 300));
    // The last row is pulled up by 60, to 3420, which still clears the label above it, ending at
    // 3060 + 30 + 300 = 3390.
    Label13.setGeometry(TwipsRect(kM, row(8) - 60, 240, 330));
    Slider2.setGeometry(TwipsRect(kM + 270, row(8) - 60, 2310, 330));
    Label14.setGeometry(TwipsRect(kM + 2610, row(8) - 60, 240, 330));

    // Parameter files, on the right.
    constexpr int kR = 7260, kW = 3180;
    Command14.setGeometry(TwipsRect(kR, row(0), kW, 360));
    Text1.setGeometry(TwipsRect(kR, row(1), kW, 330));
    // The two lists share the column: 1560 + a gap of 60 + 1560 makes its width of 3180. They
    // start at 960 and end at 2580, just above the file name at 2640.
    Dir1.setGeometry(TwipsRect(kR, row(2), 1560, 1620));
    File1.setGeometry(TwipsRect(kR + 1620, row(2), 1560, 1620));
    Text2.setGeometry(TwipsRect(kR, row(6), kW, 330));
    Command12.setGeometry(TwipsRect(kR, row(7), kW, 360));
    Command13.setGeometry(TwipsRect(kR, row(8) - 60, kW, 360));

    Command1.onClick = [this] { GetAv(); };
    Command2.onClick = [this] { GetTv(); };
    Command3.onClick = [this] { GetIso(); };
    Command4.onClick = [this] { GetAvTvIso(); };
    // Both buttons run the same full reading.
    Command5.onClick = [this] { GetAvTvIso(); };
    Command6.onClick = [this] { SetAvTv(); };
    Command7.onClick = [this] { SetIso(); };
    Command8.onClick = [this] { Darker(); };
    Command9.onClick = [this] { Lighter(); };
    Command10.onClick = [this] { TestShot(); };
    Command11.onClick = [this] { Hist(); };
    Command12.onClick = [this] { SaveParameters(); };
    Command13.onClick = [this] { LoadParameters(); };
    Command14.onClick = [this] { SelectFolder(); };
    // Choosing an aperture or a time sends both, together with the ISO, so a choice in one list
    // needs a value in the other two as well.
    ComboAV.onClick = [this] { SetAvTv(); };
    ComboTv.onClick = [this] { SetAvTv(); };
    ComboISO.onClick = [this] { SetIso(); };
    for (ListField* value : {&Cont, &Sharp, &Sat, &Tone}) value->onClick = [this] { SetStyle(); };
    // Form_Load sets the boxes from code under quiet_; without that test each reset would send a
    // picture style to the camera.
    for (CheckField* onOff : {&Check1, &Check2})
        onOff->onChange = [this] {
            if (!quiet_) SetStyle();
        };
    // A body whose style values are out of reach has no other way to take a
    // chosen style than its choice in the list.
    listStyle.onClick = [this] {
        // Where the style values are offered, choosing a style sends nothing by itself. It goes
        // out with the next change of a value or check box, because SetStyle sends the list's
        // index along with the values.
        if (!offers_.styleValues) SetStyle();
    };
    Slider1.onChange = [this] {
        if (!quiet_) SetWbShift();
    };
    Slider2.onChange = [this] {
        if (!quiet_) SetWbShift();
    };
    // Keeps the file list on the folder chosen in the folder list; LoadParameters joins the path
    // of one with the file name of the other.
    Dir1.onChange = [this] { Dir1_Change(); };
}

Form5::~Form5() = default;

void Form5::Form_Load() {
    loaded_ = true;
    // A window loaded again starts from its designed values, as a fresh one does.
    quiet_ = true;
    // Index -1 drops the selection before the prompt word is shown, so chosen() refuses to send
    // until a value has been read or picked.
    ComboAV.setCurrentIndex(-1);
    ComboAV.SetText("Av");
    ComboTv.setCurrentIndex(-1);
    ComboTv.SetText("Tv");
    ComboISO.Clear();
    ComboISO.setCurrentIndex(-1);
    ComboISO.SetText("ISO");
    // SetStyle reads these fields by their text, so "0" counts as a value even though no entry is
    // selected.
    for (ListField* value : {&Cont, &Sat, &Tone}) {
        value->setCurrentIndex(-1);
        value->SetText("0");
    }
    Sharp.setCurrentIndex(-1);
    Sharp.SetText("4");
    Check1.SetValue(1);
    Check2.SetValue(1);
    Slider1.SetValue(0);
    Slider2.SetValue(0);
    Text4.SetText("Style");
    Text5.SetText("T/F");
    Text1.SetText("Drive/Folder");
    Text2.SetText("File Name");
    quiet_ = false;
    idle();

    // The list was cleared above, so loading the window again does not double its entries.
    // Selection and prompt word are then set once more, so that the reading below starts with no
    // ISO chosen.
    for (const std::string& iso : camera::ProgramList(camera::kIso)) ComboISO.AddItem(iso);
    ComboISO.setCurrentIndex(-1);
    ComboISO.SetText("ISO");
    // Set without the list's reaction, so no style is sent before the camera has been read.
    listStyle.setCurrentIndex(0);
    GetAvTvIso();
}

void Form5::closeEvent(QCloseEvent* event) {
    // Undone by Form_Load, which also puts the fields back to their designed values.
    loaded_ = false;
    event->accept();
}

// ---- Busy sign and failures

void Form5::busy(const char* sign) {
    Text3.SetText(sign);
    Text3.show();
    // Painted at once: the camera calls that follow keep the event loop waiting, and an ordinary
    // update would show the sign only after the work was over.
    Text3.repaint();
}

void Form5::idle() {
    // Hiding the sign is not enough: SetAvTv compares its text with "WAIT7" whether it is visible
    // or not, and would go on refusing to send.
    Text3.SetText("");
    Text3.hide();
}

void Form5::status(const std::string& text) {
    // This is the message line of the main window, not this window's own Text2, which holds the
    // file name.
    windows_.form2().Text2.SetText(text);
}

// Takes the busy sign down and reports the error. The result is false in every case, so that a
// function returning bool can report and give up in one statement.
bool Form5::failed(const std::string& operation, const char* call, const camera::CamError& error) {
    idle();
    status(Filled(tr("%1: %2 failed: %3"), operation, call, error.message));
    return false;
}

// Shows an index read from the camera in its list. False means a real failure, already reported,
// and the caller must stop. True means the reading may go on, which includes a setting the camera
// does not support and an index outside the list; both get a message and a neutral entry.
bool Form5::showIndex(const std::string& operation, ListField& list, const char* label,
                      const camera::CamResult<std::int32_t>& index) {
    // The list's address tells which camera call the index came from; the name is used in the
    // failure message.
    const char* call = &list == &listStyle ? "GetStyleValue" : "GetSettingIndex";
    if (!index && !index.unsupported()) return failed(operation, call, index.error());
    const int shown = &list == &listStyle ? -1 : 0;  // "-", or no style
    if (!index) {
        list.setCurrentIndex(shown);
        status(Filled(tr("%1: the camera's %2 cannot be shown: %3"), operation, tr(label),
                      index.error().message));
        return true;
    }
    // With 9 entries, 0 to 8 are accepted; a reported 9 or -1 takes the branch below.
    const std::int32_t i = index.value();
    if (i < 0 || i >= list.ListCount()) {
        // Shown without its reaction: a value the list lacks is not sent back.
        list.setCurrentIndex(shown);
        status(Filled(tr("%1: the camera reported %2 %3, which the list does not have; nothing "
                         "was sent back"),
                      operation, tr(label), i));
        return true;
    }
    // Unlike setCurrentIndex, this runs the list's own reaction: selecting in ComboISO, for
    // instance, leads to SetIso. Callers have to reckon with a value being sent during a reading.
    list.SetListIndex(i);
    return true;
}

void Form5::applyOffers(const camera::CamOffers& o) {
    // Kept beyond this call: GetAvTvIso uses it to skip settings, the style list to decide whether
    // a choice is sent, and SetStyle to judge an unsupported result.
    offers_ = o;
    for (QWidget* w : {static_cast<QWidget*>(&ComboAV), static_cast<QWidget*>(&Command1)})
        offer(*w, o.aperture, tr("its aperture"));
    for (QWidget* w : {static_cast<QWidget*>(&ComboTv), static_cast<QWidget*>(&Command2)})
        offer(*w, o.shutterTime, tr("its shutter time"));
    for (QWidget* w : {static_cast<QWidget*>(&ComboISO), static_cast<QWidget*>(&Command3),
                       static_cast<QWidget*>(&Command7)})
        offer(*w, o.iso, tr("its ISO"));
    // "Set Av / Tv" sends ISO, aperture and time together, and Darker and Lighter go through it. A
    // camera that offers aperture and ISO but no shutter time therefore keeps those two lists and
    // loses these three buttons.
    const bool exposure = o.aperture && o.shutterTime && o.iso;
    for (QWidget* w : {static_cast<QWidget*>(&Command6), static_cast<QWidget*>(&Command8),
                       static_cast<QWidget*>(&Command9)})
        offer(*w, exposure, tr("aperture, shutter time and ISO"));
    offer(listStyle, o.pictureStyle, tr("picture styles"));
    for (QWidget* w : {static_cast<QWidget*>(&Cont), static_cast<QWidget*>(&Sharp),
                       static_cast<QWidget*>(&Sat), static_cast<QWidget*>(&Tone),
                       static_cast<QWidget*>(&Check1), static_cast<QWidget*>(&Check2)})
        offer(*w, o.styleValues,
              tr("picture-style contrast, sharpness, saturation or colour tone"));
    for (QWidget* w : {static_cast<QWidget*>(&Slider1), static_cast<QWidget*>(&Slider2)})
        offer(*w, o.wbShift, tr("a white-balance shift"));
}

// ---- Reading

void Form5::getOne(const char* operation, ListField& list, const char* label, std::int32_t id) {
    // The sign must not be "WAIT7" here, or SetAvTv would turn away the reaction that the
    // selection below sets off.
    busy("WAIT");
    if (const camera::CamResult<> r = cam_.ReadSettings(); !r) {
        failed(operation, "ReadSettings", r.error());
        return;
    }
    // The selection runs the list's own reaction, which sends the values back.
    if (!showIndex(operation, list, label, cam_.GetSettingIndex(id))) return;
    list.repaint();
    idle();
}

void Form5::GetAv() {
    // The label is only marked for translation here; showIndex translates it when a message needs
    // it.
    getOne("Get Av", ComboAV, QT_TR_NOOP("aperture"), camera::kAperture);
}

void Form5::GetTv() {
    getOne("Get Tv", ComboTv, QT_TR_NOOP("shutter time"), camera::kShutterTime);
}

void Form5::GetIso() {
    getOne("Get ISO", ComboISO, QT_TR_NOOP("ISO"), camera::kIso);
}

void Form5::GetAvTvIso() {
    // Refreshes the whole window from the camera: style flag, offered settings, exposure, style,
    // style values, white-balance shift. The first failure ends the reading, and fields already
    // filled keep their new values.
    const std::string op = "Get Av/Tv/ISO";
    // More than a sign: SetAvTv returns at once while this exact text is set.
    busy("WAIT7");
    if (!readStyleFlag(op)) return;
    const camera::CamResult<camera::CamOffers> offers = cam_.OfferedSettings();
    if (!offers) {
        failed(op, "OfferedSettings", offers.error());
        return;
    }
    applyOffers(offers.value());
    // The flag is kept as the text of Text5, set by readStyleFlag just above. With "False" no
    // setting is read at all, and aperture, time and ISO keep what they showed.
    if (Text5.Text() == "False") {
        listStyle.SetListIndex(kNoStyle);
    } else {
        // Aperture and time are selected under "WAIT7", so they are not sent
        // back; the ISO selection is, through "Set ISO".
        const struct {
            ListField& list;
            const char* label;
            std::int32_t id;
            bool offered;
        } lists[] = {
            {ComboAV, QT_TR_NOOP("aperture"), camera::kAperture, offers_.aperture},
            {ComboTv, QT_TR_NOOP("shutter time"), camera::kShutterTime, offers_.shutterTime},
            {ComboISO, QT_TR_NOOP("ISO"), camera::kIso, offers_.iso}};
        // ISO has to stay last. Its selection runs SetIso, which replaces "WAIT7" and then clears
        // the sign; an aperture or time selected after that would be sent back to the camera.
        for (const auto& l : lists) {
            if (!l.offered) continue;
            if (!showIndex(op, l.list, l.label, cam_.GetSettingIndex(l.id))) return;
            l.list.repaint();
        }
        if (offers_.pictureStyle) {
            // On a camera that offers no style values, this selection runs SetStyle through the
            // list's reaction, so the style just read is sent back.
            if (!showIndex(op, listStyle, QT_TR_NOOP("picture style"),
                           cam_.GetStyleValue(camera::kStyle)))
                return;
            // Asked as the camera expects it; the number of styles is not used.
            if (const camera::CamResult<std::int32_t> n = cam_.GetStyleValue(camera::kStyleCount);
                !n && !n.unsupported()) {
                failed(op, "GetStyleValue", n.error());
                return;
            }
        }
        if (offers_.styleValues) {
            const struct {
                ListField& field;
                std::int32_t item;
            } values[] = {{Cont, camera::kContrast},
                          {Sharp, camera::kSharpness},
                          {Sat, camera::kSaturation},
                          {Tone, camera::kColourTone}};
            for (const auto& v : values) {
                const camera::CamResult<std::int32_t> n = cam_.GetStyleValue(v.item);
                // An unsupported value counts as a failure here, since the camera has just said
                // that it offers these values.
                if (!n) {
                    failed(op, "GetStyleValue", n.error());
                    return;
                }
                v.field.SetText(std::to_string(n.value()));
            }
        }
        if (offers_.wbShift) {
            // Both shifts are read before either slider moves, so a failure of the second leaves
            // the pair as it was.
            const camera::CamResult<std::int32_t> ab = cam_.GetWbShift(camera::kAmberBlue);
            if (!ab) {
                failed(op, "GetWbShift", ab.error());
                return;
            }
            const camera::CamResult<std::int32_t> gm = cam_.GetWbShift(camera::kGreenMagenta);
            if (!gm) {
                failed(op, "GetWbShift", gm.error());
                return;
            }
            // Shown, not sent back.
            quiet_ = true;
            Slider1.SetValue(ab.value());
            Slider1.repaint();
            Slider2.SetValue(gm.value());
            Slider2.repaint();
            quiet_ = false;
        }
    }
    // Still needed when ISO was not offered and "WAIT7" is therefore still set.
    idle();
    // Stays empty when showIndex found no style it could show and left the list at -1.
    Text4.SetText(listStyle.ListIndex() >= 0 ? listStyle.Text() : "");
}

bool Form5::readStyleFlag(const std::string& operation) {
    // The settings are read first, then the flag is asked for. GetAvTvIso and SetAvTv compare the
    // words "True" and "False" in Text5, so they must not be translated.
    if (const camera::CamResult<> r = cam_.ReadSettings(); !r)
        return failed(operation, "ReadSettings", r.error());
    const camera::CamResult<bool> styles = cam_.HasPictureStyle();
    if (!styles) return failed(operation, "HasPictureStyle", styles.error());
    Text5.SetText(styles.value() ? "True" : "False");
    return true;
}

// ---- Sending

bool Form5::chosen(const std::string& operation, const ListField& list, const char* label) {
    // "-" or a prompt word is no value a camera can take.
    if (list.ListIndex() >= 1) return true;
    // Callers put up the busy sign before they ask and simply return on false, so it is taken down
    // here.
    idle();
    status(Filled(tr("%1: nothing was sent, the %2 shows no value"), operation, tr(label)));
    return false;
}

void Form5::SetAvTv() {
    // While GetAvTvIso selects the aperture, the time list still shows its former value; sending
    // now would overwrite the camera's time with an old one.
    if (Text3.Text() == "WAIT7") return;
    const std::string op = "Set Av / Tv";
    busy("WAIT");
    if (!readStyleFlag(op)) return;
    if (Text5.Text() != "False") {
        // All three are checked before the first call, so a missing time cannot leave a new ISO
        // sent without its exposure.
        if (!chosen(op, ComboISO, QT_TR_NOOP("ISO")) ||
            !chosen(op, ComboAV, QT_TR_NOOP("aperture")) ||
            !chosen(op, ComboTv, QT_TR_NOOP("shutter time")))
            return;
        // The list index itself is the value sent: the fourth entry goes out as 3. The entries
        // must therefore keep the order of the camera's program list. If SetExposure fails
        // afterwards, the ISO stays sent.
        if (const camera::CamResult<> r = cam_.SetSettingIndex(camera::kIso, ComboISO.ListIndex());
            !r) {
            failed(op, "SetSettingIndex", r.error());
            return;
        }
        if (const camera::CamResult<> r =
                cam_.SetExposure(2, ComboAV.ListIndex(), ComboTv.ListIndex());
            !r) {
            failed(op, "SetExposure", r.error());
            return;
        }
    }
    idle();
}

void Form5::SetIso() {
    const std::string op = "Set ISO";
    busy("WAIT");
    // A reading that selects "-" in the ISO list ends here with a message and sends nothing.
    if (!chosen(op, ComboISO, "ISO")) return;
    if (const camera::CamResult<> r = cam_.SetSettingIndex(camera::kIso, ComboISO.ListIndex());
        !r) {
        failed(op, "SetSettingIndex", r.error());
        return;
    }
    idle();
}

void Form5::timeStep(int step) {
    // Entries run from long times to short ones, so a step of +1 shortens the exposure and darkens
    // the picture. Entry 0 is "-", 1 is "Bulb" and 2 the longest timed exposure: from 2, a step of
    // -1 gives 1 and is refused, while +1 gives 3 and is sent.
    const std::string op = step < 0 ? "Lighter" : "Darker";
    const int next = ComboTv.ListIndex() + step;
    // Past either end of the times (or from no time at all) there is nothing
    // to step to: the entry stays and nothing is sent or shot.
    std::string why;
    // Tested first, because the messages below quote the list's text, which could still be the
    // prompt word "Tv".
    if (ComboTv.ListIndex() < 1)
        why = Filled(tr("the shutter time shows no value"));
    else if (next < 2)
        // "Bulb" is next to the longest time, and a test shot on it would
        // stay open until something ended it.
        why =
            Filled(tr("%1 is the longest time a test shot ends by itself (\"%2\" would stay open)"),
                   ComboTv.Text(), ComboTv.List(1));
    else if (next >= ComboTv.ListCount())
        why = Filled(tr("%1 is the shortest time"), ComboTv.Text());
    if (!why.empty()) {
        windows_.dialogs().Beep();
        status(Filled(tr("%1: nothing was sent, %2"), op, why));
        return;
    }
    // Selected without its reaction: "Set Av / Tv" follows once, here.
    ComboTv.setCurrentIndex(next);
    ComboTv.repaint();
    SetAvTv();
    windows_.form2().Command13_Click();
}

void Form5::Darker() {
    timeStep(+1);
}

void Form5::Lighter() {
    timeStep(-1);
}

void Form5::SetStyle() {
    const std::string op = tr("Picture style").toStdString();
    busy("WAIT");
    std::int32_t contrast = 0, sharpness = 0, saturation = 0, tone = 0;
    // Pairs each field with the variable its number goes into; the loop writes through the
    // reference.
    const struct {
        const ListField& field;
        std::int32_t& value;
    } values[] = {{Cont, contrast}, {Sharp, sharpness}, {Sat, saturation}, {Tone, tone}};
    for (const auto& v : values) {
        try {
            // A number too large for 16 bits, such as 40000, raises Overflow. The whole style is
            // then dropped before the camera is called, so it is not sent in part.
            v.value = core::CInt16(core::Val(v.field.Text()));
        } catch (const core::Overflow&) {
            idle();
            status(Filled(tr("%1: \"%2\" is too large; nothing was sent"), op, v.field.Text()));
            return;
        }
    }
    // The sharpness list starts at 1, so 0 is no entry of it; the designed value 4 is sent
    // instead, while the field keeps its text.
    if (sharpness == 0) sharpness = 4;
    // Style and values go out in one call, so changing one field sends the others as they are
    // shown. The two check boxes travel as flags beside saturation and tone.
    const camera::CamResult<> r =
        cam_.SetPictureStyle(true, listStyle.ListIndex(), contrast, sharpness, saturation,
                             Check1.Value() == 1, tone, Check2.Value() == 1, 0, false, 0, false);
    if (!r) {
        // The style was taken; only its values are out of this body's reach.
        if (r.unsupported() && offers_.pictureStyle && !offers_.styleValues) {
            // Reported without the word "failed", because the chosen style did reach the camera.
            idle();
            status(Filled(tr("%1: %2"), op, r.error().message));
            return;
        }
        failed(op, "SetPictureStyle", r.error());
        return;
    }
    idle();
}

void Form5::SetWbShift() {
    const std::string op = tr("White-balance shift").toStdString();
    busy("WAIT");
    // Both shifts are sent even when one slider moved, in the order GetAvTvIso reads them:
    // amber/blue, then green/magenta.
    const camera::CamResult<> r =
        cam_.SetWbShift(true, core::CInt16(Slider1.Value()), core::CInt16(Slider2.Value()));
    if (!r) {
        failed(op, "SetWbShift", r.error());
        return;
    }
    idle();
}

// ---- The main window's actions

void Form5::TestShot() {
    // Nothing is sent from this window's fields first: a value picked in a list has already gone
    // out through that list's reaction.
    Form2& f2 = windows_.form2();
    f2.Check7.SetValue(1);
    f2.Start();
}

void Form5::Hist() {
    Form2& f2 = windows_.form2();
    // Both words are the prompts of lists in which nothing has been chosen yet; the main window's
    // Check12 is switched off again along with the refusal.
    if (f2.Combo6.Text() == "Type" || f2.Combo8.Text() == "Display") {
        windows_.dialogs().MsgBox("You must choose a Histogram Type and Display");
        f2.Check12.SetValue(0);
        return;
    }
    if (onHistogram) onHistogram();
}

// ---- Parameter files

void Form5::SelectFolder() {
    cCommonDialog dialog(windows_.dialogs());
    std::string fileName, fileTitle, filter = kFileFilter;
    bool readOnly = false;
    std::int32_t filterIndex = 1, flags = 0;
    std::error_code ec;
    // Text1 may still hold its prompt word or a folder that is gone, so it is passed on only if it
    // is a directory. The error code keeps a bad path from throwing.
    const std::string start =
        std::filesystem::is_directory(Text1.Text(), ec) ? Text1.Text() : std::string();
    // Used when the box returns no choice: the folder list, Text1 and the file list then go to the
    // program's current directory.
    std::string folder = std::filesystem::current_path(ec).string();
    if (dialog.VBGetOpenFileName(fileName, fileTitle, false, false, readOnly, true, filter,
                                 filterIndex, start, "Select Drive/Folder", "cam", this, flags)) {
        // The folder the box was left in: the chosen file's, or the folder itself.
        const std::filesystem::path chosen(fileName);
        // "/data/a.cam" gives "/data", while a chosen folder is taken as it is.
        folder = std::filesystem::is_directory(chosen, ec) ? chosen.string()
                                                           : chosen.parent_path().string();
    }
    Dir1.SetPath(folder);
    // Text1 and the file list take the path back from the folder list, so the three agree on
    // whatever path it settled on.
    Text1.SetText(Dir1.Path());
    Text1.repaint();
    File1.SetPath(Dir1.Path());
}

// Gives the trimmed name, or nothing after telling the operator why, so callers just return. ".."
// is looked for anywhere in the name, which means "shot..1" is refused as well.
std::optional<std::string> Form5::fileName() {
    const std::string name = trimmed(Text2.Text());
    if (name.empty()) {
        windows_.dialogs().MsgBox("Create a File Name");
        return std::nullopt;
    }
    // Only a name: the file goes into the chosen folder and nowhere else.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        windows_.dialogs().MsgBox(Filled(tr("Enter a file name without \"/\", \"\\\" or \"..\"")));
        return std::nullopt;
    }
    return name;
}

void Form5::refreshFiles() {
    Dir1.Refresh();
    File1.Refresh();
}

void Form5::SaveParameters() {
    // Text1 only shows whether a folder has been picked; the file itself goes to the folder list's
    // path.
    if (Text1.Text() == "Drive/Folder") {
        windows_.dialogs().MsgBox("Select a Drive/Folder");
        return;
    }
    // The prompt word would pass fileName() as an ordinary name and be saved as "File Name.cam".
    if (Text2.Text() == "File Name") {
        windows_.dialogs().MsgBox("Create a File Name");
        return;
    }
    const std::optional<std::string> name = fileName();
    if (!name) return;
    const std::string op = tr("Save Parameters").toStdString();
    busy("WAIT");
    // The camera's settings are read again right before saving; if that fails, SaveParameters is
    // not called.
    if (const camera::CamResult<> r = cam_.ReadSettings(); !r) {
        failed(op, "ReadSettings", r.error());
        return;
    }
    // The ending is added here, so "set1" is saved as "set1.cam".
    if (const camera::CamResult<> r = cam_.SaveParameters(joinPath(Dir1.Path(), *name + ".cam"));
        !r) {
        failed(op, "SaveParameters", r.error());
        return;
    }
    camera::WaitOnClock(windows_.clock(), kSettleSeconds);
    refreshFiles();
    idle();
}

void Form5::LoadParameters() {
    // The file comes from the selection in the file list; the name typed in Text2 plays no part in
    // loading.
    if (File1.FileName().empty()) {
        windows_.dialogs().MsgBox("Select a File");
        return;
    }
    const std::string op = tr("Load Parameters").toStdString();
    busy("WAIT");
    if (const camera::CamResult<> r = cam_.LoadParameters(joinPath(Dir1.Path(), File1.FileName()));
        !r) {
        failed(op, "LoadParameters", r.error());
        return;
    }
    camera::WaitOnClock(windows_.clock(), kSettleSeconds);
    refreshFiles();
    idle();
    // The window still shows the settings from before the file, so they are read anew. This comes
    // after idle(), because the reading puts up its own sign.
    GetAvTvIso();
}

void Form5::Dir1_Change() {
    File1.SetPath(Dir1.Path());
}

// ---- Opening

void OpenCameraParameters(Windows& app) {
    Form2& f2 = app.form2();
    // Option1 on the main window tells whether there is a camera. It is tested again after the
    // setup, whose outcome is seen here only through that button.
    if (!f2.Option1.Value()) app.form1().CameraSetup();
    // Without a camera every control of the window could only fail; the
    // setup has said why.
    if (!f2.Option1.Value()) return;
    Form5& f5 = app.form5();
    f5.show();
    f5.raise();
    f5.activateWindow();
}

void CameraParametersNotice(Windows& app) {
    // A notice still on its way from a body whose session has ended cannot be
    // read back; the main window already says why it ended.
    if (!app.form2().Option1.Value()) return;
    Form5& f5 = app.form5();  // loaded hidden, reading the camera, when it was not
    // A hidden window is not read again for a notice; OpenCameraParameters shows the window
    // without a new reading of its own.
    if (f5.isVisible()) f5.GetAvTvIso();
}

}  // namespace korva::ui
