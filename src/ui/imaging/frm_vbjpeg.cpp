#include "ui/imaging/frm_vbjpeg.h"

#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <filesystem>
#include <optional>

#include "core/vb.h"
#include "imaging/jpeg_adapter.h"
#include "ui/main/form2.h"
#include "ui/widgets/twips.h"
#include "ui/windows.h"

namespace korva::ui {

namespace {

// A main-window number field as a whole number; 0 when it holds none or one
// too large, which the codec then refuses as a read mode or divisor.
std::int32_t FieldNumber(const TextField& field) {
    try {
        return core::CInt32(core::Val(field.Text()));
    } catch (const core::Overflow&) {
        return 0;
    }
}

// The quality text as a whole number, or nothing when it is not a number.
std::optional<std::int32_t> WholeNumber(const std::string& text) {
    static const QRegularExpression number(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)");
    if (!number.match(QString::fromStdString(text)).hasMatch()) return std::nullopt;
    try {
        return core::CInt32(core::Val(text));
    } catch (const core::Overflow&) {
        return std::nullopt;
    }
}

}  // namespace

frmVBJPEG::frmVBJPEG(Windows& app)
    : QWidget(nullptr),
      picTest(this, "picTest", false),
      lblQuality(this, "lblQuality",
                 "Quality - 1 - 100.  1 is lowest quality/highest compression.  Use values > 50 "
                 "for reasonable results."),
      txtQuality(this, "txtQuality", "100"),
      cmdOpen(this, "cmdOpen", "&Open..."),
      cmdSave(this, "cmdSave", "&Save..."),
      cmdPaint(this, "cmdPaint", "&Refresh"),
      cmdSaveStdPic(this, "cmdSaveStdPic", "&Save..."),
      windows_(app) {
    setObjectName("frmVBJPEG");
    setWindowTitle("Save Picture To JPEG");
    setFixedSize(Px(7200), Px(5400));

    lblQuality.setWordWrap(true);
    lblQuality.setGeometry(TwipsRect(120, 4080, 4200, 600));
    txtQuality.setGeometry(TwipsRect(4440, 4080, 735, 315));
    txtQuality.setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), &txtQuality));
    picTest.setGeometry(TwipsRect(5400, 120, 1680, 1260));
    picTest.setVisible(false);
    cmdOpen.setGeometry(TwipsRect(120, 4800, 1215, 375));
    cmdSave.setGeometry(TwipsRect(1440, 4800, 1215, 375));
    cmdPaint.setGeometry(TwipsRect(2760, 4800, 1215, 375));
    cmdSaveStdPic.setGeometry(TwipsRect(4080, 4800, 1215, 375));
    cmdSave.setEnabled(false);
    cmdPaint.setEnabled(false);

    cmdOpen.onClick = [this] { cmdOpen_Click(); };
    cmdSave.onClick = [this] { cmdSave_Click(); };
    cmdPaint.onClick = [this] { cmdPaint_Click(); };
    cmdSaveStdPic.onClick = [this] { cmdSaveStdPic_Click(); };

    canvas_ = QImage(size(), QImage::Format_RGBX8888);
    canvas_.fill(palette().color(QPalette::Window));
}

frmVBJPEG::~frmVBJPEG() = default;

std::string frmVBJPEG::TargetPath() {
    return windows_.shotPictures().StoredPath();
}

void frmVBJPEG::cmdSaveStdPic_Click() {
    SaveStdPic(FieldNumber(windows_.form2().Text32));
}

void frmVBJPEG::SaveStdPic(std::int32_t divisor) {
    const std::string path = TargetPath();
    Form2& f2 = windows_.form2();
    // A picture with its hot spots painted is still in the shot's pixels, in
    // the codec's layout: it is encoded from there as it is, not converted
    // into the section again.
    const imaging::PixelArray* painted = windows_.shotPictures().PaintedPixels(picTest);
    // Without a picture the section stays empty and the write below refuses it.
    if (!painted) m_cDib.CreateFromPicture(picTest.Picture());
    const imaging::PixelArray& pixels = painted ? *painted : m_cDib.Pixels();
    takenReadBack_ = false;
    imaging::JpegResult written;
    if (f2.Check22.Value() == 1) {
        // The reduction usually writes next, at the read's own scale and this
        // quality: the reader makes that file too, while this one is encoded.
        written = imaging::WriteJpegPixels(pixels, path, 100, divisor, readBack_,
                                           FieldNumber(f2.Text31), typedQuality().value_or(100));
        readBackPath_ = path;
        readBackStamp_ = written ? imaging::StampOf(path) : std::nullopt;
    } else {
        readBack_.Drop();
        written = imaging::WriteJpegPixels(pixels, path, 100, divisor);
    }
    if (!written)
        windows_.dialogs().MsgBox("Failed to save the picture to the file: '" + path + "'",
                                  core::MsgButtons::OK, core::MsgIcon::Exclamation);
}

void frmVBJPEG::KeepFor(const imaging::PixelArray& blank) {
    const std::int32_t readMode = FieldNumber(windows_.form2().Text31);
    const std::int32_t quality = typedQuality().value_or(100);
    std::vector<std::uint8_t> bytes;
    // Twice: the read's picture is traded with the one kept here, so each of
    // the two is filled once.
    for (int pass = 0; pass < 2; ++pass) {
        if (!readBack_.Encode(blank, 100, 1, bytes, {}, readMode, quality) || !readBack_.Pending())
            break;
        (void)readBack_.Take(m_cDib.Pixels());
    }
    readBack_.Drop();
    readBackStamp_.reset();
    takenReadBack_ = false;
    // Empty, as before; the memory stays for the first shot's picture.
    m_cDib.Pixels().CreateForOverwrite(0, 0);
    m_cDib.SyncHeader();
}

// A stamp serves for one attempt: it is cleared whether or not it matches. A false result sends
// cmdOpen_Click to the file itself.
bool frmVBJPEG::takeReadBack(const std::string& path, std::int32_t readMode) {
    if (!readBack_.Pending()) return false;
    // readBackStamp_ is tested on its own first, since two empty stamps, one from a failed write
    // and one from a missing file, would compare equal.
    const bool same = readBackStamp_ && path == readBackPath_ && readBack_.ReadMode() == readMode &&
                      imaging::StampOf(path) == readBackStamp_;
    readBackStamp_.reset();
    if (!same) {
        readBack_.Drop();
        return false;
    }
    if (!readBack_.Take(m_cDib.Pixels())) return false;
    // Take filled the pixels directly, so the header has to be brought into line before m_cDib is
    // used.
    m_cDib.SyncHeader();
    takenReadBack_ = true;
    return true;
}

void frmVBJPEG::cmdOpen_Click() {
    const std::string path = TargetPath();
    const std::int32_t readMode = FieldNumber(windows_.form2().Text31);
    takenReadBack_ = false;
    if (takeReadBack(path, readMode) ||
        imaging::ReadJpegFile(windows_.dialogs(), m_cDib, path, readMode)) {
        cmdPaint.setEnabled(true);
        cmdSave.setEnabled(true);
        cmdPaint_Click();
    } else {
        cmdPaint.setEnabled(false);
        cmdSave.setEnabled(false);
        windows_.dialogs().MsgBox("Failed to load the file '" + path);
    }
}

std::optional<std::int32_t> frmVBJPEG::typedQuality() const {
    return WholeNumber(txtQuality.Text());
}

void frmVBJPEG::cmdSave_Click() {
    std::int32_t quality = 100;
    if (const auto typed = typedQuality())
        quality = *typed;
    else
        txtQuality.SetText("100");
    const std::string path = TargetPath();
    const std::int32_t divisor = FieldNumber(windows_.form2().Text32);
    // The picture taken from the read-back is unchanged since: the file the
    // reader made of it may be the very one asked for.
    if (!(takenReadBack_ ? imaging::WriteJpegFile(m_cDib, path, quality, divisor, readBack_)
                         : imaging::WriteJpegFile(m_cDib, path, quality, divisor)))
        windows_.dialogs().MsgBox("Failed to save the picture to the file: '" + path + "'",
                                  core::MsgButtons::OK, core::MsgIcon::Exclamation);
}

// Draws into canvas_, not on the screen; update() asks for the paintEvent that copies it to the
// window.
void frmVBJPEG::cmdPaint_Click() {
    m_cDib.PaintPicture(canvas_);
    update();
}

void frmVBJPEG::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

}  // namespace korva::ui
