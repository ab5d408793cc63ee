#pragma once

// The program's own texts in the operator's language. A text of the program's
// own is marked where it is written, with its window's tr() or
// QCoreApplication::translate() and a context, so that Qt's translation tools
// find it (translations/korva-imaging.ts is their template); the program's
// established captions and messages are written as they are and never
// translated. The fields take std::string: Filled() fills a translated text's
// %1, %2, ... in one pass (a value that holds "%2" is not filled again) and
// hands it on.
//
// Messages that the device and picture libraries return (core/, turntable/,
// camera/, imaging/) are shown as they come: they are made of the libraries'
// own and the system's error texts (libgphoto2's, libjpeg's, the file
// system's), which are not translated either, so a window translates only its
// own words around them.

#include <QCoreApplication>
#include <QString>
#include <string>
#include <type_traits>

namespace korva::ui {

namespace detail {
inline QString argText(const QString& s) {
    return s;
}
inline QString argText(const std::string& s) {
    return QString::fromStdString(s);
}
inline QString argText(const char* s) {
    return QString::fromUtf8(s);
}
template <typename Number>
requires(std::is_integral_v<Number> && !std::is_same_v<Number, bool>) QString argText(Number n) {
    return QString::number(n);
}
}  // namespace detail

template <typename... Args>
std::string Filled(const QString& text, const Args&... args) {
    if constexpr (sizeof...(Args) == 0)
        return text.toStdString();
    else
        return text.arg(detail::argText(args)...).toStdString();
}

}  // namespace korva::ui
