#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "imaging/dib_section.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/picture_box.h"

namespace korva {

class App;

// "Save Picture To JPEG": a hidden worker, never shown to the operator. The
// picture download handler loads `picTest` with the picture to store and calls
// the handlers as procedures; every one of them works on the stored picture's
// path, made from the main window's image folder, file name and number.
class frmVBJPEG : public QWidget {
    Q_OBJECT
  public:
    explicit frmVBJPEG(App& app);
    ~frmVBJPEG() override;

    PictureBox picTest;  // the picture cmdSaveStdPic_Click writes
    LabelField lblQuality;
    TextField txtQuality;  // takes digits and backspace only
    ButtonField cmdOpen;
    ButtonField cmdSave;
    ButtonField cmdPaint;
    ButtonField cmdSaveStdPic;

    // Writes picTest's picture to the target path at quality 100, reduced by
    // the main window's divisor (Text32).
    void cmdSaveStdPic_Click();
    // Reads the target path into the picture kept here, at the main window's
    // read mode (Text31), and paints it on the window.
    void cmdOpen_Click();
    // Writes the picture kept here to the target path at the quality in
    // txtQuality, reduced by the main window's divisor.
    void cmdSave_Click();
    // Paints the picture kept here at the window's top left.
    void cmdPaint_Click();

    // Form2.Text4 / (Text5 + Text8 + ".jpg").
    std::string TargetPath();
    // The picture kept between calls.
    const imaging::cDIBSection& Dib() const { return m_cDib; }
    // What has been painted on the window.
    const QImage& Canvas() const { return canvas_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    App& app_;
    imaging::cDIBSection m_cDib;
    QImage canvas_;
};

}  // namespace korva
