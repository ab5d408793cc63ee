/*
 * Stores the view choices as text under separate keys of one INI file. Every read and write opens
 * the file anew, so no value is cached in the object. Text is checked by ParseZoom when it is read
 * back, and what does not pass counts as not kept. An empty file name switches storage off: reads
 * give nothing and writes report success.
 */
#include "ui/widgets/view_settings.h"
#include "ui/widgets/translated.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cstdlib>

namespace korva::ui {

namespace {
constexpr const char* kZoomKey = "windows/zoom";
constexpr const char* kLiveViewKey = "liveview/size";
}  // namespace

ViewSettings::ViewSettings(std::string file) : file_(std::move(file)) {}

std::string ViewSettings::DefaultFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    QString base;
    // A variable set to an empty string counts as unset. With HOME missing too, the empty result
    // switches storage off.
    if (xdg && *xdg) {
        base = QString::fromLocal8Bit(xdg);
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return {};
        base = QString::fromLocal8Bit(home) + "/.config";
    }
    return (base + "/korva-imaging/view.conf").toStdString();
}

std::optional<std::string> ViewSettings::read(const char* key) const {
    if (file_.empty()) return std::nullopt;
    const QSettings s(QString::fromStdString(file_), QSettings::IniFormat);
    const QVariant v = s.value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString().toStdString();
}

bool ViewSettings::write(const char* key, const std::string& value, std::string* error) {
    if (file_.empty()) return true;
    const QString path = QString::fromStdString(file_);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key, QString::fromStdString(value));
    // setValue only changes memory; sync writes now, so that status() can report a failure before
    // the return.
    s.sync();
    if (s.status() == QSettings::NoError) return true;
    if (error)
        *error = Filled(QCoreApplication::translate("korva::ui::ViewSettings",
                                                    "The view settings could not be kept in %1"),
                        file_);
    return false;
}

std::optional<ZoomChoice> ViewSettings::zoom() const {
    const std::optional<std::string> v = read(kZoomKey);
    return v ? ParseZoom(*v) : std::nullopt;
}

bool ViewSettings::setZoom(ZoomChoice zoom, std::string* error) {
    return write(kZoomKey, ZoomText(zoom), error);
}

std::optional<int> ViewSettings::liveViewPercent() const {
    const std::optional<std::string> v = read(kLiveViewKey);
    if (!v) return std::nullopt;
    const std::optional<ZoomChoice> z = ParseZoom(*v);
    // The live view has no fit to the screen, so a stored "fit" is treated like an unreadable
    // value.
    if (!z || z->fit()) return std::nullopt;
    return z->percent;
}

bool ViewSettings::setLiveViewPercent(int percent, std::string* error) {
    return write(kLiveViewKey, std::to_string(percent), error);
}

}  // namespace korva::ui
