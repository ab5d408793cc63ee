// The histogram windows: their controls and places, the counting and drawing
// of the chart, the hot spots, and the entry points the main window, the
// Sequence Setup window and the camera parameters window call.

#include "ui/imaging/frm_histogram.h"

#include <QAction>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/vb.h"
#include "imaging/bmp_file.h"
#include "imaging/shown_picture.h"
#include "ui/camera/form5.h"
#include "ui/imaging/form4.h"
#include "ui/imaging/form6.h"
#include "ui/main/form2.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/translated.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace fs = std::filesystem;

namespace {

// Used twice: as the text the box starts with and as what Restore puts back. It lies above the
// slider's range of 200 to 256, so dragging cannot reach it; typing, stepping or Restore can.
constexpr const char* kDefaultThreshold = "350";
constexpr const char* kOpenImageFilter =
    "All Compatible Graphics|*.bmp;*.jpg;*.jpeg;*.gif;*.wmf;*.emf;*.ico;*.dib;*.rle|"
    "BMP - Windows Bitmaps only (non-OS2)|*.bmp|DIB - Windows DIBs only (non-OS2)|*.dib|EMF - "
    "Enhanced Meta File|*.emf|GIF - Compuserve|*.gif|ICO - Windows Icon|*.ico|JPG - JPEG - JFIF "
    "Compliant|*.jpg;*.jpeg|RLE - Windows only (non-Compuserve)|*.rle|WMF - Windows Meta "
    "File|*.wmf|All files|*.*";

// The error_code overload keeps a missing file or folder from throwing. Callers take an empty
// result to mean that there is no file to rely on.
std::optional<fs::file_time_type> fileTime(const fs::path& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

}  // namespace

std::string CountText(float count) {
    char buf[32];
    // Below ten million a whole count has at most 7 digits, so %.7G prints it in full: 1234567
    // stays "1234567". From 1e7 on the same format would switch to exponent form, which is built
    // by hand below.
    if (std::fabs(count) < 1e7f) {
        std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(count));
        return buf;
    }
    // Mantissa to 7 significant digits without trailing zeros, then a signed
    // exponent of at least two digits.
    std::snprintf(buf, sizeof buf, "%.6E", static_cast<double>(count));
    std::string s = buf;
    const auto e = s.find('E');
    // Splits at the 'E' so that both halves can be trimmed apart. 20000000 prints as
    // "2.000000E+07"; its mantissa loses the zeros, then the bare point, and the result is
    // "2E+07".
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    const char sign = exponent[0];
    // Some C libraries write three exponent digits, so "007" is cut to "07". Two digits are always
    // enough, because a finite 32-bit float ends near 3.4E+38.
    std::string digits = exponent.substr(1);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    return mantissa + "E" + sign + digits;
}

// Blanks and tabs around the number are ignored, but what remains must be a number from end to
// end: " 350 " gives 350, while "350x" and an empty box give nothing. The painting and the - and +
// buttons all read the box through here, so they refuse the same texts.
std::optional<std::int32_t> ThresholdValue(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const std::string t = text.substr(first, last - first + 1);
    double value = 0;
    const char* begin = t.data();
    // from_chars accepts a leading minus but no plus, so the plus is stepped over first.
    if (*begin == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    // Three separate refusals: no number or one beyond a double's range, characters left over
    // after it, and the words "inf" and "nan", which from_chars reads as valid doubles.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    try {
        // A fraction such as "12.5" is not refused above; CInt32 makes it whole. A value outside
        // 32 bits, such as 3000000000, throws Overflow and becomes an empty result.
        return core::CInt32(value);
    } catch (const core::Overflow&) {
        return std::nullopt;
    }
}

// ---- frmMain

frmMain::frmMain(Windows& app)
    : QWidget(nullptr),
      scroller(new QScrollArea(this)),
      picMain(nullptr, "picMain", false),
      cmdDispHistogram(this, "cmdDispHistogram", "Display Histogram"),
      MnuOpenImage(nullptr),
      windows_(app) {
    setObjectName("frmMain");
    setWindowTitle("Image Histogram");
    resize(Px(9600), Px(7800));
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu("&File");
    MnuOpenImage = file->addAction("&Open Image");
    MnuOpenImage->setObjectName("MnuOpenImage");
    connect(MnuOpenImage, &QAction::triggered, this, [this] { MnuOpenImage_Click(); });
    // No layout manages this window, so the controls are set below the menu bar by hand, using the
    // height the bar asks for because it has not been laid out yet.
    const int top = menu->sizeHint().height();
    cmdDispHistogram.setGeometry(Px(120), top + Px(60), Px(2100), Px(360));
    scroller->setGeometry(Px(120), top + Px(480), width() - Px(240), height() - top - Px(600));
    // The box takes each picture's size, so the hot spots are painted pixel
    // for pixel; the scroller shows a large picture in part.
    picMain.SetScaleMode(ScaleUnits::Pixel);
    picMain.SetAutoSize(true);
    picMain.SetAutoRedraw(true);
    scroller->setWidget(&picMain);
    cmdDispHistogram.onClick = [this] { cmdDispHistogram_Click(); };
}

frmMain::~frmMain() {
    // The box is a member; the scroller must not delete it.
    scroller->takeWidget();
}

// The folder is read from the main window at each call, so an edit to it takes effect at once.
// This is why the kept picture and the refusal flag are stored with the path they belong to.
fs::path frmMain::Dump3Path() const {
    return fs::path(windows_.form2().Text7.Text()) / "Dump3.bmp";
}

fs::path frmMain::Dump4Path() const {
    return fs::path(windows_.form2().Text7.Text()) / "Dump4.bmp";
}

void frmMain::status(const std::string& text) {
    windows_.form2().Text2.SetText(text);
}

bool frmMain::SaveDump3(const QImage& picture) {
    const fs::path path = Dump3Path();
    std::string error;
    // The kept picture is dropped before the write, so that neither a failed write nor an
    // unreadable file time can leave an older picture standing for the new file.
    dump3_ = QImage();
    // Converted once, into the shot's pixels, for both the file and the
    // count that follows.
    const imaging::PixelArray* pixels = windows_.shotPictures().PixelsOf(picture);
    if (!(pixels ? imaging::SavePicture(*pixels, path, &error, core::Durability::Scratch)
                 : imaging::SavePicture(picture, path, &error, core::Durability::Scratch))) {
        status(Filled(tr("Histogram: %1 not written: %2"), path.string(), error));
        // The refused path is kept with the flag, so that Dump3Picture turns down this file alone;
        // after a change of folder the file there can still be read.
        dump3Path_ = path;
        dump3Refused_ = true;
        return false;
    }
    dump3Refused_ = false;
    const auto t = fileTime(path);
    // Without a file time there is nothing to compare later, so the picture is not kept and the
    // next load reads the file. The write itself still counts as done.
    if (t) {
        dump3_ = picture;
        dump3Path_ = path;
        dump3Time_ = *t;
    }
    return true;
}

QImage frmMain::Dump3Picture() {
    const fs::path path = Dump3Path();
    // A write the disk refused leaves an earlier picture's file, never to be
    // shown as the picture of this histogram.
    if (dump3Refused_ && path == dump3Path_) return {};
    const auto t = fileTime(path);
    if (!t) return {};
    // The kept picture is used only while both path and file time match those noted after the
    // write. If anything else has since rewritten the file with another time, the file on disk is
    // read instead.
    if (!dump3_.isNull() && path == dump3Path_ && *t == dump3Time_) return dump3_;
    // The kept copy no longer matches the file, so its memory is released before another picture
    // is read in.
    dump3_ = QImage();
    // Read within the program's bound, as every view reads.
    return imaging::ReadShownPicture(path);
}

bool frmMain::LoadDump3() {
    const fs::path path = Dump3Path();
    const QImage picture = Dump3Picture();
    if (picture.isNull()) {
        status(Filled(tr("Histogram: %1 is missing or cannot be read"), path.string()));
        return false;
    }
    picMain.LoadPicture(path.string(), picture);
    // A new picture is shown from its top left.
    scroller->horizontalScrollBar()->setValue(0);
    scroller->verticalScrollBar()->setValue(0);
    return true;
}

void frmMain::Form_Load() {
    // Set first, because drawing the histogram window below refers back to this window through the
    // registry, and Loaded() must already answer true by then.
    loaded_ = true;
    // Reset before the histogram window is referenced, since that window's own load selects its
    // lists from this shared choice.
    windows_.histogramChoice().Reset();
    // A failure is not fatal here: the status line has named the file, and the histogram window is
    // still shown and counts what picMain holds.
    LoadDump3();
    frmHistogram& h = windows_.histogramWindow();
    h.ShowOwned(*this);
    h.GenerateHistogram();
}

void frmMain::cmdDispHistogram_Click() {
    windows_.histogramWindow().show();
}

// The chosen picture goes into picMain alone and "Dump3.bmp" is not rewritten. Showing hot spots
// afterwards loads that file again and so replaces the picture opened here.
void frmMain::MnuOpenImage_Click() {
    cCommonDialog dialog(windows_.dialogs());
    std::string fileName, fileTitle, filter = kOpenImageFilter;
    bool readOnly = false;
    std::int32_t filterIndex = 1, flags = 0;
    if (dialog.VBGetOpenFileName(fileName, fileTitle, true, false, readOnly, true, filter,
                                 filterIndex, {}, "Open an image", {}, this, flags)) {
        // LoadPicture may fill in a reason for refusing the file; an empty reason selects the
        // general "cannot be read" message.
        std::string refusal;
        if (!picMain.LoadPicture(fileName, &refusal))
            status(refusal.empty() ? Filled(tr("Histogram: %1 cannot be read"), fileName)
                                   : Filled(tr("Histogram: %1 is %2"), fileName, refusal));
    }
    // Runs after a cancelled dialog or a failed load too; picMain is then simply counted and drawn
    // again.
    windows_.histogramWindow().GenerateHistogram();
}

// ---- frmHistogram

frmHistogram::frmHistogram(Windows& app)
    : QWidget(nullptr),
      picH(this, "picH", false),
      picGradient(this, "picGradient", false),
      Label1(this, "Label1", "Histogram Source:"),
      cmbHistSource(this, "cmbHistSource", {}, "", false),
      Label2(this, "Label2", "Drawing Method:"),
      cmbHistMethod(this, "cmbHistMethod", {}, "", false),
      Frame1(this, "Frame1", "Statistics"),
      lblTotalPixels(&Frame1, "lblTotalPixels", "Total pixels:"),
      Label3(&Frame1, "Label3", "Level:"),
      lblLevel(&Frame1, "lblLevel"),
      Label4(&Frame1, "Label4", "Count:"),
      lblCount(&Frame1, "lblCount"),
      Label5(&Frame1, "Label5", "Maximum count:"),
      lblMaxCount(&Frame1, "lblMaxCount"),
      cmdOverExposure(this, "cmdOverExposure", "Show Hot Spots"),
      Label6(this, "Label6", "Value"),
      txtThreshold(this, "txtThreshold", kDefaultThreshold),
      Minus(this, "Minus", "-"),
      Plus(this, "Plus", "+"),
      Slider1(this, "Slider1", Qt::Horizontal, 200, 256, 200),
      picColor(this, "picColor", false),
      Label7(this, "Label7", "Click to select Hot Spot Color"),
      Image1(this, "Image1", true),
      Restore(this, "Restore", "Restore Image"),
      cmdLighter(this, "cmdLighter", "Lighter"),
      cmdDarker(this, "cmdDarker", "Darker"),
      windows_(app),
      engine_(app.shotPictures()) {
    setObjectName("frmHistogram");
    setWindowTitle(" Histogram");
    setFixedSize(Px(8280), Px(6300));
    picH.SetScaleMode(ScaleUnits::Pixel);
    picGradient.SetScaleMode(ScaleUnits::Pixel);
    picH.SetBackColor(imaging::RGB(255, 255, 255));
    picColor.SetBackColor(imaging::RGB(255, 0, 0));
    // One column per level: 256 pixels wide inside the border.
    picH.setGeometry(Px(120), Px(120), 256, Px(2400));
    // Same left edge and width as the chart, so that a level's column and its shade line up. The
    // two heights are converted separately and then added, so the bar starts exactly where the
    // chart ends, with no gap from rounding.
    picGradient.setGeometry(Px(120), Px(120) + Px(2400), 256, Px(180));
    Label1.setGeometry(TwipsRect(4200, 120, 1800, 255));
    cmbHistSource.setGeometry(TwipsRect(4200, 390, 2400, 315));
    Label2.setGeometry(TwipsRect(4200, 780, 1800, 255));
    cmbHistMethod.setGeometry(TwipsRect(4200, 1050, 2400, 315));
    Frame1.setGeometry(TwipsRect(4200, 1440, 3900, 1500));
    lblTotalPixels.setGeometry(TwipsRect(120, 270, 3600, 255));
    Label3.setGeometry(TwipsRect(120, 570, 1500, 255));
    lblLevel.setGeometry(TwipsRect(1680, 570, 2000, 255));
    Label4.setGeometry(TwipsRect(120, 870, 1500, 255));
    lblCount.setGeometry(TwipsRect(1680, 870, 2000, 255));
    Label5.setGeometry(TwipsRect(120, 1170, 1500, 255));
    lblMaxCount.setGeometry(TwipsRect(1680, 1170, 2000, 255));
    cmdOverExposure.setGeometry(TwipsRect(120, 3000, 1800, 375));
    Label6.setGeometry(TwipsRect(2040, 3060, 600, 255));
    txtThreshold.setGeometry(TwipsRect(2640, 3000, 720, 315));
    Minus.setGeometry(TwipsRect(3420, 3000, 360, 315));
    Plus.setGeometry(TwipsRect(3810, 3000, 360, 315));
    Slider1.setGeometry(TwipsRect(120, 3480, 4050, 420));
    picColor.setGeometry(TwipsRect(120, 4020, 480, 480));
    Label7.setGeometry(TwipsRect(690, 4140, 3400, 255));
    Image1.setGeometry(TwipsRect(4200, 3000, 3900, 2600));
    Restore.setGeometry(TwipsRect(120, 4680, 1800, 375));
    cmdLighter.setGeometry(TwipsRect(120, 5220, 1200, 375));
    cmdDarker.setGeometry(TwipsRect(1440, 5220, 1200, 375));
    // A dragged slider paints once, when it is let go.
    Slider1.setTracking(false);
    // Without tracking Qt reports moves only while a button is held, and the level readout would
    // not follow a plain hover.
    picH.setMouseTracking(true);
    picH.installEventFilter(this);
    picColor.installEventFilter(this);

    cmbHistSource.onClick = [this] { cmbHistSource_Click(); };
    cmbHistMethod.onClick = [this] { cmbHistMethod_Click(); };
    cmdOverExposure.onClick = [this] { cmdOverExposure_Click(); };
    Minus.onClick = [this] { Minus_Click(); };
    Plus.onClick = [this] { Plus_Click(); };
    Slider1.onChange = [this] { Slider1_Change(); };
    Restore.onClick = [this] { Restore_Click(); };
    cmdLighter.onClick = [this] { cmdLighter_Click(); };
    cmdDarker.onClick = [this] { cmdDarker_Click(); };
}

frmHistogram::~frmHistogram() = default;

void frmHistogram::status(const std::string& text) {
    windows_.form2().Text2.SetText(text);
}

void frmHistogram::Form_Load() {
    // Set before the first count, which refers to frmMain. If that loads frmMain, its load refers
    // back to this window while this function is still running.
    loaded_ = true;
    engine_.Reset();
    GenerateHistogram();
    // Taken after the first count, because that may load frmMain, whose load resets the choice. It
    // is a copy because the selections below run the click handlers, which write to the shared
    // choice.
    const HistogramChoice choice = windows_.histogramChoice();
    // Both lists are filled before either is selected: each selection redraws
    // with both lists' entries, and one still empty would read as no choice
    // and leave "Histogram not drawn" on the status line under the chart.
    cmbHistSource.Clear();
    for (const auto text : imaging::kHistogramKindTexts) cmbHistSource.AddItem(std::string(text));
    cmbHistMethod.Clear();
    for (const auto text : imaging::kHistogramMethodTexts) cmbHistMethod.AddItem(std::string(text));
    cmbHistSource.SetListIndex(choice.HistogramSource);
    cmbHistMethod.SetListIndex(choice.HistogramMethod);
}

void frmHistogram::ShowOwned(QWidget& owner) {
    owner_ = owner.objectName().toStdString();
    // Shown before the window handles are asked for: a widget has no native window until it is
    // created, so windowHandle() could still be null earlier.
    show();
    // Kept above its owner where the window system knows both windows.
    if (windowHandle() && owner.windowHandle())
        windowHandle()->setTransientParent(owner.windowHandle());
}

void frmHistogram::GenerateHistogram() {
    // The counting happens here; a click in either list goes straight to Redraw and works from
    // these counts. After picMain gets another picture this must run again, or the chart and
    // readout describe the old one.
    engine_.GenerateHistogram(windows_.mainHistogramWindow().picMain);
    const Form2& f2 = windows_.form2();
    // Kind and method come from the main window's lists, not from the two lists in this window,
    // whose clicks call Redraw with their own indexes.
    Redraw(f2.Combo6.ListIndex(), f2.Combo8.ListIndex());
}

void frmHistogram::Redraw(std::int32_t kind, std::int32_t method) {
    const PictureBox& source = windows_.mainHistogramWindow().picMain;
    lblTotalPixels.SetCaption("Total pixels: " + std::to_string(engine_.getTotalPixels(source)));
    // Checked before the engine is used, as an index of -1 or one past the list would select no
    // kind. The pixel total above is already refreshed, the maximum is blanked, and a chart drawn
    // earlier stays in place.
    if (kind < 0 || kind >= imaging::cHistogram::kKinds || method < 0 || method > 1) {
        lblMaxCount.SetCaption("");
        status(Filled(tr("Histogram not drawn: choose a Histogram Type and Display")));
        return;
    }
    engine_.DrawHistogram(picH, picGradient, kind, method, windows_.form2().Check19.Value() == 1);
    lblMaxCount.SetCaption(CountText(engine_.engine().HighestAt(kind)));
}

void frmHistogram::cmbHistSource_Click() {
    // Stored in the shared choice as well as drawn, because the pointer readout takes its kind
    // from there and the next load selects the list from it.
    windows_.histogramChoice().HistogramSource = cmbHistSource.ListIndex();
    Redraw(cmbHistSource.ListIndex(), cmbHistMethod.ListIndex());
}

void frmHistogram::cmbHistMethod_Click() {
    windows_.histogramChoice().HistogramMethod = cmbHistMethod.ListIndex();
    Redraw(cmbHistSource.ListIndex(), cmbHistMethod.ListIndex());
}

void frmHistogram::picH_MouseMove(double x) {
    // The range is tested after rounding, with halves going to the even number: 100.5 reads level
    // 100 and 101.5 reads 102. At the right edge 255.4 is still level 255, while 255.5 becomes 256
    // and blanks the readout.
    const double level = core::RoundHalfEven(x);
    const std::int32_t kind = windows_.histogramChoice().HistogramSource;
    if (level < 0 || level >= imaging::cHistogram::kLevels || kind < 0 ||
        kind >= imaging::cHistogram::kKinds) {
        lblLevel.SetCaption("");
        lblCount.SetCaption("");
        return;
    }
    lblLevel.SetCaption(core::NumberText(x));
    lblCount.SetCaption(
        CountText(engine_.engine().CountAt(kind, static_cast<std::int32_t>(level))));
}

void frmHistogram::cmdOverExposure_Click() {
    paintHotSpots(false);
}

void frmHistogram::PaintHotSpotsWritingBehind() {
    paintHotSpots(true);
}

void frmHistogram::FinishHotSpotsFile() {
    std::string error;
    if (!windows_.shotPictures().FinishWriting(&error))
        status(Filled(tr("Hot spots: %1 not written: %2"), dump4Behind_, error));
}

// Runs in a fixed order: read the threshold, reload the unpainted "Dump3.bmp", paint over it in
// picMain, write "Dump4.bmp", then update the views. The reload keeps hot spots of a higher and a
// lower threshold from piling up.
void frmHistogram::paintHotSpots(bool writeBehind) {
    const std::optional<std::int32_t> threshold = ThresholdValue(txtThreshold.Text());
    if (!threshold) {
        windows_.dialogs().MsgBox(
            Filled(tr("The hot-spot value \"%1\" is not a whole number; nothing was painted"),
                   txtThreshold.Text()));
        return;
    }
    frmMain& main = windows_.mainHistogramWindow();
    // Paint from an earlier run is discarded.
    if (!main.LoadDump3()) return;
    ShotPictures& shot = windows_.shotPictures();
    shot.PaintHotSpots(main.picMain, main.picMain, *threshold, picColor.BackColor());
    const fs::path dump4 = main.Dump4Path();
    const QImage painted = main.picMain.Picture();
    std::string error;
    // Written from the painted pixels as they are, when the box holds them
    // unchanged; behind the caller when it asks, to be finished by
    // FinishHotSpotsFile.
    const imaging::PixelArray* pixels = shot.PaintedPixels(main.picMain);
    if (writeBehind && pixels) {
        // An earlier write's failure is told before this one starts.
        FinishHotSpotsFile();
        // Changed only after the wait above, whose failure message must still name the earlier
        // file.
        dump4Behind_ = dump4.string();
        // With "Auto Paint" the analysis window shows this painted picture,
        // and at the next picture it becomes that window's previous one,
        // "Dump2.bmp": that file is made now too, to be put in place then.
        const fs::path previous = windows_.form2().Check21.Value() == 1
                                      ? fs::path(windows_.form2().Text7.Text()) / "Dump2.bmp"
                                      : fs::path();
        shot.WritePaintedBehind(main.picMain, dump4, previous);
    } else if (!(pixels
                     ? imaging::SavePicture(*pixels, dump4, &error, core::Durability::Scratch)
                     : imaging::SavePicture(painted, dump4, &error, core::Durability::Scratch))) {
        status(Filled(tr("Hot spots: %1 not written: %2"), dump4.string(), error));
        // After a failed write the views below keep their former pictures, although picMain
        // already shows the paint. A write behind cannot be checked here, so the views are updated
        // before its outcome is known.
        return;
    }
    if (windows_.form2().Check21.Value() == 1) {
        windows_.form2().Image1.LoadPicture(dump4.string(), painted);
        windows_.form4().Image1.LoadPicture(dump4.string(), painted);
        windows_.form6().Image1.LoadPicture(dump4.string(), painted);
    }
    Image1.LoadPicture(dump4.string(), painted);
    // Drawn now instead of at the next pass of the event loop, so the result is visible even if
    // the caller carries on working.
    Image1.repaint();
}

void frmHistogram::stepThreshold(int step) {
    const std::optional<std::int32_t> value = ThresholdValue(txtThreshold.Text());
    if (!value) {
        windows_.dialogs().MsgBox(
            Filled(tr("The hot-spot value \"%1\" is not a whole number; nothing was painted"),
                   txtThreshold.Text()));
        return;
    }
    // Added as doubles, so the step cannot overflow an integer. From 2147483647 a plus step gives
    // 2147483648, which the painting then refuses with its message.
    txtThreshold.SetText(core::NumberText(static_cast<double>(*value) + step));
    // The new number is drawn before the painting starts, which holds up the event loop until it
    // is done.
    txtThreshold.repaint();
    cmdOverExposure_Click();
}

void frmHistogram::Minus_Click() {
    stepThreshold(-1);
}

void frmHistogram::Plus_Click() {
    stepThreshold(+1);
}

void frmHistogram::Slider1_Change() {
    // The value goes through the text box, so slider, buttons and typing share one reading of the
    // threshold. Nothing is sent the other way: a typed or stepped value leaves the slider where
    // it was.
    txtThreshold.SetText(std::to_string(Slider1.Value()));
    txtThreshold.repaint();
    cmdOverExposure_Click();
}

void frmHistogram::Restore_Click() {
    // Must come before the last step, which reads this box when it paints the hot spots again.
    txtThreshold.SetText(kDefaultThreshold);
    frmMain& main = windows_.mainHistogramWindow();
    const QImage picture = main.Dump3Picture();
    const std::string path = main.Dump3Path().string();
    if (picture.isNull()) {
        status(Filled(tr("Histogram: %1 is missing or cannot be read"), path));
    } else {
        // The main window gets the unpainted picture back before Command25_Click runs, because
        // HistoGram saves that window's picture as "Dump3.bmp". With "Auto Paint" on it may be
        // showing the painted one, which would otherwise become the new source.
        windows_.form2().Image1.LoadPicture(path, picture);
        windows_.form4().Image1.LoadPicture(path, picture);
        windows_.form6().Image1.LoadPicture(path, picture);
        Image1.LoadPicture(path, picture);
    }
    Command25_Click(windows_);
}

void frmHistogram::picColor_Click() {
    cCommonDialog dialog(windows_.dialogs());
    // The dialog works on a copy, and the swatch changes only when it is accepted. Hot spots
    // already painted keep their colour until the next painting reads the swatch.
    std::int32_t color = picColor.BackColor();
    if (dialog.VBChooseColor(color, true, false, false, &windows_.mainHistogramWindow(), 0))
        picColor.SetBackColor(color);
}

void frmHistogram::cmdLighter_Click() {
    windows_.form5().Lighter();
}

void frmHistogram::cmdDarker_Click() {
    windows_.form5().Darker();
}

bool frmHistogram::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &picH && event->type() == QEvent::MouseMove) {
        // Pixel units, as the chart has one column per level, so x needs no scaling. The move is
        // then passed on, whereas a press on the swatch is consumed below.
        picH_MouseMove(static_cast<QMouseEvent*>(event)->position().x());
    } else if (watched == &picColor && event->type() == QEvent::MouseButtonPress) {
        picColor_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Entry points of the other windows

bool HistoGram(Windows& app, QWidget& owner) {
    Form2& f2 = app.form2();
    if (!f2.Image1.HasPicture()) {
        f2.Text2.SetText(Filled(frmHistogram::tr("Histogram: the main window shows no picture")));
        return false;
    }
    // Written through frmMain, which keeps the picture for its own load; the
    // window is made (not loaded) first so its load finds the new file.
    if (!app.mainHistogramWindowMade().SaveDump3(f2.Image1.Picture())) return false;
    // Reset only after the write has succeeded, so a refused one leaves the chosen kind and method
    // alone.
    app.histogramChoice().Reset();
    frmMain& main = app.mainHistogramWindow();
    // Loaded explicitly because the window may have been loaded long ago, and its own load does
    // not run again. On a first reference this repeats the load, usually from the kept picture and
    // without reading the disk.
    main.LoadDump3();
    frmHistogram& h = app.histogramWindow();
    h.ShowOwned(owner);
    // Counted again for the same reason: a histogram window that was already loaded still holds
    // the previous picture's counts.
    h.GenerateHistogram();
    return true;
}

void Command25_Click(Windows& app) {
    Form2& f2 = app.form2();
    // "Display" and "Type" are the texts the two lists show while nothing has been chosen; either
    // one stops the command before any file is written.
    if (f2.Combo8.Text() == "Display" || f2.Combo6.Text() == "Type") {
        app.dialogs().MsgBox("You must choose a Histogram Type and Display");
        f2.Check12.SetValue(0);
        return;
    }
    // With no picture on display the button does nothing: the operator sees
    // the empty preview.
    if (!f2.Image1.HasPicture()) return;
    if (!HistoGram(app, f2)) return;
    // Comes last because the painting starts from "Dump3.bmp", which HistoGram has just written.
    // If HistoGram failed, the hot spots would be painted on an earlier picture.
    app.histogramWindow().cmdOverExposure_Click();
}

}  // namespace korva::ui
