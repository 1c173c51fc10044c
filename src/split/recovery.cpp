// The interrupted-pair recovery: the split pairs whose Adjustment Out stands without its Adjustment In or reversal are
// found from the postings of the accounts data since the last checkpoint, wherever their journal records are or
// whether there are any, and finished as the protocol would have finished them.

#include "split/connection_scope.h"
#include "split/fault_points.h"
#include "split/fault_text.h"
#include "split/pair_guard.h"
#include "split/split_engine.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "accounts/stock_schema.h"
#include "addonlib/company_context.h"
#include "addonlib/company_lock.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/text_services.h"

#include "accounts/split_journal.h"
#include "addonlib/company_folder.h"
#include "split/split_history.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <limits>

#include <cstdio>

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

namespace {

// The newest posting of the pair that is exactly the one its record describes, after afterTran. Postings are told
// apart by their transaction numbers alone: a computer clock set back says nothing about which came first.
std::optional<qint64> FindPosting(accounts::StockTran& tran, const accounts::JournalRecord& record, const QString& code,
                                  quint8 type, qint32 quantity, const QString& details, qint64 afterTran, bool newest)
{
    tran.SetValue(u"REFERENCE"_s, record.reference);
    tran.SetValue(u"STOCK_CODE"_s, code);
    tran.SetValue(u"TYPE"_s, static_cast<int>(type));
    tran.SetValue(u"QUANTITY"_s, static_cast<double>(quantity));
    tran.SetValue(u"DETAILS"_s, details);
    std::optional<qint64> found;
    for (bool more = tran.Find(false); more; more = tran.FindNext()) {
        const qint64 number = tran.Value(u"TRAN_NUMBER"_s).toLongLong();
        if (number <= afterTran)
            continue;
        found = number;
        if (!newest)
            break;
    }
    return found;
}

// A split posting read back from the accounts data, with when the package recorded it.
struct ScannedPosting
{
    PairPosting posting;
    QString postedAt;
};

// A pair as its postings after the checkpoint show it.
struct ScannedPair
{
    ScannedPosting out;
    bool child = false;
    bool reversed = false;
    bool ended() const { return child || reversed; }
};

struct PostingsScan
{
    std::vector<ScannedPosting> postings; // the split postings after the checkpoint, oldest first
    std::vector<ScannedPair> pairs;       // their pairs, oldest first
    std::optional<addonlib::PostingsCheckpoint> newest;
    bool fromCheckpoint = false; // the reading stopped at the checkpoint (else it read every posting)
};

// Reads the postings back from the newest to the checkpoint: only those posted since it can belong to a pair that has
// not ended. A checkpoint that names a posting the data does not hold as it was (other data, restored from a backup)
// counts for nothing, and every posting is read.
PostingsScan ScanPostings(accounts::StockTran& tran, const std::optional<addonlib::PostingsCheckpoint>& from)
{
    PostingsScan scan;
    accounts::Field& number = tran.Fields(u"TRAN_NUMBER"_s);
    accounts::Field& reference = tran.Fields(u"REFERENCE"_s);
    accounts::Field& postedAt = tran.Fields(u"POSTED_AT"_s);
    accounts::Field& code = tran.Fields(u"STOCK_CODE"_s);
    accounts::Field& type = tran.Fields(u"TYPE"_s);
    accounts::Field& date = tran.Fields(u"DATE"_s);
    accounts::Field& quantity = tran.Fields(u"QUANTITY"_s);
    accounts::Field& cost = tran.Fields(u"COST_PRICE"_s);
    accounts::Field& details = tran.Fields(u"DETAILS"_s);
    for (bool moved = tran.MoveLast(); moved; moved = tran.MovePrevious()) {
        const qint64 tranNumber = number.Value().toLongLong();
        if (!scan.newest)
            scan.newest = addonlib::PostingsCheckpoint{tranNumber, postedAt.Value().toString()};
        if (from && tranNumber == from->tranNumber && postedAt.Value().toString() == from->postedAt) {
            scan.fromCheckpoint = true;
            break;
        }
        QString ref = reference.Value().toString();
        if (!IsSplitReference(ref))
            continue;
        ScannedPosting scanned;
        PairPosting& posting = scanned.posting;
        posting.tranNumber = tranNumber;
        posting.reference = std::move(ref);
        posting.stockCode = code.Value().toString();
        posting.type = static_cast<quint8>(type.Value().toInt());
        posting.date = QDate::fromString(date.Value().toString().left(10), Qt::ISODate);
        posting.quantity = quantity.Value().toDouble();
        const QVariant price = cost.Value();
        if (price.isValid() && !price.isNull() && !price.toString().isEmpty())
            posting.costPrice = price.toDouble();
        posting.details = details.Value().toString();
        scanned.postedAt = postedAt.Value().toString();
        scan.postings.push_back(std::move(scanned));
    }
    std::reverse(scan.postings.begin(), scan.postings.end());

    // As the history reads them: a pair's Adjustment Ins are those of its kinds under its reference that follow it, up
    // to the next pair of the same reference.
    QHash<QString, size_t> current;
    for (const ScannedPosting& scanned : scan.postings) {
        const PairPosting& posting = scanned.posting;
        const QString key = posting.reference.toUpper();
        if (IsPairOut(posting)) {
            current.insert(key, scan.pairs.size());
            scan.pairs.push_back(ScannedPair{scanned});
            continue;
        }
        if (!IsPairIn(posting))
            continue;
        const auto at = current.constFind(key);
        if (at == current.cend())
            continue;
        ScannedPair& pair = scan.pairs[*at];
        const bool undo = pair.out.posting.details.startsWith(u"Undo of "_s);
        if (!pair.reversed && posting.details == texts::ReverseDetails() &&
            addonlib::IsSameStockCode(posting.stockCode, pair.out.posting.stockCode)) {
            pair.reversed = true;
        } else if (!pair.child && (undo ? posting.details == pair.out.posting.details
                                        : posting.details.startsWith(texts::CreatedBySplitting()))) {
            pair.child = true;
        }
    }
    return scan;
}

std::optional<qint32> WholeQuantity(double value)
{
    if (!std::isfinite(value) || value != std::floor(value) || value < 1 ||
        value > static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(value);
}

bool SameOut(const accounts::JournalRecord& record, const PairPosting& out)
{
    return record.reference.compare(out.reference, Qt::CaseInsensitive) == 0 &&
           addonlib::IsSameStockCode(record.parentCode, out.stockCode) &&
           static_cast<double>(record.parentQty) == out.quantity && record.outDetails == out.details;
}

// The Adjustment Out of the pair an undo takes back: named by its number in the undo's details, or (undos of earlier
// versions) the newest pair before the undo with the reference and date they name.
std::optional<PairPosting> UndonePairOut(accounts::StockTran& tran, const PairPosting& undo)
{
    QString reference;
    QDate date;
    qint64 pairNumber = 0;
    if (!ParseUndoDetails(undo.details, reference, date, &pairNumber))
        return std::nullopt;
    const auto read = [&tran] {
        PairPosting posting;
        posting.tranNumber = tran.Value(u"TRAN_NUMBER"_s).toLongLong();
        posting.type = static_cast<quint8>(tran.Value(u"TYPE"_s).toInt());
        posting.stockCode = tran.Value(u"STOCK_CODE"_s).toString();
        posting.date = QDate::fromString(tran.Value(u"DATE"_s).toString().left(10), Qt::ISODate);
        posting.quantity = tran.Value(u"QUANTITY"_s).toDouble();
        const QVariant price = tran.Value(u"COST_PRICE"_s);
        if (price.isValid() && !price.isNull() && !price.toString().isEmpty())
            posting.costPrice = price.toDouble();
        posting.reference = tran.Value(u"REFERENCE"_s).toString();
        posting.details = tran.Value(u"DETAILS"_s).toString();
        return posting;
    };
    std::optional<PairPosting> found;
    if (pairNumber > 0) {
        tran.SetValue(u"TRAN_NUMBER"_s, pairNumber);
        if (tran.Find(false))
            found = read();
    } else {
        tran.SetValue(u"REFERENCE"_s, reference);
        tran.SetValue(u"TYPE"_s, static_cast<int>(kAdjustmentOut));
        for (bool more = tran.Find(false); more; more = tran.FindNext()) {
            PairPosting posting = read();
            if (posting.tranNumber >= undo.tranNumber)
                break;
            if (posting.date == date && posting.details.startsWith(texts::SplitToCreate()))
                found = std::move(posting);
        }
    }
    if (!found || found->type != kAdjustmentOut || !IsPairOut(*found) || found->tranNumber >= undo.tranNumber)
        return std::nullopt;
    return found;
}

// What finishing a half pair found without its record posts, from its Adjustment Out: the child and its quantity are
// in the details ("Split to create 24 EACH"), the cost follows the company's cost rule from the price the parent went
// out at; an undo brings back the pair it names at the price that pair went out at. A child that cannot be told
// leaves the reversal, which loses nothing.
accounts::JournalRecord RecordFromPostings(accounts::WorkSpace& workSpace, const PairPosting& out,
                                           const addonlib::CompanyContext& company, QString& unknownChild)
{
    accounts::JournalRecord record;
    record.reference = out.reference.toUpper();
    record.splitNumber = QStringView(record.reference).sliced(5).toInt();
    record.parentCode = out.stockCode;
    record.parentQty = WholeQuantity(out.quantity).value_or(0);
    record.outDetails = out.details;
    if (out.details.startsWith(texts::SplitToCreate())) {
        static const QRegularExpression pattern(u"^Split to create (\\d{1,10}) (\\S.*)$"_s);
        const QRegularExpressionMatch match = pattern.match(out.details);
        const std::optional<qint32> childQty =
            match.hasMatch() ? WholeQuantity(match.captured(1).toDouble()) : std::nullopt;
        if (childQty) {
            record.childCode = match.captured(2).trimmed();
            record.childQty = *childQty;
            record.inDetails = addonlib::LeftCharacters(
                texts::CreatedBySplitting() + addonlib::NumberText(record.parentQty) + u' ' + record.parentCode,
                accounts::kDetailsLength);
            record.deriveCost = addonlib::IsSet(company.OptionValues[addonlib::Option::CalculateCost]);
            record.parentPrice = out.costPrice;
            return record;
        }
    } else {
        const std::unique_ptr<accounts::StockTran> tran = workSpace.CreateStockTran();
        if (const std::optional<PairPosting> undone = UndonePairOut(*tran, out)) {
            if (const std::optional<qint32> qty = WholeQuantity(undone->quantity)) {
                record.childCode = undone->stockCode;
                record.childQty = *qty;
                record.inDetails = out.details;
                record.inCostPrice = undone->costPrice;
                return record;
            }
        }
    }
    record.inRefused = true;
    unknownChild =
        QCoreApplication::translate("split", "its Adjustment Out's details do not say what it was split into");
    return record;
}

QString PairName(const accounts::JournalRecord& record)
{
    return QCoreApplication::translate("split", "%1 (%2 of %3 into %4 of %5)")
        .arg(record.reference, addonlib::NumberText(record.parentQty), record.parentCode,
             addonlib::NumberText(record.childQty), record.childCode);
}

QString Reason(const QString& reason)
{
    return reason.isEmpty() ? QString() : QCoreApplication::translate("split", " (%1)").arg(reason);
}

QString PairLine(const RecoveredPair& pair, RecoveryMode mode)
{
    const bool dryRun = mode == RecoveryMode::DryRun;
    QString what;
    switch (pair.found) {
    case RecoveredPair::Found::NothingPosted:
        what = dryRun ? QCoreApplication::translate(
                            "split", "nothing of it was posted, so nothing was lost; its record would be closed.")
                      : QCoreApplication::translate(
                            "split", "nothing of it had been posted, so nothing was lost; its record was closed.");
        break;
    case RecoveredPair::Found::Complete:
        what = dryRun ? QCoreApplication::translate("split", "both postings were made; its record would be closed.")
                      : QCoreApplication::translate("split", "both postings had been made; its record was closed.");
        break;
    case RecoveredPair::Found::Reversed:
        what =
            dryRun
                ? QCoreApplication::translate("split", "the Adjustment Out was reversed; its record would be closed.")
                : QCoreApplication::translate("split", "the Adjustment Out had been reversed; its record was closed.");
        break;
    case RecoveredPair::Found::OutOnly:
        switch (pair.action) {
        case RecoveredPair::Action::PostedIn:
            what = dryRun ? QCoreApplication::translate(
                                "split",
                                "the Adjustment Out was posted without the Adjustment In; the Adjustment In would be "
                                "posted.")
                          : QCoreApplication::translate(
                                "split",
                                "the Adjustment Out had been posted without the Adjustment In, which has now been "
                                "posted.");
            break;
        case RecoveredPair::Action::PostedReversal:
            if (dryRun)
                what = QCoreApplication::translate(
                    "split", "the Adjustment In was refused and the Adjustment Out not reversed; the reversal would be "
                             "posted.");
            else if (pair.record.inRefused)
                what = QCoreApplication::translate(
                    "split", "the Adjustment In had been refused and the Adjustment Out not reversed; it has now been "
                             "reversed.");
            else
                what =
                    QCoreApplication::translate(
                        "split", "the Adjustment Out had been posted without the Adjustment In; the Adjustment In was "
                                 "refused%1, so the Adjustment Out has been reversed.")
                        .arg(Reason(pair.reason));
            break;
        case RecoveredPair::Action::ReversalRefused:
            what = QCoreApplication::translate(
                       "split",
                       "the Adjustment In is missing and the Adjustment Out could not be reversed%1. It is tried again "
                       "at the next start; check the products in the accounts data.")
                       .arg(Reason(pair.reason));
            break;
        case RecoveredPair::Action::Unfinished:
        case RecoveredPair::Action::None:
            what =
                QCoreApplication::translate("split", "it could not be finished%1; it is tried again at the next start.")
                    .arg(Reason(pair.reason));
            break;
        }
        break;
    }
    return QCoreApplication::translate("split", "%1: %2").arg(PairName(pair.record), what);
}

} // namespace

RecoveredPair SplitEngine::finishPair(const accounts::JournalRecord& record, accounts::SplitJournal* journal,
                                      RecoveryMode mode, const QString& unknownChild)
{
    const bool dryRun = mode == RecoveryMode::DryRun;
    accounts::WorkSpace& workSpace = openWorkSpace();
    RecoveredPair pair;
    pair.record = record;
    pair.found = RecoveredPair::Found::OutOnly;
    pair.reason = unknownChild;
    const auto close = [&] {
        pair.closed = true;
        if (!dryRun && journal != nullptr && record.id > 0)
            journal->Close(record.id);
    };
    if (dryRun) {
        pair.action = record.inRefused ? RecoveredPair::Action::PostedReversal : RecoveredPair::Action::PostedIn;
        pair.closed = true;
        return pair;
    }

    const auto post = [this](quint8 type, const QString& code, qint32 quantity, const QString& details, bool deriveCost,
                             QString& fault, std::optional<double> costPrice = std::nullopt) {
        try {
            if (PostStockAdjustment(type, code, quantity, details, deriveCost, costPrice))
                return true;
            fault = m_lastRefusal;
        } catch (...) {
            fault = CurrentFaultText();
        }
        return false;
    };

    // Every posting of the pair carries its own reference, whatever number the engine holds now.
    m_splitNumber = record.splitNumber;
    if (!record.inRefused) {
        // The user asked for the split: the Adjustment In is posted as the pair would have posted it, its cost
        // derived from the parent's price when the pair was recorded (or when it went out).
        double parentPrice = 0;
        if (record.parentPrice) {
            parentPrice = *record.parentPrice;
        } else if (record.deriveCost) {
            const std::unique_ptr<accounts::StockRecord> parent = workSpace.CreateStockRecord();
            parent->SetValue(u"STOCK_CODE"_s, record.parentCode);
            if (parent->Find(false))
                parentPrice = parent->Value(u"LAST_PURCHASE_PRICE"_s).toDouble();
        }
        m_splitValue = parentPrice * record.parentQty;
        QString fault;
        if (post(kAdjustmentIn, record.childCode, record.childQty, record.inDetails, record.deriveCost, fault,
                 record.inCostPrice)) {
            FaultPoint("after-ai");
            pair.action = RecoveredPair::Action::PostedIn;
            close();
            return pair;
        }
        FaultPoint("after-refused-ai");
        pair.reason = fault;
        if (journal != nullptr && record.id > 0)
            journal->MarkInRefused(record.id);
    }

    QString fault;
    if (post(kAdjustmentIn, record.parentCode, record.parentQty, texts::ReverseDetails(), false, fault)) {
        pair.action = RecoveredPair::Action::PostedReversal;
        close();
        return pair;
    }
    pair.action = RecoveredPair::Action::ReversalRefused;
    pair.reason = pair.reason.isEmpty() ? fault : QString(pair.reason + u"; "_s + fault);
    return pair;
}

namespace {

// The split journals that may hold records of the company's pairs: its own, and the one earlier versions kept for
// this user. What is wrong with them is told, and the postings are searched all the same.
struct JournalSource
{
    QString file;
    std::unique_ptr<accounts::SplitJournal> journal;
    std::vector<accounts::JournalRecord> records;
    std::vector<bool> used;
};

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A journal that cannot be read is put aside, so that the next pair can be recorded in a new one.
void PutAside(const QString& file)
{
    const QString aside = file + u".damaged"_s;
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        QFileInfo info(aside + suffix);
        if (info.isDir())
            QDir(aside + suffix).removeRecursively();
        else if (info.exists())
            QFile::remove(aside + suffix);
        ::rename(QFile::encodeName(file + suffix).constData(), QFile::encodeName(aside + suffix).constData());
    }
    addonlib::SyncFolder(QFileInfo(file).absolutePath());
}

} // namespace

RecoveryResult SplitEngine::RecoverInterruptedPairs(RecoveryMode mode)
{
    const bool dryRun = mode == RecoveryMode::DryRun;
    RecoveryResult result;
    const auto fail = [&](const QString& text) {
        result.fault = true;
        result.faultText = text;
    };
    QStringList journalProblems;

    const QString ownFile = accounts::SplitJournal::FilePath(m_company.DataPath);
    const std::optional<addonlib::PostingsCheckpoint> checkpoint = addonlib::ReadPostingsCheckpoint(m_company.DataPath);
    std::vector<JournalSource> sources;
    // Looked at first only to learn whether any record waits; what is wrong with a journal is told, and mended, once
    // the posting lock is held (a dry run mends nothing).
    const auto openJournals = [&](bool act) {
        sources.clear();
        journalProblems.clear();
        const bool mend = act && !dryRun;
        for (const QString& file : {ownFile, accounts::SplitJournal::LegacyFilePath(m_company.DataPath)}) {
            const bool own = file == ownFile;
            const QFileInfo info(file);
            JournalSource source;
            source.file = file;
            if (!info.exists()) {
                // Missing before any pair was looked for is a company never split in this way; missing after that,
                // someone removed it.
                if (own && checkpoint) {
                    journalProblems
                        << QCoreApplication::translate(
                               "split", "The split journal \"%1\" is missing, so the postings alone were searched for "
                                        "interrupted splits.")
                               .arg(Native(file));
                }
                continue;
            }
            // A journal just made keeps its first writes in its log until they are copied into it.
            const QFileInfo log(file + u"-wal"_s);
            if (info.isDir()) {
                journalProblems << QCoreApplication::translate(
                                       "split",
                                       "The split journal \"%1\" is a folder, so the postings alone were searched for "
                                       "interrupted splits.%2")
                                       .arg(Native(file),
                                            mend ? QCoreApplication::translate("split", " It was put aside as \"%1\".")
                                                       .arg(Native(file + u".damaged"_s))
                                                 : QString());
                if (mend && own)
                    PutAside(file);
                continue;
            }
            if (info.isFile() && info.size() == 0 && (!log.exists() || log.size() == 0)) {
                journalProblems << QCoreApplication::translate(
                                       "split",
                                       "The split journal \"%1\" is empty, so the postings alone were searched for "
                                       "interrupted splits.")
                                       .arg(Native(file));
                if (mend && own)
                    QFile::remove(file);
                continue;
            }
            try {
                source.journal = accounts::SplitJournal::OpenFile(
                    file, dryRun ? accounts::SplitJournal::Mode::ReadOnly : accounts::SplitJournal::Mode::ExistingOnly);
                if (source.journal)
                    source.records = source.journal->OpenRecords();
            } catch (const accounts::AccountsError& error) {
                // Only a journal that is no journal is put aside; one the disk or the folder will not let be read now
                // is left for when it can be.
                const bool damaged = error.kind() == accounts::AccountsError::Kind::Damaged;
                source.journal.reset();
                // A full disk is told once, by the work that needs the room: the postings are searched all the same,
                // and the journal is read again once there is room.
                if (error.kind() == accounts::AccountsError::Kind::Storage)
                    continue;
                journalProblems << QCoreApplication::translate(
                                       "split",
                                       "The split journal \"%1\" could not be read (%2), so the postings alone were "
                                       "searched for interrupted splits.%3")
                                       .arg(Native(file), error.text(),
                                            mend && damaged
                                                ? QCoreApplication::translate("split", " It was put aside as \"%1\".")
                                                      .arg(Native(file + u".damaged"_s))
                                                : QString());
                source.journal.reset();
                if (mend && damaged)
                    PutAside(file);
                continue;
            } catch (...) {
                journalProblems << QCoreApplication::translate(
                                       "split",
                                       "The split journal \"%1\" could not be read (%2), so the postings alone were "
                                       "searched for interrupted splits.")
                                       .arg(Native(file), CurrentFaultText());
                source.journal.reset();
                continue;
            }
            source.used.assign(source.records.size(), false);
            sources.push_back(std::move(source));
        }
    };
    openJournals(dryRun);

    m_reporter.SetBusy(true);
    bool told = false;
    qint32 halfPairs = 0;
    try {
        // Opened first: a failure to open is told at once, and must not be told while the lock is held. Without a
        // record to finish, data that cannot be opened is left to what opens it next to tell.
        bool anyRecord = false;
        for (const JournalSource& source : sources)
            anyRecord = anyRecord || !source.records.empty();
        ConnectionScope connection(*this);
        // No pair of another program is half posted while this lock is held: each holds it for its whole pair.
        addonlib::CompanyLock posting(m_company, addonlib::CompanyLock::Kind::Posting);
        if (!connection.open(dryRun, !anyRecord)) {
            // The connection has said why, when it mattered.
            result.fault = anyRecord;
        } else if (!posting.lock(kPostingLockWait) && !(dryRun && posting.holder() == std::nullopt)) {
            fail(PostingLockedText(posting));
        } else {
            m_reporter.setWaiting(true);
            // Read again inside the lock: another program may have finished some meanwhile.
            if (!dryRun)
                openJournals(true);
            accounts::WorkSpace& workSpace = openWorkSpace();
            PostingsScan scan;
            {
                const std::unique_ptr<accounts::StockTran> tran = workSpace.CreateStockTran();
                scan = ScanPostings(*tran, checkpoint);
            }
            const auto matchRecord = [&](const PairPosting& out) -> std::pair<JournalSource*, size_t> {
                for (JournalSource& source : sources) {
                    for (size_t i = 0; i < source.records.size(); ++i) {
                        if (!source.used[i] && SameOut(source.records[i], out))
                            return {&source, i};
                    }
                }
                return {nullptr, 0};
            };
            bool stopped = false;
            std::optional<qint64> firstOpen;
            for (const ScannedPair& scanned : scan.pairs) {
                if (scanned.ended())
                    continue;
                ++halfPairs;
                const PairPosting& out = scanned.out.posting;
                if (!told) {
                    m_reporter.showStatus(QCoreApplication::translate("split", "Finishing Interrupted Splits"));
                    told = true;
                }
                const auto [source, index] = matchRecord(out);
                accounts::JournalRecord record;
                QString unknownChild;
                if (source != nullptr) {
                    source->used[index] = true;
                    record = source->records[index];
                } else {
                    record = RecordFromPostings(workSpace, out, m_company, unknownChild);
                }
                if (stopped || record.parentQty <= 0) {
                    RecoveredPair unfinished;
                    unfinished.record = record;
                    unfinished.found = RecoveredPair::Found::OutOnly;
                    unfinished.action = RecoveredPair::Action::Unfinished;
                    unfinished.reason =
                        record.parentQty <= 0
                            ? QCoreApplication::translate("split",
                                                          "its quantity is not a whole number that can be posted again")
                            : result.faultText;
                    result.pairs.push_back(unfinished);
                    if (!firstOpen)
                        firstOpen = out.tranNumber;
                    continue;
                }
                try {
                    RecoveredPair pair =
                        finishPair(record, source ? source->journal.get() : nullptr, mode, unknownChild);
                    if (pair.action == RecoveredPair::Action::ReversalRefused && !firstOpen)
                        firstOpen = out.tranNumber;
                    result.pairs.push_back(pair);
                } catch (...) {
                    RecoveredPair unfinished;
                    unfinished.record = record;
                    unfinished.found = RecoveredPair::Found::OutOnly;
                    unfinished.action = RecoveredPair::Action::Unfinished;
                    unfinished.reason = CurrentFaultText();
                    result.pairs.push_back(unfinished);
                    fail(unfinished.reason);
                    stopped = true;
                    if (!firstOpen)
                        firstOpen = out.tranNumber;
                }
            }

            // The records of pairs that are not half posted: ended, or nothing of them posted.
            if (!stopped) {
                const std::unique_ptr<accounts::StockTran> tran = workSpace.CreateStockTran();
                for (JournalSource& source : sources) {
                    for (size_t i = 0; i < source.records.size(); ++i) {
                        if (source.used[i])
                            continue;
                        const accounts::JournalRecord& record = source.records[i];
                        RecoveredPair pair;
                        pair.record = record;
                        const std::optional<qint64> out = FindPosting(*tran, record, record.parentCode, kAdjustmentOut,
                                                                      record.parentQty, record.outDetails, 0, true);
                        if (!out) {
                            pair.found = RecoveredPair::Found::NothingPosted;
                        } else {
                            const bool in = FindPosting(*tran, record, record.childCode, kAdjustmentIn, record.childQty,
                                                        record.inDetails, *out, false)
                                                .has_value();
                            pair.found = in ? RecoveredPair::Found::Complete : RecoveredPair::Found::Reversed;
                        }
                        pair.closed = true;
                        if (!dryRun)
                            source.journal->Close(record.id);
                        result.pairs.push_back(pair);
                    }
                }
            }

            // Every pair up to the checkpoint has ended: the next search starts after it, and stops short of the
            // first pair still open.
            if (!dryRun) {
                // Company data without any posting yet has its checkpoint before the first.
                std::optional<addonlib::PostingsCheckpoint> next =
                    scan.newest ? scan.newest : std::optional(addonlib::PostingsCheckpoint{});
                if (firstOpen) {
                    // A checkpoint the reading did not meet counts for nothing: the next one starts from the first.
                    next = scan.fromCheckpoint ? checkpoint : std::optional(addonlib::PostingsCheckpoint{});
                    for (const ScannedPosting& scanned : scan.postings) {
                        if (scanned.posting.tranNumber >= *firstOpen)
                            break;
                        next = addonlib::PostingsCheckpoint{scanned.posting.tranNumber, scanned.postedAt};
                    }
                }
                if (next && (!checkpoint || next->tranNumber != checkpoint->tranNumber ||
                             next->postedAt != checkpoint->postedAt))
                    addonlib::StorePostingsCheckpoint(m_company.DataPath, *next);
                // The journal is made now, so one missing later is known to have been removed. Not being able to make
                // it stops nothing here: the next split says why it cannot record its pair.
                if (!QFileInfo::exists(ownFile)) {
                    try {
                        journal();
                    } catch (...) {
                    }
                }
            }
            connection.close();
        }
    } catch (...) {
        fail(CurrentFaultText());
    }
    sources.clear();
    releaseJournal();

    for (RecoveredPair& pair : result.pairs) {
        pair.text = PairLine(pair, mode);
        if (pair.action == RecoveredPair::Action::ReversalRefused)
            result.refused = true;
    }
    // A dry run leaves open everything it found.
    result.leftOpen = dryRun ? static_cast<qint32>(result.pairs.size())
                             : static_cast<qint32>(std::count_if(result.pairs.begin(), result.pairs.end(),
                                                                 [](const RecoveredPair& p) { return !p.closed; }));
    result.journalProblem = journalProblems.join(u' ');

    QStringList lines;
    for (const RecoveredPair& pair : result.pairs)
        lines << pair.text;
    const qsizetype found = static_cast<qsizetype>(result.pairs.size());
    const QString splits =
        found == 1
            ? QCoreApplication::translate("split",
                                          "1 split that had been interrupted before all of its postings were made")
            : QCoreApplication::translate("split",
                                          "%1 splits that had been interrupted before all of their postings were made")
                  .arg(found);
    QString text = dryRun ? QCoreApplication::translate(
                                "split", "Stock Split found %1. Nothing has been posted now; a recovery would do this:")
                                .arg(splits)
                          : QCoreApplication::translate("split", "Stock Split found %1:").arg(splits);
    if (!lines.isEmpty())
        text += texts::NewLine() + texts::NewLine() + lines.join(texts::NewLine());
    if (!result.journalProblem.isEmpty())
        text = lines.isEmpty() ? QCoreApplication::translate("split", "%1 No interrupted splits were found in them.")
                                     .arg(result.journalProblem)
                               : QString(result.journalProblem + texts::NewLine() + texts::NewLine() + text);
    if (result.fault && !result.faultText.isEmpty()) {
        text += texts::NewLine() + texts::NewLine() +
                QCoreApplication::translate(
                    "split",
                    "The interrupted splits could not all be finished now: %1 They are tried again at the next start.")
                    .arg(result.faultText);
    }
    m_reporter.setWaiting(false);
    const bool trouble = result.refused || result.fault;
    if (!lines.isEmpty() || !result.faultText.isEmpty() || !result.journalProblem.isEmpty()) {
        m_reporter.tell(trouble ? texts::ErrorTitle() : u"Stock Split"_s, text,
                        trouble ? addonlib::MessageIcon::Critical : addonlib::MessageIcon::Information);
    }
    if (told)
        m_reporter.showStatus(QString());
    m_reporter.SetBusy(false);
    return result;
}

} // namespace split
