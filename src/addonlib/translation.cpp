#include "addonlib/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace addonlib {

QString TranslationsFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/stocksplit/translations"));
}

bool InstallTranslation(const QLocale& locale)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    // The languages in the user's order of preference; English (and the C locale) is the language the texts are
    // written in, so reaching it first means no translator at all.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return false;
        auto* own = new QTranslator(application);
        // Tried as given ("de_AT"), then with its last part taken off ("de").
        if (!own->load(QStringLiteral("stocksplit_") + QString(name).replace(QLatin1Char('-'), QLatin1Char('_')),
                       TranslationsFolder())) {
            delete own;
            continue;
        }
        QCoreApplication::installTranslator(own);
        // Qt's own texts (the standard buttons, the file dialog) in the same language, where the desktop has them.
        auto* qt = new QTranslator(application);
        if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
        return true;
    }
    return false;
}

} // namespace addonlib
