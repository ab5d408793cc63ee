/*
 * Turns the choices on a form into an export of the spin's loaded frames, run on a worker thread.
 * Words() writes the fields as key=value words, Rotation::ExportSettings makes settings of them,
 * and both the preview and the export start from these. The worker leaves its progress, result and
 * finished flag in members; a timer on the window's thread polls them, so the worker touches no
 * widget. finish() joins the worker before it reads the result, and destroying or closing the
 * window during an export first cancels it and waits.
 */
#include "ui/rotation/spin_export_dialog.h"

#include <QCloseEvent>
#include <QImage>
#include <QPixmap>

#include "imaging/cutout/turn_cutout.h"
#include "imaging/spin_options.h"
#include "imaging/spin_profile.h"
#include "ui/rotation/rotation.h"
#include "ui/widgets/translated.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {
// The lists' items, in the operator's language; the words the export takes stay as they are.
std::vector<std::string> translated(std::initializer_list<const char*> items) {
    std::vector<std::string> out;
    // The callers' NOOP macros only mark the texts for Qt's extraction tool; the lookup happens
    // here. The context must match the one they were marked under, or the text comes back
    // untranslated.
    for (const char* item : items)
        out.push_back(
            QCoreApplication::translate("korva::ui::SpinExportDialog", item).toStdString());
    return out;
}
const std::vector<std::string>& crops() {
    // Built on the first call and kept, so the items stay in the language in force at that moment.
    static const std::vector<std::string> items =
        translated({QT_TRANSLATE_NOOP("korva::ui::SpinExportDialog", "Whole picture"),
                    QT_TRANSLATE_NOOP("korva::ui::SpinExportDialog", "Square about the axis"),
                    QT_TRANSLATE_NOOP("korva::ui::SpinExportDialog", "Crop rectangle")});
    return items;
}
// Indexed by cmbCrop's list index, so the order must stay that of crops().
const char* const kCropWords[] = {"none", "axis", "rect"};
// The profiles as the window lists them, in the order of SpinProfileNames().
std::vector<std::string> profileTitles() {
    std::vector<std::string> titles;
    // An entry's index here is used again as an index into SpinProfileNames(), so no name may be
    // skipped or sorted. Each name must be found, as the result is dereferenced unchecked.
    for (const std::string& name : imaging::SpinProfileNames())
        titles.push_back(imaging::FindSpinProfile(name)->title);
    return titles;
}

// Side of the square preview label; in pixels it is also the size asked of the cut-out preview.
constexpr int kPreviewTwips = 5400;
// Same order as cmbBackground's items: keep, white, transparent.
const char* const kBackgroundWords[] = {"keep", "white", "transparent"};

// Rows are 420 twips apart. The field starts 30 higher and is 30 taller than its label, so both
// end level: in row 0, 120 + 315 and 90 + 345 are both 435.
void place(QWidget& label, QWidget& field, int row) {
    label.setGeometry(TwipsRect(120, 120 + row * 420, 2400, 315));
    field.setGeometry(TwipsRect(2640, 90 + row * 420, 3600, 345));
}
}  // namespace

SpinExportDialog::SpinExportDialog(Rotation& rotation)
    : QWidget(nullptr),
      cmbProfile(this, "cmbProfile", profileTitles(), profileTitles().front(), false),
      txtFolder(this, "txtFolder"),
      txtBase(this, "txtBase"),
      cmbSize(this, "cmbSize", {"1000", "1500", "2000", "2500", "3000", "3500", "4000"}, "2000",
              false),
      txtQuality(this, "txtQuality", "90"),
      cmbCrop(this, "cmbCrop", crops(), crops()[0], false),
      txtName(this, "txtName", "{base}_{row}_{frame}"),
      cmbStart(this, "cmbStart", {"0", "1"}, "1", false),
      cmbPadding(this, "cmbPadding", {"1", "2", "3", "4", "5", "6"}, "3", false),
      txtWebp(this, "txtWebp", "600"),
      txtFrameMs(this, "txtFrameMs", "100"),
      cmbDirection(this, "cmbDirection",
                   translated({QT_TR_NOOP("Clockwise"), QT_TR_NOOP("Counter-clockwise")}),
                   tr("Clockwise").toStdString(), false),
      cmbVideo(this, "cmbVideo", translated({QT_TR_NOOP("No"), QT_TR_NOOP("Yes")}),
               tr("No").toStdString(), false),
      txtVideoFps(this, "txtVideoFps", "10"),
      txtVideoLoops(this, "txtVideoLoops", "1"),
      cmbBackground(
          this, "cmbBackground",
          translated({QT_TR_NOOP("Keep"), QT_TR_NOOP("White"), QT_TR_NOOP("Transparent")}),
          tr("Keep").toStdString(), false),
      txtPlate(this, "txtPlate"),
      chkCentre(this, "chkCentre", tr("Centre on the axis").toStdString()),
      txtMargin(this, "txtMargin", "5"),
      chkShadow(this, "chkShadow", tr("Keep the shadow").toStdString()),
      imgCutOut(this, "imgCutOut"),
      cmdPreview(this, "cmdPreview", tr("Preview").toStdString()),
      prgExport(this, "prgExport"),
      lblStatus(this, "lblStatus"),
      cmdExport(this, "cmdExport", tr("Export").toStdString()),
      cmdCancel(this, "cmdCancel", tr("Cancel").toStdString()),
      rotation_(rotation) {
    setObjectName("frmExportSpin");
    setWindowTitle(tr("Export Spin"));
    // The order here is the order on the window. A null caption gives an empty label, for the
    // check boxes that carry their own text.
    const std::pair<const char*, QWidget*> rows[] = {
        {QT_TR_NOOP("Profile"), &cmbProfile},
        {QT_TR_NOOP("Folder"), &txtFolder},
        {QT_TR_NOOP("Name"), &txtBase},
        {QT_TR_NOOP("Long edge (pixels)"), &cmbSize},
        {QT_TR_NOOP("JPEG quality"), &txtQuality},
        {QT_TR_NOOP("Crop"), &cmbCrop},
        {QT_TR_NOOP("Frame names"), &txtName},
        {QT_TR_NOOP("First number"), &cmbStart},
        {QT_TR_NOOP("Digits"), &cmbPadding},
        {QT_TR_NOOP("WebP long edge"), &txtWebp},
        {QT_TR_NOOP("WebP frame time (ms)"), &txtFrameMs},
        {QT_TR_NOOP("Turntable turns"), &cmbDirection},
        {QT_TR_NOOP("Video (MP4)"), &cmbVideo},
        {QT_TR_NOOP("Video frames a second"), &txtVideoFps},
        {QT_TR_NOOP("Video loops"), &txtVideoLoops},
        {QT_TR_NOOP("Background"), &cmbBackground},
        {QT_TR_NOOP("Plate (picture or folder)"), &txtPlate},
        {nullptr, &chkCentre},
        {QT_TR_NOOP("Margin (percent)"), &txtMargin},
        {nullptr, &chkShadow},
    };
    int row = 0;
    for (const auto& [caption, field] : rows) {
        // The label belongs to the window as its child, which deletes it. After the loop `row` is
        // the number of rows, 20, and everything below is placed from it: the progress bar starts
        // at 120 + 20 * 420 + 60 = 8580 twips.
        auto* label = new QLabel(caption ? tr(caption) : QString(), this);
        place(*label, *field, row++);
    }
    prgExport.setGeometry(TwipsRect(120, 120 + row * 420 + 60, 6120, 255));
    lblStatus.setGeometry(TwipsRect(120, 120 + row * 420 + 420, 6120, 600));
    lblStatus.setWordWrap(true);
    cmdPreview.setGeometry(TwipsRect(1260, 120 + row * 420 + 1080, 1500, 420));
    cmdExport.setGeometry(TwipsRect(3000, 120 + row * 420 + 1080, 1500, 420));
    cmdCancel.setGeometry(TwipsRect(4740, 120 + row * 420 + 1080, 1500, 420));
    // The cut-out beside the choices, on a grey that shows white and transparency apart.
    imgCutOut.setGeometry(TwipsRect(6480, 120, kPreviewTwips, kPreviewTwips));
    imgCutOut.setAlignment(Qt::AlignCenter);
    imgCutOut.setStyleSheet("background-color: #808080");
    // Leaves 120 twips of margin: the preview ends at 6480 + 5400 = 11880 of 12000 across, the
    // buttons at 10020 of 10140 down.
    resize(Px(6600 + kPreviewTwips), Px(120 + row * 420 + 1620));
    cmdPreview.onClick = [this] { cmdPreview_Click(); };
    cmdExport.onClick = [this] { cmdExport_Click(); };
    cmbProfile.onClick = [this] { cmbProfile_Click(); };
    cmdCancel.onClick = [this] { cmdCancel_Click(); };
    // Only set up here; cmdExport_Click() starts it and finish() stops it.
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
}

// The worker writes to members of this object, and destroying a thread still joinable ends the
// program, so it is joined here. Cancelling first keeps the wait short.
SpinExportDialog::~SpinExportDialog() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

// Copies the product preset's choices into the fields. ExportSettings() lets the words from this
// window override the preset's, so a choice left out of its field would be lost to the field's old
// value. Each generation is taken once, so edits made afterwards survive a reopening.
void SpinExportDialog::takePresetChoices() {
    const Windows::PresetExport& preset = rotation_.app().presetExport();
    if (preset.generation == presetSeen_) return;
    presetSeen_ = preset.generation;
    // Choices without a field of their own reach the export through the preset itself.
    const std::pair<const char*, Field*> fields[] = {
        {"size", &cmbSize},       {"quality", &txtQuality}, {"name", &txtName},
        {"start", &cmbStart},     {"padding", &cmbPadding}, {"webp", &txtWebp},
        {"frame-ms", &txtFrameMs}};
    for (const auto& [key, value] : preset.words) {
        for (const auto& [word, field] : fields)
            if (key == word) field->SetFieldValue(value);
        // A crop word not in the list leaves the choice as it is.
        if (key == "crop")
            for (int i = 0; i < 3; ++i)
                if (value == kCropWords[i]) cmbCrop.SetListIndex(i);
        if (key == "direction") cmbDirection.SetListIndex(value == "ccw" ? 1 : 0);
    }
}

// While an export runs the window is only brought to the front, its fields and status untouched.
// Otherwise the folder is filled in only when empty, keeping the operator's own, while the base
// name follows the loaded sequence each time.
void SpinExportDialog::Open() {
    if (!Running()) {
        takePresetChoices();
        const std::vector<std::filesystem::path> frames = rotation_.FrameFiles();
        if (!frames.empty() && txtFolder.Text().empty())
            txtFolder.SetText(frames.front().parent_path().string());
        txtBase.SetText(rotation_.SequenceBase());
        prgExport.SetValue(0);
        lblStatus.SetCaption(frames.empty()
                                 ? Filled(tr("Load the frames in the spin preview first"))
                                 : Filled(tr("%1 frames to export"), frames.size()));
    }
    show();
    raise();
    activateWindow();
}

void SpinExportDialog::cmbProfile_Click() {
    const std::vector<std::string> names = imaging::SpinProfileNames();
    const int chosen = std::max(0, cmbProfile.ListIndex());
    imaging::SpinSettings preset;
    // The profile is applied to fresh settings that know only whether the crop rectangle is
    // chosen, so nothing else on the form affects what is copied back.
    preset.crop = cmbCrop.ListIndex() == 2 ? imaging::SpinCrop::Rectangle : imaging::SpinCrop::None;
    if (!imaging::ApplySpinProfile(preset, names[chosen], nullptr)) return;
    txtName.SetText(preset.nameTemplate);
    cmbStart.SetText(std::to_string(preset.startIndex));
    cmbPadding.SetText(std::to_string(preset.padding));
    cmbSize.SetText(std::to_string(preset.longEdge));
    if (preset.crop == imaging::SpinCrop::Axis) cmbCrop.SetListIndex(1);
    // A marketplace that wants the product on white has it cut out and centred.
    if (preset.background == imaging::SpinBackground::White) cmbBackground.SetListIndex(1);
    // Comes after the axis crop above, so a profile asking for both ends with the whole picture
    // and centring.
    if (preset.centre) {
        cmbCrop.SetListIndex(0);
        chkCentre.SetValue(1);
    }
}

// ExportSettings() applies the words in this order, so the profile stands first and the single
// fields after it have the last say. No rect= is given: with crop=rect the rectangle comes from
// the preset or from the one drawn in the main window.
std::vector<std::pair<std::string, std::string>> SpinExportDialog::Words() const {
    // With nothing selected the index can be below zero; the first item then stands in.
    const int crop = std::max(0, cmbCrop.ListIndex());
    const std::vector<std::string> profiles = imaging::SpinProfileNames();
    return {{"profile", profiles[std::max(0, cmbProfile.ListIndex())]},
            {"base", txtBase.Text()},
            {"size", cmbSize.Text()},
            {"quality", txtQuality.Text()},
            {"crop", kCropWords[crop]},
            {"name", txtName.Text()},
            {"start", cmbStart.Text()},
            {"padding", cmbPadding.Text()},
            {"webp", txtWebp.Text()},
            {"frame-ms", txtFrameMs.Text()},
            {"direction", cmbDirection.ListIndex() == 1 ? "ccw" : "cw"},
            {"video", cmbVideo.ListIndex() == 1 ? "yes" : "no"},
            {"video-fps", txtVideoFps.Text()},
            {"video-loops", txtVideoLoops.Text()},
            {"background", kBackgroundWords[std::max(0, cmbBackground.ListIndex())]},
            {"plate", txtPlate.Text()},
            {"centre", chkCentre.Value() ? "yes" : "no"},
            {"margin", txtMargin.Text()},
            {"shadow", chkShadow.Value() ? "yes" : "no"}};
}

// Checks everything on the window's thread, each failure leaving its reason in the status line,
// and only then starts the worker.
void SpinExportDialog::cmdExport_Click() {
    if (Running()) return;
    imaging::SpinSettings settings;
    std::string error;
    const std::vector<std::filesystem::path> frames = rotation_.FrameFiles();
    if (!rotation_.ExportSettings(Words(), settings, &error)) {
        lblStatus.SetCaption(error);
        return;
    }
    if (frames.empty()) {
        lblStatus.SetCaption(Filled(tr("Load the frames in the spin preview first")));
        return;
    }
    // A row of a turn shot in rows brings the turn's other rows with it.
    const std::vector<std::vector<std::filesystem::path>> rows = rotation_.ExportRows(&error);
    if (rows.empty()) {
        lblStatus.SetCaption(error);
        return;
    }
    const std::filesystem::path folder = txtFolder.Text();
    if (folder.empty()) {
        lblStatus.SetCaption(Filled(tr("Choose the folder to export into")));
        return;
    }
    // The first frame is cut out as a trial, so choices that fail on it stop the export before it
    // starts; the preview has then already shown why.
    if (imaging::SpinNeedsCutOut(settings) && !cmdPreview_Click()) return;
    // Reset before the thread starts: a cancel left from the last run would stop this one at once,
    // and an old finished flag would make the first poll join the new worker and block the window.
    cancel_ = false;
    finished_ = false;
    done_ = 0;
    total_ = 0;
    // Counts the frames of all rows: 3 rows of 36 make 108.
    for (const auto& row : rows) total_ += static_cast<int>(row.size());
    prgExport.SetMax(total_);
    prgExport.SetValue(0);
    lblStatus.SetCaption(Filled(tr("Exporting %1 frames…"), total_.load()));
    cmdExport.setEnabled(false);
    // The lists and settings are copied, as they are gone when this call returns. Assigning needs
    // worker_ to be joined already, which finish() sees to.
    worker_ = std::thread([this, rows, folder, settings] {
        result_ = imaging::cutout::ExportCutOutSpinRows(
            rows, folder, settings, [this](int done, int) { done_ = done; }, &cancel_);
        // Set last, after result_ is complete.
        finished_ = true;
    });
    timer_.start();
}

// Cuts out the first frame on the calling thread and shows it. True only when that worked, which
// cmdExport_Click() relies on.
bool SpinExportDialog::cmdPreview_Click() {
    if (Running()) return false;
    imaging::SpinSettings settings;
    std::string error;
    const std::vector<std::filesystem::path> frames = rotation_.FrameFiles();
    if (!rotation_.ExportSettings(Words(), settings, &error)) {
        lblStatus.SetCaption(error);
        return false;
    }
    if (frames.empty()) {
        lblStatus.SetCaption(Filled(tr("Load the frames in the spin preview first")));
        return false;
    }
    imaging::cutout::TurnCutOut turn(frames, settings);
    imaging::RgbImage colour;
    std::vector<std::uint8_t> coverage;
    if (!turn.Preview(0, Px(kPreviewTwips), colour, coverage, error)) {
        // Removes the last cut-out, which no longer matches the choices.
        imgCutOut.clear();
        lblStatus.SetCaption(Filled(tr("Not exported: %1"), error));
        return false;
    }
    QImage shown(colour.width, colour.height, QImage::Format_RGB888);
    // Copied line by line because QImage pads its lines to 4 bytes while the source is packed: a
    // width of 5 takes 15 bytes there and 16 here.
    for (int y = 0; y < colour.height; ++y) {
        std::uint8_t* line = shown.scanLine(y);
        const std::uint8_t* from =
            colour.pixels.data() + static_cast<std::size_t>(y) * colour.width * 3;
        for (int x = 0; x < colour.width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Premultiplied colour over the label's grey where it is transparent.
                const int a = coverage.empty()
                                  ? 255
                                  : coverage[static_cast<std::size_t>(y) * colour.width + x];
                // With coverage 0 and colour 0 this gives 128, the label's own #808080; with 255
                // the colour alone; with 128 and colour 100 it gives 100 + 63 = 163. The cap keeps
                // a sum above 255 from wrapping round to dark.
                line[3 * x + c] = static_cast<std::uint8_t>(
                    std::min(255, from[3 * x + c] + (255 - a) * 128 / 255));
            }
    }
    imgCutOut.setPixmap(QPixmap::fromImage(shown));
    lblStatus.SetCaption(Filled(tr("%1 frames to export; the first as cut out"), frames.size()));
    return true;
}

void SpinExportDialog::poll() {
    prgExport.SetValue(done_);
    if (finished_) finish();
}

// Reached from poll() or WaitForExport(). The join comes before result_ is read, so the worker's
// writes are complete and visible.
void SpinExportDialog::finish() {
    timer_.stop();
    if (worker_.joinable()) worker_.join();
    cmdExport.setEnabled(true);
    switch (result_.outcome) {
        case imaging::SpinExportResult::Done:
            // The last poll may have come before the last frame was counted, so the bar is filled
            // here.
            prgExport.SetValue(prgExport.Max());
            lblStatus.SetCaption(Filled(tr("Exported %1 frames to %2"), result_.frameNames.size(),
                                        result_.folder.string()));
            break;
        case imaging::SpinExportResult::Cancelled:
            prgExport.SetValue(0);
            lblStatus.SetCaption(Filled(tr("Cancelled: nothing was written")));
            break;
        case imaging::SpinExportResult::Failed:
            prgExport.SetValue(0);
            lblStatus.SetCaption(Filled(tr("Not exported: %1"), result_.message));
            break;
    }
}

// Blocks until the worker ends, then finishes at once instead of on the next timer tick. finish()
// checks joinable() again, so the join made here does no harm.
void SpinExportDialog::WaitForExport() {
    if (worker_.joinable()) worker_.join();
    if (finished_) finish();
}

// During an export this only asks for the stop and leaves the window open; poll() reports the
// outcome once the worker ends.
void SpinExportDialog::cmdCancel_Click() {
    if (Running()) {
        cancel_ = true;
        return;
    }
    close();
}

void SpinExportDialog::closeEvent(QCloseEvent* e) {
    // A running export is stopped and its folder removed before the window goes.
    if (Running()) {
        // Must come before the wait, which would otherwise last for the whole export.
        cancel_ = true;
        WaitForExport();
    }
    QWidget::closeEvent(e);
}

}  // namespace korva::ui
