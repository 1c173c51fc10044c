#pragma once

#include <QString>

namespace addonlib {

// Names of the stored settings that say which company and user the program opened last.
inline QString LastDataPathSetting()
{
    return QStringLiteral("LastDataPath");
}
inline QString LastUserNameSetting()
{
    return QStringLiteral("LastUserName");
}

// The standard folder under which company data is kept (demo and practice companies, "Get All").
QString StandardDataFolder();
QString DemoCompanyPath();
QString PracticeCompanyPath();

} // namespace addonlib
