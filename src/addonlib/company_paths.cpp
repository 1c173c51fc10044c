/*
 * Derives the demo and practice company paths from one per-user base folder, creating none of
 * them.
 */
#include "addonlib/company_paths.h"

#include <QStandardPaths>

namespace addonlib {

QString StandardDataFolder()
{
    // GenericDataLocation is shared between applications, so the literal adds separate subfolders.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Brevane/Stock Split/Companies");
}

QString DemoCompanyPath()
{
    return StandardDataFolder() + QStringLiteral("/Demo");
}

QString PracticeCompanyPath()
{
    return StandardDataFolder() + QStringLiteral("/Practice");
}

} // namespace addonlib
