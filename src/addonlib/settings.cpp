#include "addonlib/settings.h"

#include "addonlib/addon_state.h"

#include <QSettings>

namespace addonlib {

namespace {

QSettings openSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brevane"),
                     QStringLiteral("Stock Split"));
}

// Option values are grouped by the exact data path text. The path is hex-encoded because the settings store treats
// separators as nesting and, on Windows, ignores letter case, while two paths that differ in case are two companies.
QString optionGroup(const QString& dataPath)
{
    return QStringLiteral("OptionValues/") + QString::fromLatin1(dataPath.toUtf8().toHex());
}

QString optionKey(int index)
{
    return QStringLiteral("Option%1").arg(index);
}

} // namespace

QString ReadSetting(const QString& name, const QString& defaultValue)
{
    QSettings settings = openSettings();
    settings.beginGroup(QStringLiteral("Settings"));
    return settings.value(name, defaultValue).toString();
}

bool WriteSetting(const QString& name, const QString& value)
{
    QSettings settings = openSettings();
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(name, value);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool HasOptionValues(const QString& dataPath)
{
    QSettings settings = openSettings();
    settings.beginGroup(optionGroup(dataPath));
    return settings.contains(QStringLiteral("DataPath"));
}

QString ReadStoredOptionValue(int index, const QString& fallback)
{
    QSettings settings = openSettings();
    // Picks up what another process wrote since this one last read the file.
    settings.sync();
    settings.beginGroup(optionGroup(Lib().DataPath));
    if (!settings.contains(QStringLiteral("DataPath")))
        return fallback;
    return settings.value(optionKey(index), fallback).toString();
}

bool LoadOptionValues(const QString&, const QString&)
{
    OptionArray& options = Lib().OptionValues;
    options.fill(QString());
    QSettings settings = openSettings();
    settings.beginGroup(optionGroup(Lib().DataPath));
    if (!settings.contains(QStringLiteral("DataPath")))
        return false;
    for (int i = 1; i <= 10; ++i)
        options[static_cast<size_t>(i)] = settings.value(optionKey(i)).toString();
    return true;
}

bool SaveOptionValues(const QString&)
{
    const OptionArray& options = Lib().OptionValues;
    QSettings settings = openSettings();
    settings.beginGroup(optionGroup(Lib().DataPath));
    // Kept beside the values so the file stays readable by a person.
    settings.setValue(QStringLiteral("DataPath"), Lib().DataPath);
    for (int i = 1; i <= 10; ++i)
        settings.setValue(optionKey(i), options[static_cast<size_t>(i)]);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace addonlib
