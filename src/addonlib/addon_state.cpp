#include "addonlib/addon_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace addonlib {

namespace {

AddOnState& state()
{
    static AddOnState s;
    return s;
}

std::function<QString(const QString&)>& companyNameReader()
{
    static std::function<QString(const QString&)> reader;
    return reader;
}

} // namespace

AddOnState& Lib()
{
    return state();
}

void ResetLib()
{
    state() = AddOnState{};
}

QString VersionText()
{
    const AddOnState& s = Lib();
    return QStringLiteral("%1.%2.%3").arg(s.VersionMajor).arg(s.VersionMinor).arg(s.VersionRevision);
}

QString DataCodeFor(const QString& dataPath)
{
    const QByteArray hash = QCryptographicHash::hash(dataPath.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.left(4).toHex().toUpper());
}

QString DataCode()
{
    return DataCodeFor(Lib().DataPath);
}

QString DataPathTitle(const QString& dataPath)
{
    if (companyNameReader()) {
        const QString name = companyNameReader()(dataPath).trimmed();
        if (!name.isEmpty())
            return name;
    }
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(dataPath.trimmed()));
    const QString folder = QFileInfo(path).fileName();
    return folder.isEmpty() ? dataPath.trimmed() : folder;
}

void SetCompanyNameReader(std::function<QString(const QString&)> reader)
{
    companyNameReader() = std::move(reader);
}

} // namespace addonlib
