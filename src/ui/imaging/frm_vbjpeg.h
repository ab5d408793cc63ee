#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/dib_section.h"
#include "imaging/jpeg_adapter.h"
#include "imaging/jpeg_read_back.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/picture_box.h"

namespace korva::ui {

class Windows;

// "Save Picture To JPEG": a hidden worker, never shown to the operator. The
// picture finishing loads `picTest` with the picture to store and calls the
// handlers as procedures; every one of them works on the path the download
// stored the current shot's picture under (ShotPictures::StoredPath).
class frmVBJPEG : public QWidget {
    Q_OBJECT
  public:
    explicit frmVBJPEG(Windows& app);
    ~frmVBJPEG() override;

    PictureBox picTest;  // the picture cmdSaveStdPic_Click writes
    LabelField lblQuality;
    TextField txtQuality;  // takes digits and backspace only
    ButtonField cmdOpen;
    ButtonField cmdSave;
    ButtonField cmdPaint;
    ButtonField cmdSaveStdPic;

    // The button: SaveStdPic at the main window's divisor (Text32).
    void cmdSaveStdPic_Click();
    // Writes picTest's picture to the target path at quality 100, reduced by
    // `divisor` (1, 2, 4 or 8). With "Pixel Reduction" (Check22) on,
    // the reduction reads that file next: it is read back at the read mode
    // while it is written, and cmdOpen_Click takes that picture. The picture
    // is converted into the section kept here, unless it is the one the hot
    // spots were painted on: that is encoded from the shot's painted pixels.
    void SaveStdPic(std::int32_t divisor);
    // Reads the target path into the picture kept here, at the main window's
    // read mode (Text31), and paints it on the window. The picture read back
    // as the file was written is taken instead when the file is still that one
    // and the read mode the same: it is the very same picture.
    void cmdOpen_Click();
    // Writes the picture kept here to the target path at the quality in
    // txtQuality, reduced by the main window's divisor.
    void cmdSave_Click();
    // Paints the picture kept here at the window's top left.
    void cmdPaint_Click();

    // The path the current shot's picture was stored under; empty when none
    // was, and every write and read then fails with its message.
    std::string TargetPath();
    // Readies the rewrite and its read-back for pictures the size of
    // `blank`, before the first of them: the encode and the read back at the
    // main window's read mode (Text31) are run twice over `blank`, so the
    // reader's thread has its buffers and both pictures it trades with the
    // one kept here are in memory. Nothing is written; the picture kept here
    // is empty again afterwards, its memory kept.
    void KeepFor(const imaging::PixelArray& blank);
    // The picture kept between calls: the one last read, or converted for a
    // write.
    const imaging::cDIBSection& Dib() const { return m_cDib; }
    // What has been painted on the window.
    const QImage& Canvas() const { return canvas_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    // Takes the picture read back from the file just written into the picture
    // kept here, when `path` is still that file and `readMode` its read mode.
    bool takeReadBack(const std::string& path, std::int32_t readMode);
    // txtQuality as a whole number, if it is one.
    std::optional<std::int32_t> typedQuality() const;

    Windows& windows_;
    imaging::cDIBSection m_cDib;
    QImage canvas_;
    imaging::JpegReadBack readBack_;
    std::string readBackPath_;  // the file readBack_ is reading, as written
    std::optional<imaging::FileStamp> readBackStamp_;
    // m_cDib is the picture taken from readBack_, unchanged since.
    bool takenReadBack_ = false;
};

}  // namespace korva::ui
