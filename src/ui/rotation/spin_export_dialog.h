#pragma once

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/spin_export.h"
#include "ui/widgets/fields.h"

namespace korva::ui {

class Rotation;

// "Export Spin": the choices for exporting the spin preview's frames as a web
// spin, a progress bar and a cancel button. The export runs on a thread of
// its own, so the window stays live and "Cancel" is heard between frames; the
// frames, the crop rectangle and the angle are taken from the windows before
// it starts. With a cut-out asked for (a white or transparent background, a
// plate, centring), "Preview" and "Export" first show the first frame's
// cut-out beside the choices, made as the export will make it, so a wrong
// plate is seen (and said) before anything is written.
class SpinExportDialog : public QWidget {
    Q_OBJECT
  public:
    explicit SpinExportDialog(Rotation& rotation);
    ~SpinExportDialog() override;

    ListField cmbProfile;    // "Web shop", "Amazon 360° View": choosing one fills the fields below
    TextField txtFolder;     // where the output folder is made
    TextField txtBase;       // its name, and the frames' {base}
    ListField cmbSize;       // long edge of the frames
    TextField txtQuality;    // JPEG quality
    ListField cmbCrop;       // "Whole picture", "Square about the axis", "Crop rectangle"
    TextField txtName;       // frame name template
    ListField cmbStart;      // "0" or "1"
    ListField cmbPadding;    // digits of the frame number
    TextField txtWebp;       // long edge of the animated WebP
    TextField txtFrameMs;    // its frame time
    ListField cmbDirection;  // "Clockwise", "Counter-clockwise"
    ListField cmbVideo;      // "No", "Yes": an MP4 of the turn
    TextField txtVideoFps;   // its frames a second
    TextField txtVideoLoops;  // times the turn plays in it
    ListField cmbBackground;  // "Keep", "White", "Transparent"
    TextField txtPlate;       // a plate picture or a plate turn's folder; empty: a key
    CheckField chkCentre;     // centred on the table's axis
    TextField txtMargin;      // the margin of the centred crop, percent
    CheckField chkShadow;     // the product's shadow kept
    LabelField imgCutOut;     // the first frame's cut-out
    ButtonField cmdPreview;   // "Preview"
    ProgressField prgExport;
    LabelField lblStatus;
    ButtonField cmdExport;  // "Export"
    ButtonField cmdCancel;  // "Cancel": stops a running export, or closes

    // Fills the folder and base name from the frames loaded, then shows the window.
    void Open();
    void cmdExport_Click();
    void cmdCancel_Click();
    // Shows the first frame's cut-out; false (with the reason on the status
    // line) when the choices or the plate cannot be used.
    bool cmdPreview_Click();
    bool Running() const { return worker_.joinable(); }
    // Waits for a running export to end (tests and closing).
    void WaitForExport();
    // The chosen profile's preset into the fields (its names, size and crop).
    void cmbProfile_Click();
    // The choices as key=value words (imaging/spin_options.h), the profile first.
    std::vector<std::pair<std::string, std::string>> Words() const;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    // The choices of a product preset applied since the window last opened
    // become its fields' values.
    void takePresetChoices();
    int presetSeen_ = 0;
    void poll();
    void finish();
    Rotation& rotation_;
    QTimer timer_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<int> done_{0}, total_{0};
    std::atomic<bool> finished_{false};
    imaging::SpinExportResult result_;
};

}  // namespace korva::ui
