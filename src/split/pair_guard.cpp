#include "split/pair_guard.h"

#include "accounts/stock_schema.h"
#include "addonlib/company_lock.h"
#include "addonlib/number_text.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>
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
