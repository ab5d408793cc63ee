// What the main window offers around its designed layout for the operator at
// the set: the zoom of the whole window, keys for the run and the jog buttons
// (through the buttons' own handlers), prompt words drawn as prompts, what the
// unlabelled read-backs are, and the crop the next pictures get.

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <cmath>

#include "core/dialogs.h"
#include "ui/camera/frm_live.h"
#include "ui/crop/select_file.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"
#include "ui/main/form3.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// The keys, as a studio keyboard has them: function keys and combinations
// that no field of the window takes for itself.
constexpr int kTestShotKey = Qt::Key_F5;
constexpr int kLiveViewKey = Qt::Key_F8;
constexpr int kStopKey = Qt::Key_Escape;
// START with Ctrl, so that a key pressed by chance does not start a run.
constexpr Qt::KeyboardModifier kStartModifier = Qt::ControlModifier;
// The jog turns the table while Alt and an arrow are held.
constexpr Qt::KeyboardModifier kJogModifier = Qt::AltModifier;

QString keyName(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)))
        .toString(QKeySequence::NativeText);
}

// A tooltip's own words (when it has any), and the key below them.
QString withKey(const QString& tip, const QString& key) {
    const QString line = QCoreApplication::translate("korva::ui::Form2", "Key: %1").arg(key);
    return tip.isEmpty() ? line : tip + "\n" + line;
}

// The designed window's outer size: the client area and, once it has been
// shown, the frame the window system puts around it.
QSize designedFrame(const QWidget& w, double zoom) {
    const QSize frame = w.frameGeometry().size() - w.size();
    const QSize client(static_cast<int>(std::lround(w.width() / zoom)),
                       static_cast<int>(std::lround(w.height() / zoom)));
    // Before the first show the frame is not known: room for a title bar.
    return client + (frame.isEmpty() ? QSize(8, 40) : frame);
}

}  // namespace

void Form2::setUpComfort() {
    // The zoom list: the offered zooms, "fit the screen" last.
    for (const ZoomChoice z : OfferedZooms())
        ZoomList.AddItem(z.fit() ? tr("Fit the screen").toStdString()
                                 : tr("%1 %").arg(z.percent).toStdString());
    ZoomList.setToolTip(tr("The size of the whole window, kept for the next start"));
    ZoomList.onClick = [this] {
        const std::vector<ZoomChoice> zooms = OfferedZooms();
        const int i = ZoomList.ListIndex();
        if (i >= 0 && i < static_cast<int>(zooms.size()))
            SetZoom(zooms[static_cast<size_t>(i)], true);
    };

    // The keys, in the tooltips of their buttons and at the window's foot.
    const QString start = keyName(Qt::Key_Return, kStartModifier);
    const QString jogLeft = keyName(Qt::Key_Left, kJogModifier);
    const QString jogRight = keyName(Qt::Key_Right, kJogModifier);
    Command4.setToolTip(withKey(Command4.toolTip(), start));
    Command13.setToolTip(withKey(Command13.toolTip(), keyName(kTestShotKey)));
    Command17.setToolTip(withKey(Command17.toolTip(), keyName(kStopKey)));
    for (ButtonField* b : {&Command22, &Command23})
        b->setToolTip(withKey(b->toolTip(),
                              tr("%1 switches live view on and off").arg(keyName(kLiveViewKey))));
    Command1.setToolTip(withKey(Command1.toolTip(), tr("hold %1").arg(jogLeft)));
    Command3.setToolTip(withKey(Command3.toolTip(), tr("hold %1").arg(jogRight)));
    KeysLabel.SetCaption(tr("Keys: %1 START   %2 Test Shot   %3 Stop for Animation   %4 Live "
                            "View on/off   hold %5 or %6 to turn the table")
                             .arg(start, keyName(kTestShotKey), keyName(kStopKey),
                                  keyName(kLiveViewKey), jogLeft, jogRight)
                             .toStdString());
    // Key events reach the focused field first; the window sees them before it.
    qApp->installEventFilter(this);

    // Fields that start on a prompt word show it as a prompt until they hold a value.
    for (TextField* f : {&Text2, &Text3, &Text4, &Text5, &Text10, &Text11, &Text12, &Text13,
                         &Text14, &Text15, &Text16, &Text18, &Text25, &Text27, &Text29, &Text30})
        f->SetPrompt(f->Text());
    for (ListField* l : {&Combo2, &Combo3, &Combo9}) l->SetPrompt(l->Text());

    // The read-backs and lamps that have no caption of their own.
    Text41.setToolTip(tr("The controller's model, as it reports it (0404, or 1200 for Gyra-D)"));
    Text42.setToolTip(tr("A setting the controller reports (the discovery read-back of 16418)"));
    Text43.setToolTip(tr("A setting the controller reports (the discovery read-back of 16417)"));
    Text27.setToolTip(tr("Pictures that still fit on the camera's memory card"));
    Text44.setToolTip(
        tr("The camera's settings as four numbers: image quality, drive mode, white "
           "balance and bracketing"));
    Text17.setToolTip(tr("Whether the camera answered the last release"));
    Text45.setToolTip(tr("The code of the camera's last event"));
    Check20.setToolTip(tr("A picture has been announced and is being transferred"));
    Check24.setToolTip(tr("Live view is on"));
    Label25.setToolTip(tr("The version of the camera component"));
    CropNotice.setToolTip(
        tr("Every picture from now on is stored cut to the rectangle drawn over "
           "the preview (\"Crop Image\"). Drag a new one to change it."));
    QPalette warning = CropNotice.palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    CropNotice.setPalette(warning);
    CropNotice.hide();
    Check23.onChange = [this] { ShowCropNotice(); };

    // The zoom this run starts at: the command line's, or the one kept.
    const std::optional<ZoomChoice> zoom =
        windows_.settings().zoom ? windows_.settings().zoom : windows_.viewSettings().zoom();
    SetZoom(zoom.value_or(ZoomChoice{}), false);
}

void Form2::SetZoom(ZoomChoice zoom, bool keep) {
    zoomChosen_ = zoom;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    zoom_ = ZoomFactor(zoom, designedFrame(*this, zoom_), available);
    SetWindowZoom(this, zoom_);
    layOut();
    const std::vector<ZoomChoice> zooms = OfferedZooms();
    for (size_t i = 0; i < zooms.size(); ++i)
        if (zooms[i] == zoom) ZoomList.setCurrentIndex(static_cast<int>(i));
    // The live view, the small window and the picture windows are shown at the same zoom.
    if (windows_.hasLiveWindow()) windows_.liveWindow().Rezoom();
    if (windows_.hasForm3()) windows_.form3().Rezoom();
    if (windows_.hasForm4()) windows_.form4().Rezoom();
    if (windows_.hasForm6()) windows_.form6().Rezoom();
    if (!keep) return;
    std::string error;
    if (!windows_.viewSettings().setZoom(zoom, &error)) Text2.SetText(error);
}

float Form2::TwipsOf(double pixels) const {
    return static_cast<float>(TwipsAt(pixels, zoom_));
}

// ---- The crop the next pictures get

bool Form2::CropApplies() const {
    return Check23.Value() == 1 && !CropSize().isEmpty();
}

QSize Form2::CropSize() const {
    if (!windows_.hasCropWorker()) return {};
    Windows& windows = windows_;
    const QRect selection = windows.cropWorker().SelectionPixels();
    // Each picture is cut to the part of the rectangle that lies on it.
    const QImage& picture = Image1.Picture();
    return (picture.isNull() ? selection : selection & picture.rect()).size();
}

void Form2::ShowCropNotice() {
    const bool applies = CropApplies();
    if (applies) {
        const QSize size = CropSize();
        CropNotice.SetCaption(
            tr("Crop %1 × %2 px").arg(size.width()).arg(size.height()).toStdString());
    }
    CropNotice.setVisible(applies);
}

bool Form2::ConfirmSmallCrop() {
    if (!CropApplies()) return true;
    const QRect selection = windows_.cropWorker().SelectionPixels();
    const QImage& picture = Image1.Picture();
    if (picture.isNull() || selection == cropAsked_) return true;
    const QSize cut = CropSize();
    const double share = static_cast<double>(cut.width()) * cut.height() /
                         (static_cast<double>(picture.width()) * picture.height());
    if (share >= 0.10) return true;
    const core::MsgResult answer = windows_.dialogs().MsgBox(
        tr("Every picture of this run will be cut to %1 × %2 px, %3 % of the picture.\n"
           "Yes: cut them. No: store whole pictures. Cancel: do not start.")
            .arg(cut.width())
            .arg(cut.height())
            .arg(QLocale().toString(share * 100, 'f', share < 0.01 ? 2 : 1))
            .toStdString(),
        core::MsgButtons::YesNoCancel, core::MsgIcon::Question);
    if (answer == core::MsgResult::Cancel) return false;
    cropAsked_ = selection;
    if (answer == core::MsgResult::No) Check23.SetValue(0);
    return true;
}

// ---- Keys

bool Form2::jogKey(int key, Qt::KeyboardModifiers modifiers, bool press, bool repeat) {
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    ButtonField& button = key == Qt::Key_Left ? Command1 : Command3;
    if (press) {
        // Held keys repeat: the table is already turning.
        if (repeat || jogKeyHeld_ != 0) return jogKeyHeld_ != 0 || modifiers & kJogModifier;
        if (!(modifiers & kJogModifier)) return false;
        jogKeyHeld_ = key;
        button.Press(1);
        return true;
    }
    if (jogKeyHeld_ != key) return false;
    // The release of a held key comes without Alt when Alt went up first.
    if (repeat) return true;
    jogKeyHeld_ = 0;
    button.Release(1);
    return true;
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key event travels up from the focused field to the window; it is
    // taken once, where it starts.
    if (widget != this && widget != QApplication::focusWidget()) return false;
    if (widget == this && QApplication::focusWidget() && QApplication::focusWidget() != this &&
        QApplication::focusWidget()->window() == this)
        return false;
    const bool press = type == QEvent::KeyPress;
    if (jogKey(key->key(), key->modifiers(), press, key->isAutoRepeat())) return true;
    if (!press || key->isAutoRepeat()) return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods != kStartModifier) return false;
            Command4.Click();
            return true;
        case kTestShotKey:
            if (mods != Qt::NoModifier) return false;
            Command13.Click();
            return true;
        case kStopKey:
            if (mods != Qt::NoModifier) return false;
            Command17.Click();
            return true;
        case kLiveViewKey:
            if (mods != Qt::NoModifier) return false;
            (Check24.Value() == 1 ? Command23 : Command22).Click();
            return true;
        default:
            return false;
    }
}

void Form2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A held jog key whose release goes to another window would leave the
    // table turning.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && jogKeyHeld_ != 0) {
        ButtonField& button = jogKeyHeld_ == Qt::Key_Left ? Command1 : Command3;
        jogKeyHeld_ = 0;
        button.Release(1);
    }
}

}  // namespace korva::ui
