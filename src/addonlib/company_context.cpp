/*
 * Keeps 4 bytes of the path's SHA-256; the path is not normalised, so "/a" and "/a/" get different
 * codes.
 */
#include "addonlib/company_context.h"

#include <QCryptographicHash>

namespace addonlib {

QString DataCodeFor(const QString& dataPath)
{
    const QByteArray hash = QCryptographicHash::hash(dataPath.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.left(4).toHex().toUpper());
}

} // namespace addonlib
