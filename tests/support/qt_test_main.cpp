// main() for test programs that build windows: one QApplication for the whole
// program, on Qt's offscreen platform unless the environment chose another.
// Link it with korva_add_test(... CUSTOM_MAIN SOURCES ... ../support/qt_test_main.cpp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <clocale>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Tests run alike on every desktop: the C library (and libgphoto2's
    // messages) in the C locale, the windows in Qt's C locale; a test about
    // locales sets its own.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
