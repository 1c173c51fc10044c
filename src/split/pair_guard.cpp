#include "split/pair_guard.h"

#include "accounts/object_model_support.h"
#include "accounts/stock_schema.h"
#include "addonlib/company_lock.h"
#include "addonlib/number_text.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace split {

accounts::JournalRecord PairRecord(qint32 splitNumber, const QString& parentCode, qint32 parentQty,
                                   const QString& outDetails, const QString& childCode, qint32 childQty,
                                   const QString& inDetails, bool deriveCost, std::optional<double> parentPrice,
                                   const QString& userName, std::optional<double> inCostPrice)
{
    accounts::JournalRecord record;
    record.splitNumber = splitNumber;
    // A pair whose number the package takes in its posting has no reference until then.
    if (splitNumber != 0)
        record.reference = u"SPLIT"_s + addonlib::FormatFixedWidth(splitNumber, 3);
    record.parentCode = parentCode;
    record.parentQty = parentQty;
    record.outDetails = addonlib::LeftCharacters(outDetails, accounts::kDetailsLength);
    record.childCode = childCode;
    record.childQty = childQty;
    record.inDetails = addonlib::LeftCharacters(inDetails, accounts::kDetailsLength);
    record.deriveCost = deriveCost;
    record.parentPrice = parentPrice;
    record.inCostPrice = inCostPrice;
    // Taken before the record is written, so every posting of the pair is stamped later.
    record.openedAt = QDateTime::currentDateTimeUtc();
    // Who wrote it is the same for every pair of the process; asking the system each time would cost more than the
    // record.
    static const QString program = QCoreApplication::instance() != nullptr
                                       ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                       : QCoreApplication::translate("split", "unknown program");
    static const QString host = QSysInfo::machineHostName();
    static const qint64 pid = QCoreApplication::applicationPid();
    record.program = program;
    record.userName = addonlib::CompanyLock::HolderUser(userName);
    record.pid = pid;
    record.host = host;
    return record;
}

QString PairKey(const accounts::JournalRecord& record)
{
    if (record.id <= 0)
        return {};
    // Who wrote the record, when, and its number in the journal: no two records share all four. Hashed, so that the
    // accounts data keeps no computer names of its own.
    const QString identity = record.host + u'\n' + QString::number(record.pid) + u'\n' +
                             accounts::IsoDateTimeText(record.openedAt.toUTC(), true) + u'\n' +
                             QString::number(record.id);
    return QString::fromLatin1(
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString PostingLockedText(const addonlib::CompanyLock& lock)
{
    if (!lock.heldElsewhere())
        return lock.errorText();
    const QString& holder = lock.errorText();
    return QCoreApplication::translate(
               "split",
               "%1 has been posting to this company's stock for more than %2 seconds, so nothing was posted. Try again "
               "when it has finished.")
        .arg(holder)
        .arg(kPostingLockWait.count() / 1000);
}

} // namespace split
