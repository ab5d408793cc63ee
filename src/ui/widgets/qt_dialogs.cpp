/*
 * Puts the core's dialog requests on screen as modal Qt dialogs and turns the outcome back into
 * core values. Each call builds its dialog from the arguments, blocks until the user has answered
 * and then returns, so the object itself keeps nothing between calls. The custom colours are the
 * exception: Qt holds them for the whole process, so they are copied in before the colour dialog
 * runs and out after it. A cancelled input, file or colour dialog gives nullopt.
 */
#include "ui/widgets/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace korva::ui {

core::MsgResult QtDialogs::MsgBox(const std::string& text, core::MsgButtons buttons,
                                  core::MsgIcon icon, const std::string& title) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    switch (icon) {
        case core::MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case core::MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case core::MsgIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case core::MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case core::MsgIcon::None:
            break;
    }
    switch (buttons) {
        case core::MsgButtons::OK:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        // No default button is named for this set, so Qt chooses which one Enter presses.
        case core::MsgButtons::OKCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        // Enter on a question takes the answer that changes nothing.
        case core::MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            break;
        case core::MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Cancel);
            break;
    }
    // Closing the box without pressing a button returns what Qt takes as its escape button: Cancel
    // where there is one, No in a Yes/No box, and OK when it stands alone.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return core::MsgResult::Yes;
        case QMessageBox::No:
            return core::MsgResult::No;
        case QMessageBox::Cancel:
            return core::MsgResult::Cancel;
        default:
            // OK has no case of its own and lands here. In a Yes/No box any other result counts as
            // No, so the caller gets one of the two answers it asked for.
            return buttons == core::MsgButtons::YesNo ? core::MsgResult::No : core::MsgResult::OK;
    }
}

std::optional<std::string> QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText,
                                               core::InputEcho echo) {
    // `ok` tells a cancelled box from an empty entry that was accepted: the first gives nullopt,
    // the second an empty string.
    bool ok = false;
    const QLineEdit::EchoMode mode =
        echo == core::InputEcho::Hidden ? QLineEdit::Password : QLineEdit::Normal;
    const QString text = QInputDialog::getText(nullptr, QString::fromStdString(title),
                                               QString::fromStdString(prompt), mode,
                                               QString::fromStdString(defaultText), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

void QtDialogs::Beep() {
    QApplication::beep();
}

namespace {
// Patterns arrive separated by semicolons: description "Pictures" with "*.bmp;*.jpg" becomes
// "Pictures (*.bmp *.jpg)".
QString filterText(const core::FileFilter& f) {
    // The dialog reads the patterns from the brackets, blank-separated.
    return QString::fromStdString(f.description) + " (" +
           QString::fromStdString(f.patterns).replace(';', ' ') + ")";
}
// Red is the lowest byte, so 33023 = 255 + 256·128 gives red 255, green 128, blue 0. Bits above
// the lower 24 are ignored.
QColor toQColor(std::int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
// The inverse of toQColor for opaque colours; alpha is dropped.
std::int32_t fromQColor(const QColor& c) {
    return c.red() + 256 * c.green() + 65536 * c.blue();
}
}  // namespace

std::optional<core::OpenFileAnswer> QtDialogs::GetOpenFileName(
    const core::OpenFileRequest& request) {
    QFileDialog dialog(request.owner, QString::fromStdString(request.title),
                       QString::fromStdString(request.initialDir));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple selection is tested first and also demands existing files. Without either flag the
    // user may type the name of a file that does not exist.
    dialog.setFileMode((request.flags & core::kOfnAllowMultiSelect) ? QFileDialog::ExistingFiles
                       : (request.flags & core::kOfnFileMustExist)  ? QFileDialog::ExistingFile
                                                                    : QFileDialog::AnyFile);
    QStringList filters;
    for (const core::FileFilter& f : request.filters) filters << filterText(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The request counts filters from 1, so 2 selects filters[1]. A 0 or a number past the end
        // selects nothing and leaves the dialog's own choice.
        const int index = request.filterIndex - 1;
        if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    core::OpenFileAnswer answer;
    answer.fileName = dialog.selectedFiles().front().toStdString();
    // The filter in use is found again by its text and counted from 1. When it is not in the list,
    // as with a request that has no filters, the caller's own index goes back.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    answer.filterIndex = chosen >= 0 ? static_cast<std::int32_t>(chosen) + 1 : request.filterIndex;
    // This dialog has no read-only box, so the bit stays as the program set it.
    answer.flags = request.flags;
    return answer;
}

std::optional<std::int32_t> QtDialogs::ChooseColor(const core::ColourRequest& request,
                                                   core::CustomColors& custom) {
    // Must come before the dialog runs, or it would offer the colours left from an earlier use.
    for (int i = 0; i < static_cast<int>(custom.size()); ++i)
        QColorDialog::setCustomColor(i, toQColor(custom[static_cast<size_t>(i)]));
    QColorDialog dialog(request.owner);
    // Without this flag `request.color` is ignored and Qt's own starting colour stands.
    if (request.flags & core::kCcRgbInit) dialog.setCurrentColor(toQColor(request.color));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Copied back before `accepted` is looked at, so custom colours the user defined are kept even
    // when the dialog is cancelled.
    for (int i = 0; i < static_cast<int>(custom.size()); ++i)
        custom[static_cast<size_t>(i)] = fromQColor(QColorDialog::customColor(i));
    if (!accepted) return std::nullopt;
    return fromQColor(dialog.selectedColor());
}

}  // namespace korva::ui
