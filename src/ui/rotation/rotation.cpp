#include "ui/rotation/rotation.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <future>

#include "camera/picture_names.h"
#include "core/vb.h"
#include "imaging/cover_decode.h"
#include "imaging/cutout/turn_cutout.h"
#include "imaging/spin_options.h"
#include "ui/crop/select_file.h"
#include "ui/main/form2.h"
#include "ui/rotation/spin_export_dialog.h"
#include "ui/widgets/translated.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace fs = std::filesystem;

namespace {
constexpr int kLeastSlots = 44;
constexpr int kColumns = 16;
constexpr int kSlotW = 735, kSlotH = 615, kSlotStepX = 750, kSlotStepY = 630;
constexpr double kFrameSeconds = 0.05;
const char* const kCaption = "Click on Image to Rotate";

// The most frames the main window's shot list offers, and at least 44.
int slotsFor(const ListField& shots) {
    int most = kLeastSlots;
    for (int i = 0; i < shots.ListCount(); ++i)
        most =
            std::max(most, static_cast<int>(core::WholeWithin(core::Val(shots.List(i)), 0, 10000)));
    return most;
}

// A numbered picture name split as the download names pictures: base name,
// number, extension ("Vase0007.jpg" → "Vase", 7, ".jpg").
struct NumberedName {
    std::string base;
    long number = -1;
    std::string extension;
};
NumberedName splitNumbered(const std::string& name) {
    NumberedName n;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    n.extension = dot == std::string::npos ? "" : name.substr(dot);
    std::size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
    n.base = stem.substr(0, digits);
    // More digits than a file number has are not one.
    if (digits < stem.size() && stem.size() - digits <= 9)
        n.number = std::stol(stem.substr(digits));
    return n;
}
std::string numberedName(const NumberedName& n, long number) {
    return n.base + camera::PictureNumberPart(std::to_string(number), false, "") + n.extension;
}
}  // namespace

Rotation::Rotation(Windows& app)
    : QWidget(nullptr),
      Image2(this, "Image2"),
      Label1(this, "Label1", kCaption),
      Text1(this, "Text1", "Index"),
      Slider1(this, "Slider1", Qt::Horizontal, 1, 10, 1),
      Command1(this, "Command1", "Load"),
      Command2(this, "Command2", "Spin"),
      Command3(this, "Command3", "Spin Full Screen"),
      cmdExport(this, "cmdExport", tr("Export Spin\u2026").toStdString()),
      windows_(app) {
    setObjectName("Rotation");
    setWindowTitle("Rotation");
    ScreenSize = [] { return PrimaryScreen(); };
    const int slotTotal = slotsFor(windows_.form2().Combo2);
    for (int i = 0; i <= slotTotal; ++i) {
        Image1.push_back(std::make_unique<FrameBox>(this, nullptr));
        Image1.back()->setObjectName(QString::fromStdString(Name("Image1", i)));
    }
    // The slider and the index stay over the view when it fills the screen.
    Image2.lower();
    Image2.onClick = [this] { Image2_Click(); };
    Slider1.onChange = [this] { Slider1_Change(); };
    // The range is "Number of Shots" as the move begins, so the move can reach it.
    Slider1.onMoveStart = [this] {
        // A smaller maximum moved the slider back: its frame is shown.
        if (followShots()) showSliderFrame();
    };
    Command1.onClick = [this] { Command1_Click(); };
    Command2.onClick = [this] { Command2_Click(); };
    Command3.onClick = [this] { Command3_Click(); };
    cmdExport.onClick = [this] { cmdExport_Click(); };
    layOut();
}

Rotation::~Rotation() = default;

// Places everything in twips and also undoes Command3_Click, which hides the slots and buttons and
// enlarges the view. Slider1 and Text1 are not shown again here because the full-screen layout
// leaves them visible.
void Rotation::layOut() {
    const int slotTotal = SlotCount();
    // Rounds up to whole rows: 44 slots give (44 + 15) / 16 = 3 rows, and 48 give 3 as well.
    const int rows = (slotTotal + kColumns - 1) / kColumns;
    const int gridBottom = 120 + rows * kSlotStepY;
    Image1[0]->hide();
    for (int i = 1; i <= slotTotal; ++i) {
        const int col = (i - 1) % kColumns, row = (i - 1) / kColumns;
        Image1[i]->setGeometry(
            TwipsRect(120 + col * kSlotStepX, 120 + row * kSlotStepY, kSlotW, kSlotH));
        Image1[i]->show();
    }
    // The view stays at 4440 while the grid is short and moves down once it would come too close.
    // Three rows end at 120 + 3 * 630 = 2010, so 4440 holds; seven rows end at 4530 and push the
    // view to 5130.
    const int viewTop = std::max(4440, gridBottom + 600);
    Label1.setGeometry(TwipsRect(3960, viewTop - 360, 6000, 255));
    Image2.setGeometry(TwipsRect(3960, viewTop, 3802, 2535));
    Command1.setGeometry(TwipsRect(120, viewTop, 2400, 495));
    Command2.setGeometry(TwipsRect(120, viewTop + 600, 2400, 495));
    Command3.setGeometry(TwipsRect(120, viewTop + 1200, 2400, 495));
    cmdExport.setGeometry(TwipsRect(120, viewTop + 1800, 2400, 495));
    Text1.setGeometry(TwipsRect(7920, viewTop, 1200, 375));
    Slider1.setGeometry(TwipsRect(3960, viewTop + 2655, 3802, 375));
    for (QWidget* w :
         std::initializer_list<QWidget*>{&Label1, &Command1, &Command2, &Command3, &cmdExport})
        w->show();
    resize(Px(120 + kColumns * kSlotStepX + 120), Px(viewTop + 3240));
}

QSize Rotation::LargestView() const {
    return LargestViewOn(ScreenSize());
}

QSize Rotation::LargestViewOn(QSize screen) {
    const int h = screen.height();
    return {static_cast<int>(std::lround(1.5 * h)), h};
}

QSize Rotation::PrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

int Rotation::requestedFrames() const {
    return static_cast<int>(
        core::WholeWithin(core::Val(windows_.form2().Combo2.Text()), 0, 1000000));
}

bool Rotation::loadSlot(int i, const std::string& file, FrameReader& reader,
                        const std::vector<std::string>& upcoming) {
    const ReadFrame frame = reader.Read(file, upcoming);
    if (!frame.ok) {
        Image1[i]->ClearPicture();
        return false;
    }
    Image1[i]->SetPicture(frame.picture, file);
    if (Image1[i]->isVisible()) Image1[i]->repaint();
    return true;
}

// An index outside the slots leaves the view's picture as it is and only repaints it. Slot 1 may
// be empty after a load that found nothing, which empties the view too.
void Rotation::showFrame(int i, const QImage& fitted) {
    if (i >= 1 && i <= SlotCount())
        Image2.SetPicture(Image1[i]->Picture(), Image1[i]->FileName(), fitted);
    if (Image2.isVisible()) Image2.repaint();
}

void Rotation::setFound(int found, int requested) {
    adjusting_ = true;
    Slider1.setMaximum(std::max(1, found));
    adjusting_ = false;
    if (requested > SlotCount())
        caption_ =
            Filled(tr("%1 of %2 frames: the window holds %3"), found, requested, SlotCount());
    else if (found < requested)
        caption_ = Filled(tr("Only %1 of %2 frames found."), found, requested) + " " + kCaption;
    else
        caption_ = kCaption;
    Label1.SetCaption(caption_);
}

bool Rotation::followShots() {
    const int before = Slider1.Value();
    adjusting_ = true;
    Slider1.setMaximum(std::clamp(requestedFrames(), 1, SlotCount()));
    adjusting_ = false;
    return Slider1.Value() != before;
}

void Rotation::showSliderFrame() {
    const int i = Slider1.Value();
    showFrame(i);
    const bool held = i >= 1 && i <= SlotCount() && Image1[i]->HasPicture();
    Label1.SetCaption(held ? caption_ : Filled(tr("Frame %1 holds no picture"), i));
}

void Rotation::releaseFrames() {
    for (auto& slot : Image1) slot->ClearPicture();
    Image2.ClearPicture();
    frames_ = 0;
}

void Rotation::Form_Load() {
    layOut();
    show();
    loaded_ = true;
    releaseFrames();
    FileListField& list = windows_.form2().File1;
    int k = list.ListIndex();
    Text1.SetText(std::to_string(k));
    std::string name = list.FileName();
    const int requested = requestedFrames();
    if (name.empty()) {
        Label1.SetCaption(
            Filled(tr("Select the first picture of the sequence in the main window's list")));
        return;
    }
    const int n = std::min({requested, SlotCount(), list.ListCount() - k});
    FrameReader reader(LargestView(), FrameReader::DefaultHelpers(), &windows_.previews());
    for (int i = 1; i <= n; ++i) {
        // The next frames are the list's next entries; should the main window
        // change its list when the selection moves, the frames read ahead are
        // not used.
        std::vector<std::string> upcoming;
        for (int j = 1; j <= FrameReader::kMostHelpers && i + j <= n; ++j)
            upcoming.push_back((fs::path(list.Path()) / list.List(k + j)).string());
        loadSlot(i, (fs::path(list.Path()) / name).string(), reader, upcoming);
        if (i == n) break;
        ++k;
        // The main window reacts to the selection as to the operator's click,
        // reading the whole picture for its preview. Each reaction replaces
        // the last one's picture before anything is drawn, so only the last
        // entry's is run: the others would cost a full-size read each.
        if (i + 1 == n)
            list.SetListIndex(k);
        else
            list.SetListIndexQuietly(k);
        name = list.FileName();
        Text1.SetText(std::to_string(k));
    }
    frames_ = std::max(0, n);
    showFrame(1);
    setFound(frames_, requested);
    show();
}

void Rotation::Command1_Click() {
    FileListField& list = windows_.form2().File1;
    const std::string selected = list.FileName();
    const NumberedName seq = splitNumbered(selected);
    if (seq.number < 0) {
        Label1.SetCaption(
            Filled(tr("Select a numbered picture of the sequence in the main window's list")));
        return;
    }
    const fs::path folder = list.Path();
    auto exists = [&](long number) {
        std::error_code ec;
        return fs::is_regular_file(folder / numberedName(seq, number), ec);
    };
    // The sequence starts where its numbers stop running backwards.
    long first = seq.number;
    while (first > 0 && exists(first - 1)) --first;
    releaseFrames();
    const int requested = requestedFrames();
    const int n = std::min(requested, SlotCount());
    // The frames there are, up to the first one missing.
    std::vector<std::string> names;
    for (long number = first; static_cast<int>(names.size()) < n && exists(number); ++number)
        names.push_back(numberedName(seq, number));
    const int found = static_cast<int>(names.size());
    FrameReader reader(LargestView(), FrameReader::DefaultHelpers(), &windows_.previews());
    for (int i = 0; i < found; ++i) {
        std::vector<std::string> upcoming;
        for (int j = i + 1; j <= i + FrameReader::kMostHelpers && j < found; ++j)
            upcoming.push_back((folder / names[j]).string());
        loadSlot(i + 1, (folder / names[i]).string(), reader, upcoming);
        const auto listed = list.findItems(QString::fromStdString(names[i]), Qt::MatchExactly);
        Text1.SetText(std::to_string(listed.isEmpty() ? -1 : list.row(listed.first())));
    }
    frames_ = found;
    showFrame(1);
    setFound(frames_, requested);
    show();
}

void Rotation::Command2_Click() {
    core::Clock& clock = windows_.clock();
    // Each frame is scaled to the view on a helper thread while the frame
    // before it is on show, so a step costs only its painting. The frames are
    // only read there; nothing changes them while the spin runs.
    auto fitAhead = [this](int i) {
        return std::async(std::launch::async, &FrameBox::Fit, Image1[i]->Picture(), Image2.size());
    };
    std::future<QImage> next;
    // The first frame is usually on show already, scaled.
    QImage first = frames_ >= 1 ? Image2.FittedFor(Image1[1]->Picture()) : QImage();
    if (frames_ >= 1 && first.isNull()) next = fitAhead(1);
    for (int i = 1; i <= frames_; ++i) {
        const QImage fitted = i == 1 && !first.isNull() ? std::move(first) : next.get();
        if (i < frames_) next = fitAhead(i + 1);
        showFrame(i, fitted);
        // The step is timed from the repaint; nothing else runs meanwhile.
        const double until = clock.monotonic() + kFrameSeconds;
        // A rest below a nanosecond is the clock's rounding, not time to wait.
        for (double left = kFrameSeconds; left > 1e-9; left = until - clock.monotonic())
            clock.sleep(left);
    }
}

// The slider can lie over the view, so it is hidden while the spin plays. The "Spin" button leaves
// it in sight.
void Rotation::Image2_Click() {
    Slider1.hide();
    Command2_Click();
    Slider1.show();
}

void Rotation::Slider1_Change() {
    if (adjusting_) return;
    // A smaller maximum moves the slider back to it first.
    followShots();
    showSliderFrame();
}

// Only arranges the window and starts no spin; a click on the view does that. On a 1920 x 1080
// screen the view is 1620 wide and 300 pixels stay free at the right. The normal layout returns
// with the next Form_Load, after the window was closed.
void Rotation::Command3_Click() {
    const QSize screen = ScreenSize();
    setGeometry(QRect(QPoint(0, 0), screen));
    move(0, 0);
    const int h = screen.height();
    Image2.setGeometry(0, 0, static_cast<int>(std::lround(1.5 * h)), h);
    for (auto& slot : Image1) slot->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{&Label1, &Command1, &Command2, &Command3, &cmdExport})
        w->hide();
}

void Rotation::closeEvent(QCloseEvent* e) {
    // Closing unloads the window: the frames' memory goes back, and the next
    // "Preview" loads the sequence anew.
    releaseFrames();
    loaded_ = false;
    QWidget::closeEvent(e);
}

void Rotation::cmdExport_Click() {
    exportDialog().Open();
}

// Made on first use and then kept, so the choices made in it outlast its closing.
SpinExportDialog& Rotation::exportDialog() {
    if (!exportDialog_) exportDialog_ = std::make_unique<SpinExportDialog>(*this);
    return *exportDialog_;
}

// Unreadable frames stay in the result as empty paths, so that entry i - 1 is still frame i and an
// error can name the right one.
std::vector<fs::path> Rotation::FrameFiles() const {
    std::vector<fs::path> files;
    for (int i = 1; i <= frames_ && i <= SlotCount(); ++i) {
        const std::string name = Image1[i]->FileName();
        // A slot that could not be read keeps no name; it is exported as missing.
        files.emplace_back(name.empty() ? fs::path() : fs::path(name));
    }
    return files;
}

namespace {
// The run's base name of a row's base ("Vase_r2_" → "Vase"), empty for another base.
std::string runOfRowBase(const std::string& base) {
    if (base.size() < 4 || base.back() != '_') return {};
    const std::size_t r = base.rfind("_r", base.size() - 2);
    if (r == std::string::npos || r == 0 || r + 2 >= base.size() - 1) return {};
    const std::string digits = base.substr(r + 2, base.size() - 1 - (r + 2));
    if (digits.find_first_not_of("0123456789") != std::string::npos) return {};
    return base.substr(0, r);
}
}  // namespace

std::string Rotation::SequenceBase() const {
    const std::vector<fs::path> files = FrameFiles();
    if (files.empty() || files.front().empty()) return "spin";
    const std::string base = splitNumbered(files.front().filename().string()).base;
    if (const std::string run = runOfRowBase(base); !run.empty()) return run;
    return base.empty() ? "spin" : base;
}

std::vector<std::vector<fs::path>> Rotation::ExportRows(std::string* error) const {
    const std::vector<fs::path> files = FrameFiles();
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::vector<std::vector<fs::path>>{};
    };
    if (files.empty()) return fail("the spin preview holds no frames");
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].empty()) return fail("frame " + std::to_string(i + 1) + " could not be read");
    const std::string run = runOfRowBase(splitNumbered(files.front().filename().string()).base);
    if (run.empty()) return {files};
    return imaging::FindRowSequences(files.front().parent_path(), run,
                                     static_cast<int>(files.size()), error);
}

bool Rotation::ExportSettings(const std::vector<std::pair<std::string, std::string>>& words,
                              imaging::SpinSettings& s, std::string* error) const {
    s = imaging::SpinSettings{};
    s.base = SequenceBase();
    const double angle = core::Val(windows_.form2().Combo3.Text());
    if (angle > 0 && angle <= 360) s.angle = angle;
    bool rectGiven = false;
    // A product preset's choices come first; the caller's own words override them.
    std::vector<std::pair<std::string, std::string>> all = windows_.presetExport().words;
    all.insert(all.end(), words.begin(), words.end());
    for (const auto& [key, value] : all) {
        if (!imaging::ApplySpinOption(s, key, value, error)) return false;
        rectGiven = rectGiven || key == "rect";
    }
    if (s.crop == imaging::SpinCrop::Rectangle && !rectGiven) {
        const QRect r =
            windows_.hasCropWorker() ? windows_.cropWorker().SelectionPixels() : QRect();
        if (r.width() <= 0 || r.height() <= 0) {
            if (error)
                *error = Filled(tr("draw the crop rectangle over the main window's preview first"));
            return false;
        }
        s.rect = {r.x(), r.y(), r.width(), r.height()};
    }
    if (const std::string why = imaging::CheckSpinSettings(s); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    return true;
}

imaging::SpinExportResult Rotation::ExportFrames(
    const std::string& folder, const std::vector<std::pair<std::string, std::string>>& words,
    const imaging::SpinProgress& progress, const std::atomic<bool>* cancel) {
    imaging::SpinExportResult result;
    imaging::SpinSettings settings;
    if (!ExportSettings(words, settings, &result.message)) return result;
    const std::vector<std::vector<fs::path>> rows = ExportRows(&result.message);
    if (rows.empty()) return result;
    return imaging::cutout::ExportCutOutSpinRows(rows, folder, settings, progress, cancel);
}

void OpenRotation(Windows& app) {
    Rotation& r = app.rotation();
    if (!r.Loaded()) {
        r.Form_Load();
        return;
    }
    r.show();
    r.raise();
    r.activateWindow();
}

}  // namespace korva::ui
