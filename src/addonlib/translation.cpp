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

InstalledTranslation::InstalledTranslation(const QLocale& locale)
{
    if (QCoreApplication::instance() == nullptr)
        return;
    // The languages in the user's order of preference; English (and the C locale) is the language the texts are
    // written in, so reaching it first means no translation at all.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return;
        auto own = std::make_unique<QTranslator>();
        // Tried as given ("de_AT"), then with its last part taken off ("de").
        if (!own->load(QStringLiteral("stocksplit_") + QString(name).replace(u'-', u'_'), TranslationsFolder()))
            continue;
        QCoreApplication::installTranslator(own.get());
        m_own = std::move(own);
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            m_qt = std::move(qt);
        }
        return;
    }
}

InstalledTranslation::~InstalledTranslation()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
    if (m_own)
        QCoreApplication::removeTranslator(m_own.get());
}

} // namespace addonlib
