/*
 * Finds the program's translation beside or near the executable, whatever the current folder is,
 * and installs it.
 */
#include "app/translation.h"

#include <QCoreApplication>

namespace korva::app {

QStringList TranslationFolders() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + "/../share/korva-imaging/translations", dir + "/translations"};
}

bool InstallTranslation(QTranslator& translator, const QLocale& locale,
                        const QStringList& folders) {
    // For de_AT, load() also tries korva-imaging_de.qm, so an earlier folder's general translation
    // wins over a later folder's exact one.
    for (const QString& folder : folders)
        if (translator.load(locale, "korva-imaging", "_", folder))
            return QCoreApplication::installTranslator(&translator);
    return false;
}

}  // namespace korva::app
