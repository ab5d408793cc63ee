#pragma once

#include <QSize>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/spin_export.h"
#include "ui/rotation/frame_box.h"
#include "ui/rotation/frame_reader.h"
#include "ui/widgets/fields.h"

namespace korva::ui {

class Windows;
class SpinExportDialog;

// The spin preview "Rotation": the pictures of one captured turn, taken from
// the main window's file list starting at its selected entry, held in a grid of
// frame slots and shown one after another in a large view, so the operator can
// judge the 360-degree result before the object leaves the table.
//
// Frames are held decoded at the smallest scale that still fills the largest
// view the window can show (the full-screen view on this screen); the files
// are only read.
class Rotation : public QWidget {
    Q_OBJECT
  public:
    explicit Rotation(Windows& app);
    Windows& app() { return windows_; }
    ~Rotation() override;

    // Frame slots 1 to SlotCount(); frame i is held in slot i, slot 0 is not
    // used. There are as many as the main window's shot list offers at most,
    // and at least 44.
    std::vector<std::unique_ptr<FrameBox>> Image1;
    FrameBox Image2;        // the view
    LabelField Label1;      // "Click on Image to Rotate", or how many frames were found
    TextField Text1;        // list index of the file loaded last, "Index" at first
    SliderField Slider1;    // frame chooser
    ButtonField Command1;   // "Load"
    ButtonField Command2;   // "Spin"
    ButtonField Command3;   // "Spin Full Screen"
    ButtonField cmdExport;  // "Export Spin…"

    // The window's load: the frames from the main window's file list. Moves
    // that list's selection to the last frame loaded.
    void Form_Load();
    bool Loaded() const { return loaded_; }
    // "Load": frame i of the selected picture's sequence by its numbered name.
    void Command1_Click();
    void Command2_Click();  // "Spin"
    void Command3_Click();  // "Spin Full Screen"
    void Image2_Click();
    void Slider1_Change();
    // Frames played by a spin: those loaded last. The slider reaches
    // "Number of Shots" frames, read each time it moves; a slot beyond those
    // loaded shows no picture.
    int FrameCount() const { return frames_; }
    int SlotCount() const { return static_cast<int>(Image1.size()) - 1; }
    // The size each frame is decoded to cover: the full-screen view.
    QSize LargestView() const;
    // That view on a screen of `screen` pixels, and the primary screen's size.
    static QSize LargestViewOn(QSize screen);
    static QSize PrimaryScreen();

    // "Export Spin…": the export window, for the frames loaded last.
    void cmdExport_Click();
    SpinExportDialog& exportDialog();
    // The files of the frames loaded last, in turn order.
    std::vector<std::filesystem::path> FrameFiles() const;
    // The sequence's base name: the first frame's name without its number;
    // for a row of a turn shot in rows ("Vase_r2_0001.jpg") the run's ("Vase").
    std::string SequenceBase() const;
    // What an export of the frames loaded last takes: those frames; when they
    // are a row of a turn shot in rows, every row of that turn from their
    // folder (imaging::FindRowSequences), as many frames each. Empty with the
    // reason when they cannot be exported.
    std::vector<std::vector<std::filesystem::path>> ExportRows(std::string* error) const;
    // The export's choices from key=value words (imaging/spin_options.h) and
    // the windows: base= defaults to SequenceBase(), crop=rect without rect=
    // takes the rectangle drawn over the main window's preview, the angle is
    // the main window's "Deg of Rotation"; the words of the product preset
    // applied last come before `words`. False with a reason when unusable.
    bool ExportSettings(const std::vector<std::pair<std::string, std::string>>& words,
                        imaging::SpinSettings& settings, std::string* error) const;
    // Exports the frames loaded last into `folder`, on the calling thread.
    imaging::SpinExportResult ExportFrames(
        const std::string& folder, const std::vector<std::pair<std::string, std::string>>& words,
        const imaging::SpinProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

    // The screen's size in pixels; tests give one of their own.
    std::function<QSize()> ScreenSize;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void layOut();
    void releaseFrames();
    int requestedFrames() const;
    // Reads `file` into slot i through `reader`, reading the `upcoming` files
    // ahead; false when it cannot be read.
    bool loadSlot(int i, const std::string& file, FrameReader& reader,
                  const std::vector<std::string>& upcoming);
    // Shows frame i in the view; `fitted` is the frame already scaled to it, when at hand.
    void showFrame(int i, const QImage& fitted = {});
    void setFound(int found, int requested);
    // The slider's maximum set to "Number of Shots", within the slots; true
    // when that moved the slider.
    bool followShots();
    // The slider's frame in the view, or the caption saying its slot is empty.
    void showSliderFrame();
    Windows& windows_;
    bool loaded_ = false;
    bool adjusting_ = false;
    int frames_ = 0;
    std::string caption_;  // Label1's caption for the frames loaded last
    std::unique_ptr<SpinExportDialog> exportDialog_;
};

// The main window's "Preview": shows the window, loading it when it is not loaded.
void OpenRotation(Windows& app);

}  // namespace korva::ui
