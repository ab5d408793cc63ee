#pragma once

// The histogram windows. "Image Histogram" (frmMain) holds the picture that is
// analysed in picMain; " Histogram" (frmHistogram) counts it, draws the chart
// of one kind with one method, shows the statistics and paints the hot spots
// at a threshold in a chosen colour.
//
// Pictures pass between the windows through two scratch bitmaps in the
// program folder (the main window's Text7): "Dump3.bmp" is the picture as
// taken, "Dump4.bmp" the picture with its hot spots painted. A scratch file
// this program has just written is not read back: the picture written is kept
// and shared, as long as the file is still the one written.
//
// Failures the operator can cause are reported, never passed on: a threshold
// that is not a whole number within range is refused with a message and
// nothing is painted; a missing or unreadable "Dump3.bmp" is named on the
// main window's status line and nothing is painted; a kind or method outside
// its list draws no chart and says so on the status line.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/histogram.h"
#include "ui/imaging/histogram_choice.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/histogram_boxes.h"
#include "ui/widgets/picture_box.h"

class QAction;
class QScrollArea;

namespace korva::ui {

class Windows;

// A count as the statistics show it: a 32-bit float in general format, up to
// 7 significant digits, exponent form ("1.677722E+07") from 10,000,000 on.
std::string CountText(float count);

// The text of a threshold box as a whole number, or nothing when it holds no
// number or one outside the 32-bit range.
std::optional<std::int32_t> ThresholdValue(const std::string& text);

class frmMain : public QWidget {
    Q_OBJECT
  public:
    explicit frmMain(Windows& app);
    ~frmMain() override;

    QScrollArea* scroller;
    PictureBox picMain;            // pixel scale, sized to its picture
    ButtonField cmdDispHistogram;  // "Display Histogram"
    QAction* MnuOpenImage;         // "&Open Image" of the "&File" menu

    // Load: the kind and method reset, "Dump3.bmp" into picMain, the
    // histogram window shown (owned by this one) and drawn. The registry runs it
    // when the window is first referenced.
    void Form_Load();
    bool Loaded() const { return loaded_; }

    void cmdDispHistogram_Click();
    void MnuOpenImage_Click();

    // The scratch bitmaps in the program folder.
    std::filesystem::path Dump3Path() const;
    std::filesystem::path Dump4Path() const;
    // Writes `picture` as "Dump3.bmp" and keeps it for the next load. False,
    // with the status line saying why, when it cannot be written.
    bool SaveDump3(const QImage& picture);
    // "Dump3.bmp" into picMain. False, with the status line saying why, when
    // the file is missing or unreadable; picMain then keeps its picture.
    bool LoadDump3();
    // The picture "Dump3.bmp" holds: the one written last when the file is
    // still that one, otherwise the file read. Null when it cannot be read.
    QImage Dump3Picture();

  private:
    void status(const std::string& text);

    Windows& windows_;
    bool loaded_ = false;
    // The last picture written as "Dump3.bmp", with the file's time then.
    QImage dump3_;
    std::filesystem::path dump3Path_;
    std::filesystem::file_time_type dump3Time_{};
    // The last write of "Dump3.bmp" was refused: the file is an earlier picture's.
    bool dump3Refused_ = false;
};

class frmHistogram : public QWidget {
    Q_OBJECT
  public:
    explicit frmHistogram(Windows& app);
    ~frmHistogram() override;

    PictureBox picH;         // the chart, pixel scale
    PictureBox picGradient;  // the gradient bar under it
    LabelField Label1;       // "Histogram Source:"
    ListField cmbHistSource;
    LabelField Label2;  // "Drawing Method:"
    ListField cmbHistMethod;
    Frame Frame1;  // "Statistics"
    LabelField lblTotalPixels;
    LabelField Label3;  // "Level:"
    LabelField lblLevel;
    LabelField Label4;  // "Count:"
    LabelField lblCount;
    LabelField Label5;  // "Maximum count:"
    LabelField lblMaxCount;
    ButtonField cmdOverExposure;  // "Show Hot Spots"
    LabelField Label6;            // "Value"
    TextField txtThreshold;       // "350"
    ButtonField Minus;            // "-"
    ButtonField Plus;             // "+"
    SliderField Slider1;          // 200 to 256
    PictureBox picColor;          // hot-spot colour swatch
    LabelField Label7;            // "Click to select Hot Spot Color"
    PictureBox Image1;            // the painted picture, small
    ButtonField Restore;          // "Restore Image"
    ButtonField cmdLighter;       // "Lighter"
    ButtonField cmdDarker;        // "Darker"

    // Load: a fresh engine, a first count and drawing, then the lists filled
    // and set to the shared kind and method.
    void Form_Load();
    bool Loaded() const { return loaded_; }

    // Counts frmMain's picture and draws it with the main window's "Type"
    // and "Display" lists.
    void GenerateHistogram();
    // The chart of a kind with a method, over the old one when the main
    // window's "Histogram Overlay" is checked, and the statistics.
    void Redraw(std::int32_t kind, std::int32_t method);
    void cmbHistSource_Click();
    void cmbHistMethod_Click();
    // The pointer over the chart at x (pixel units). Outside the 256 levels
    // (the pointer dragged off the chart) the readout is blank.
    void picH_MouseMove(double x);

    void cmdOverExposure_Click();
    // cmdOverExposure_Click for the picture finishing, which encodes the
    // painted picture next: "Dump4.bmp" is written on a thread of its own
    // meanwhile, and FinishHotSpotsFile waits for it and tells the status line
    // when it was not written. The views show the painted picture at once.
    void PaintHotSpotsWritingBehind();
    void FinishHotSpotsFile();
    void Minus_Click();
    void Plus_Click();
    void Slider1_Change();
    void Restore_Click();
    void picColor_Click();
    void cmdLighter_Click();
    void cmdDarker_Click();

    const HistogramBoxes& engine() const { return engine_; }
    // The window this one was last shown for ("frmMain", "Form1", "Form5", ...).
    const std::string& OwnerName() const { return owner_; }
    // Shows the window without blocking, kept above `owner`.
    void ShowOwned(QWidget& owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void paintHotSpots(bool writeBehind);
    void stepThreshold(int step);
    void status(const std::string& text);

    Windows& windows_;
    bool loaded_ = false;
    HistogramBoxes engine_;
    std::string owner_;
    std::string dump4Behind_;  // the hot spots' file being written behind
};

// The Sequence Setup window's HistoGram: the main window's picture becomes
// "Dump3.bmp" and frmMain's picture, and the histogram window shows it,
// owned by `owner`. False, with the status line saying why, when there was no
// picture to show.
bool HistoGram(Windows& app, QWidget& owner);

// The main window's "Histogram" (and "Restore Image"'s last step): refused
// with a message while "Type" or "Display" is not chosen; nothing at all while
// the main window shows no picture; otherwise HistoGram and the hot spots.
void Command25_Click(Windows& app);

}  // namespace korva::ui
