#pragma once

// The translation of the program's own texts for a language. A translation is
// made from the template translations/korva-imaging.ts as
// translations/korva-imaging_LANG.ts and compiled by the build into
// korva-imaging_LANG.qm, installed in share/korva-imaging/translations and
// built beside the program in translations/; nothing else is needed for the
// program to load it.

#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace korva::app {

// The folders a translation is looked for in, the installed one first.
QStringList TranslationFolders();

// Loads the translation for `locale` from the first of `folders` that holds
// one, into `translator`, and installs it for the program; false (and nothing
// installed) when none holds one.
bool InstallTranslation(QTranslator& translator, const QLocale& locale, const QStringList& folders);

}  // namespace korva::app
