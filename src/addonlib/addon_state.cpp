/*
 * Builds the version and caption texts, taking the company name from a replaceable reader function
 * and falling back to the data path's last folder.
 */
#include "addonlib/addon_state.h"

#include "addonlib/process_state.h"

#include <QDir>
#include <QFileInfo>

namespace addonlib {

namespace {

std::function<QString(const QString&)>& companyNameReader()
{
    static addonlib::ProcessWide<std::function<QString(const QString&)>> reader;
    return *reader;
}

} // namespace

QString VersionText(const AddOnState& state)
{
    return QStringLiteral("%1.%2.%3").arg(state.VersionMajor).arg(state.VersionMinor).arg(state.VersionRevision);
}

QString DataPathTitle(const QString& dataPath)
{
    // Calling an empty std::function throws, so without a reader the name is passed as empty and
    // the folder is used.
    return DataPathTitle(dataPath, companyNameReader() ? companyNameReader()(dataPath) : QString());
}

QString DataPathTitle(const QString& dataPath, const QString& companyName)
{
    if (const QString name = companyName.trimmed(); !name.isEmpty())
        return name;
    // cleanPath drops a trailing slash, which would leave fileName() empty: "/data/Acme/" gives
    // "Acme", while "/" has no name and is returned itself.
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(dataPath.trimmed()));
    const QString folder = QFileInfo(path).fileName();
    return folder.isEmpty() ? dataPath.trimmed() : folder;
}

void SetCompanyNameReader(std::function<QString(const QString&)> reader)
{
    companyNameReader() = std::move(reader);
}

} // namespace addonlib
