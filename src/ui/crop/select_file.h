#pragma once

// The crop worker: a window that is made hidden at start and never shown. It
// holds the latest picture at full size in `picOriginal`, remembers the
// rectangle the operator drew over the main window's preview, and cuts that
// rectangle out of the picture into `picCropped`, which the "Cropped Image"
// window shows. Because the rectangle is remembered, every later picture can
// be cut the same way without any mouse action.
//
// Positions are in `picOriginal`'s units: twips of the full-size picture, 15
// to a pixel. The main window maps the pointer onto them.

#include <QRect>
#include <QWidget>

#include "ui/widgets/picture_box.h"

namespace korva::ui {

class Windows;

// What a cut did.
enum class CropOutcome {
    Cut,             // picCropped holds the cut-out (clipped to the picture)
    NoSelection,     // the rectangle has no width or no height
    NoPicture,       // there is no picture to cut from
    OutsidePicture,  // the rectangle lies wholly outside the picture
};

// The status line's words for an outcome other than Cut.
std::string CropOutcomeText(CropOutcome outcome);

class SelectFile : public QWidget {
    Q_OBJECT
  public:
    explicit SelectFile(Windows& app);
    ~SelectFile() override;

    PictureBox picOriginal;  // the source at its own size
    PictureBox picCropped;   // the cut-out at its own size

    // The main window's preview picture becomes the source. The picture is
    // shared with the preview, not copied.
    void mnuFileOpen_Click();
    // Starts a selection at (x, y).
    void MouseDown2(float x, float y);
    // Follows the pointer while `pressed`; clears `pressed` and writes the
    // selection's size to the main window's Text35 (height) and Text36 (width).
    void MouseMove2(float x, float y, bool& pressed);
    // Cuts the remembered rectangle out of the source while `pressed` (the
    // position is not used) and shows the cut-out in the "Cropped Image"
    // window. A rectangle reaching past the picture is clipped to it.
    CropOutcome MouseUp2(float x, float y, bool& pressed);

    float X1() const { return X1_; }
    float Y1() const { return Y1_; }
    float X2() const { return X2_; }
    float Y2() const { return Y2_; }
    bool Selecting() const { return selecting_; }
    // The remembered rectangle in picture pixels, before clipping.
    QRect SelectionPixels() const;
    // Whether the outline is drawn: it is drawn in invert mode, so drawing it
    // a second time takes it away again.
    bool OutlineShown() const { return outlineShown_; }

  private:
    void drawOutline() { outlineShown_ = !outlineShown_; }
    void normalise();
    // Gives picCropped an inner area of exactly `size` pixels.
    void sizeCropped(QSize size);

    Windows& windows_;
    float X1_ = 0, Y1_ = 0, X2_ = 0, Y2_ = 0;
    bool selecting_ = false;
    // picOriginal is never shown, so its outline is a state that two drawings
    // cancel rather than inverted pixels: the picture itself is never touched.
    bool outlineShown_ = false;
};

}  // namespace korva::ui
