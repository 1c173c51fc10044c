#include "addonlib/settings.h"

#include "addonlib/company_context.h"
#include "addonlib/company_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <thread>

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

QString optionKey(Option option)
{
    return QStringLiteral("Option%1").arg(OptionNumber(option));
}

// Opens the company's group for writing, with its data path kept beside the values so the file stays readable by a
// person.
void BeginCompanyWrite(QSettings& settings, const QString& dataPath)
{
    settings.beginGroup(optionGroup(dataPath));
    if (!settings.contains(QStringLiteral("DataPath")))
        settings.setValue(QStringLiteral("DataPath"), dataPath);
}

QString statusText(QSettings::Status status, const QString& file)
{
    const QString native = QDir::toNativeSeparators(file);
    if (status == QSettings::FormatError)
        return QCoreApplication::translate(
                   "addonlib", "The settings file \"%1\" is damaged, so Stock Split cannot read it. Move it aside and "
                               "start again; the options then have to be set once more.")
            .arg(native);
    return QCoreApplication::translate(
               "addonlib", "The settings file \"%1\" cannot be read or written. Check that you may change the file "
                           "and its folder, and that the disk is not full.")
        .arg(native);
}

// The settings store notices a change made by another program by the file's size and its modification time in
// milliseconds. Two versions written within one millisecond that happen to be of the same size look alike, and a
// program holding the first would go on reading it, and write its own changes over the second. A value others read
// and rely on (the split number) is therefore never stored in the millisecond of the version it replaces.
void WaitPastModificationTime(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return;
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    for (int i = 0; i < 20 && QDateTime::currentMSecsSinceEpoch() <= modified; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The settings store writes a new file and renames it into place; the folder is flushed after it, so a power cut
// cannot bring an older file back (and with it an older split number) on a file system that does not order the rename
// before what follows.
bool Synced(QSettings& settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    SyncFolder(QFileInfo(settings.fileName()).absolutePath());
    return true;
}

const QString& TakenKey()
{
    static const QString key = QStringLiteral("SplitNumberTaken");
    return key;
}

} // namespace

QString SettingsFilePath()
{
    return openSettings().fileName();
}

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
    // Every write takes the settings file's own lock, which other programs then wait for; a value already stored
    // needs none.
    if (settings.contains(name) && settings.value(name).toString() == value)
        return settings.status() == QSettings::NoError;
    settings.setValue(name, value);
    settings.endGroup();
    return Synced(settings);
}

bool HasOptionValues(const QString& dataPath)
{
    QSettings settings = openSettings();
    settings.beginGroup(optionGroup(dataPath));
    return settings.contains(QStringLiteral("DataPath"));
}

QString ReadStoredOptionValue(const CompanyContext& company, Option option, const QString& fallback, QString* error)
{
    if (error)
        error->clear();
    QSettings settings = openSettings();
    // Picks up what another process wrote since this one last read the file.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error)
            *error = statusText(settings.status(), settings.fileName());
        return fallback;
    }
    settings.beginGroup(optionGroup(company.DataPath));
    if (!settings.contains(QStringLiteral("DataPath")))
        return fallback;
    return settings.value(optionKey(option), fallback).toString();
}

bool StoreOptionValue(CompanyContext& company, Option option, const QString& value, QString* error)
{
    if (error)
        error->clear();
    QSettings settings = openSettings();
    WaitPastModificationTime(settings.fileName());
    BeginCompanyWrite(settings, company.DataPath);
    settings.setValue(optionKey(option), value);
    settings.endGroup();
    if (!Synced(settings)) {
        if (error)
            *error = statusText(settings.status(), settings.fileName());
        return false;
    }
    if (company.StoredOptionValuesKnown && company.StoredOptionValuesPath == company.DataPath)
        company.StoredOptionValues[option] = value;
    return true;
}

QString ReadSplitNumberTaken(const CompanyContext& company, QString* error)
{
    if (error)
        error->clear();
    QSettings settings = openSettings();
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error)
            *error = statusText(settings.status(), settings.fileName());
        return {};
    }
    settings.beginGroup(optionGroup(company.DataPath));
    return settings.value(TakenKey()).toString();
}

bool StoreSplitNumberTaken(CompanyContext& company, const QString& value, QString* error)
{
    if (error)
        error->clear();
    QSettings settings = openSettings();
    WaitPastModificationTime(settings.fileName());
    BeginCompanyWrite(settings, company.DataPath);
    settings.setValue(optionKey(Option::SplitNumber), value);
    settings.setValue(TakenKey(), value);
    settings.endGroup();
    if (!Synced(settings)) {
        if (error)
            *error = statusText(settings.status(), settings.fileName());
        return false;
    }
    if (company.StoredOptionValuesKnown && company.StoredOptionValuesPath == company.DataPath)
        company.StoredOptionValues[Option::SplitNumber] = value;
    return true;
}

bool LoadOptionValues(CompanyContext& company, const QString&, const QString&)
{
    OptionArray& options = company.OptionValues;
    options.clear();
    QSettings settings = openSettings();
    settings.beginGroup(optionGroup(company.DataPath));
    const bool stored = settings.contains(QStringLiteral("DataPath"));
    if (stored) {
        for (Option option : kAllOptions)
            options[option] = settings.value(optionKey(option)).toString();
    }
    company.StoredOptionValues = options;
    company.StoredOptionValuesPath = company.DataPath;
    company.StoredOptionValuesKnown = true;
    return stored;
}

bool SaveOptionValues(CompanyContext& company, const QString&)
{
    const OptionArray& options = company.OptionValues;
    // Values never loaded for this data path are all written, as this program's own.
    const bool known = company.StoredOptionValuesKnown && company.StoredOptionValuesPath == company.DataPath;
    QSettings settings = openSettings();
    BeginCompanyWrite(settings, company.DataPath);
    for (Option option : kAllOptions) {
        // The split number is stored alone, under its lock, by whoever takes a number; a copy held here since the
        // options were loaded may be long out of date.
        if (option == Option::SplitNumber)
            continue;
        if (!known || options[option] != company.StoredOptionValues[option])
            settings.setValue(optionKey(option), options[option]);
    }
    settings.endGroup();
    if (!Synced(settings))
        return false;
    if (!known) {
        company.StoredOptionValues = OptionArray{};
        company.StoredOptionValuesPath = company.DataPath;
        company.StoredOptionValuesKnown = true;
    }
    for (Option option : kAllOptions) {
        if (option != Option::SplitNumber)
            company.StoredOptionValues[option] = options[option];
    }
    return true;
}

} // namespace addonlib
