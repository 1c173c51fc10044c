#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

namespace addonlib {

// The folder the programs' translations are in: share/stocksplit/translations beside the folder of the executable,
// as in the build folder and in the installed package.
QString TranslationsFolder();

// The translation of the first of the locale's languages that has one, installed into the running application
// (which must exist) for as long as this lives; made before the first text, so that every text is translated. The
// system locale follows the desktop's LANGUAGE, LC_ALL, LC_MESSAGES and LANG. Where English comes first, or no
// language has a translation, nothing is installed and the texts stay the English compiled in.
class InstalledTranslation
{
public:
    explicit InstalledTranslation(const QLocale& locale = QLocale::system());
    ~InstalledTranslation();
    InstalledTranslation(const InstalledTranslation&) = delete;
    InstalledTranslation& operator=(const InstalledTranslation&) = delete;

    // Whether a translation of the program's texts was installed.
    bool installed() const { return m_own != nullptr; }

private:
    std::unique_ptr<QTranslator> m_own;
    // Qt's own texts in the same language (the file dialog, the standard context menus), where the desktop has them.
    std::unique_ptr<QTranslator> m_qt;
};

} // namespace addonlib
