#include "ui/rotation/spin_export_dialog.h"

#include <QCloseEvent>
#include <QImage>
#include <QPixmap>

#include "imaging/cutout/turn_cutout.h"
#include "imaging/spin_options.h"
#include "ui/rotation/rotation.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva {

namespace {
const std::vector<std::string> kCrops = {"Whole picture", "Square about the axis",
                                         "Crop rectangle"};
const char* const kCropWords[] = {"none", "axis", "rect"};

constexpr int kPreviewTwips = 5400;
const char* const kBackgroundWords[] = {"keep", "white", "transparent"};

void place(QWidget& label, QWidget& field, int row) {
    label.setGeometry(TwipsRect(120, 120 + row * 420, 2400, 315));
    field.setGeometry(TwipsRect(2640, 90 + row * 420, 3600, 345));
}
}  // namespace

SpinExportDialog::SpinExportDialog(Rotation& rotation)
    : QWidget(nullptr),
      txtFolder(this, "txtFolder"),
      txtBase(this, "txtBase"),
      cmbSize(this, "cmbSize", {"1000", "1500", "2000", "2500", "3000", "3500", "4000"}, "2000",
              false),
      txtQuality(this, "txtQuality", "90"),
      cmbCrop(this, "cmbCrop", kCrops, kCrops[0], false),
      txtName(this, "txtName", "{base}_{row}_{frame}"),
      cmbStart(this, "cmbStart", {"0", "1"}, "1", false),
      cmbPadding(this, "cmbPadding", {"1", "2", "3", "4", "5", "6"}, "3", false),
      txtWebp(this, "txtWebp", "600"),
      txtFrameMs(this, "txtFrameMs", "100"),
      cmbDirection(this, "cmbDirection", {"Clockwise", "Counter-clockwise"}, "Clockwise", false),
      cmbBackground(this, "cmbBackground", {"Keep", "White", "Transparent"}, "Keep", false),
      txtPlate(this, "txtPlate"),
      chkCentre(this, "chkCentre", "Centre on the axis"),
      txtMargin(this, "txtMargin", "5"),
      chkShadow(this, "chkShadow", "Keep the shadow"),
      imgCutOut(this, "imgCutOut"),
      cmdPreview(this, "cmdPreview", "Preview"),
      prgExport(this, "prgExport"),
      lblStatus(this, "lblStatus"),
      cmdExport(this, "cmdExport", "Export"),
      cmdCancel(this, "cmdCancel", "Cancel"),
      rotation_(rotation) {
    setObjectName("frmExportSpin");
    setWindowTitle("Export Spin");
    const std::pair<const char*, QWidget*> rows[] = {
        {"Folder", &txtFolder},
        {"Name", &txtBase},
        {"Long edge (pixels)", &cmbSize},
        {"JPEG quality", &txtQuality},
        {"Crop", &cmbCrop},
        {"Frame names", &txtName},
        {"First number", &cmbStart},
        {"Digits", &cmbPadding},
        {"WebP long edge", &txtWebp},
        {"WebP frame time (ms)", &txtFrameMs},
        {"Turntable turns", &cmbDirection},
        {"Background", &cmbBackground},
        {"Plate (picture or folder)", &txtPlate},
        {"", &chkCentre},
        {"Margin (percent)", &txtMargin},
        {"", &chkShadow},
    };
    int row = 0;
    for (const auto& [caption, field] : rows) {
        auto* label = new QLabel(caption, this);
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
    resize(Px(6600 + kPreviewTwips), Px(120 + row * 420 + 1620));
    cmdPreview.onClick = [this] { cmdPreview_Click(); };
    cmdExport.onClick = [this] { cmdExport_Click(); };
    cmdCancel.onClick = [this] { cmdCancel_Click(); };
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
}

SpinExportDialog::~SpinExportDialog() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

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
        if (key == "crop")
            for (int i = 0; i < 3; ++i)
                if (value == kCropWords[i]) cmbCrop.SetListIndex(i);
        if (key == "direction") cmbDirection.SetListIndex(value == "ccw" ? 1 : 0);
    }
}

void SpinExportDialog::Open() {
    if (!Running()) {
        takePresetChoices();
        const std::vector<std::filesystem::path> frames = rotation_.FrameFiles();
        if (!frames.empty() && txtFolder.Text().empty())
            txtFolder.SetText(frames.front().parent_path().string());
        txtBase.SetText(rotation_.SequenceBase());
        prgExport.SetValue(0);
        lblStatus.SetCaption(frames.empty() ? "Load the frames in the spin preview first"
                                            : std::to_string(frames.size()) + " frames to export");
    }
    show();
    raise();
    activateWindow();
}

std::vector<std::pair<std::string, std::string>> SpinExportDialog::Words() const {
    const int crop = std::max(0, cmbCrop.ListIndex());
    return {{"base", txtBase.Text()},
            {"size", cmbSize.Text()},
            {"quality", txtQuality.Text()},
            {"crop", kCropWords[crop]},
            {"name", txtName.Text()},
            {"start", cmbStart.Text()},
            {"padding", cmbPadding.Text()},
            {"webp", txtWebp.Text()},
            {"frame-ms", txtFrameMs.Text()},
            {"direction", cmbDirection.ListIndex() == 1 ? "ccw" : "cw"},
            {"background", kBackgroundWords[std::max(0, cmbBackground.ListIndex())]},
            {"plate", txtPlate.Text()},
            {"centre", chkCentre.Value() ? "yes" : "no"},
            {"margin", txtMargin.Text()},
            {"shadow", chkShadow.Value() ? "yes" : "no"}};
}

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
        lblStatus.SetCaption("Load the frames in the spin preview first");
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
        lblStatus.SetCaption("Choose the folder to export into");
        return;
    }
    if (imaging::SpinNeedsCutOut(settings) && !cmdPreview_Click()) return;
    cancel_ = false;
    finished_ = false;
    done_ = 0;
    total_ = 0;
    for (const auto& row : rows) total_ += static_cast<int>(row.size());
    prgExport.SetMax(total_);
    prgExport.SetValue(0);
    lblStatus.SetCaption("Exporting " + std::to_string(total_) + " frames…");
    cmdExport.setEnabled(false);
    worker_ = std::thread([this, rows, folder, settings] {
        result_ = imaging::cutout::ExportCutOutSpinRows(
            rows, folder, settings, [this](int done, int) { done_ = done; }, &cancel_);
        finished_ = true;
    });
    timer_.start();
}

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
        lblStatus.SetCaption("Load the frames in the spin preview first");
        return false;
    }
    imaging::cutout::TurnCutOut turn(frames, settings);
    imaging::RgbImage colour;
    std::vector<std::uint8_t> coverage;
    if (!turn.Preview(0, Px(kPreviewTwips), colour, coverage, error)) {
        imgCutOut.clear();
        lblStatus.SetCaption("Not exported: " + error);
        return false;
    }
    QImage shown(colour.width, colour.height, QImage::Format_RGB888);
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
                line[3 * x + c] = static_cast<std::uint8_t>(
                    std::min(255, from[3 * x + c] + (255 - a) * 128 / 255));
            }
    }
    imgCutOut.setPixmap(QPixmap::fromImage(shown));
    lblStatus.SetCaption(std::to_string(frames.size()) + " frames to export; the first as cut out");
    return true;
}

void SpinExportDialog::poll() {
    prgExport.SetValue(done_);
    if (finished_) finish();
}

void SpinExportDialog::finish() {
    timer_.stop();
    if (worker_.joinable()) worker_.join();
    cmdExport.setEnabled(true);
    switch (result_.outcome) {
        case imaging::SpinExportResult::Done:
            prgExport.SetValue(prgExport.Max());
            lblStatus.SetCaption("Exported " + std::to_string(result_.frameNames.size()) +
                                 " frames to " + result_.folder.string());
            break;
        case imaging::SpinExportResult::Cancelled:
            prgExport.SetValue(0);
            lblStatus.SetCaption("Cancelled: nothing was written");
            break;
        case imaging::SpinExportResult::Failed:
            prgExport.SetValue(0);
            lblStatus.SetCaption("Not exported: " + result_.message);
            break;
    }
}

void SpinExportDialog::WaitForExport() {
    if (worker_.joinable()) worker_.join();
    if (finished_) finish();
}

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
        cancel_ = true;
        WaitForExport();
    }
    QWidget::closeEvent(e);
}

}  // namespace korva
