#pragma once

#include <QLocale>
#include <QString>

namespace addonlib {

// The folder the programs' translations are in: share/stocksplit/translations beside the folder of the executable,
// as in the build folder and in the installed package.
QString TranslationsFolder();

// Loads the translation of the first of the locale's languages that has one into the running application (which
// keeps it), before any text is made; without one the texts stay the English compiled in. The system locale
// follows the desktop's LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Returns whether a translation was loaded.
bool InstallTranslation(const QLocale& locale = QLocale::system());

} // namespace addonlib
