// The interrupted-pair recovery: the split pairs whose Adjustment Out stands without its Adjustment In or reversal are
// found from the postings of the accounts data since the last checkpoint, wherever their journal records are or
// whether there are any, and finished as the protocol would have finished them.

#include "split/connection_scope.h"
#include "split/fault_points.h"
#include "split/fault_text.h"
#include "split/operation_frame.h"
#include "split/pair_guard.h"
#include "split/recovery_journals.h"
#include "split/recovery_postings.h"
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

using namespace recovery;

namespace {

QString PairName(const accounts::JournalRecord& record)
{
    // A pair whose reference the package was to take, and never took.
    if (record.reference.isEmpty())
        return QCoreApplication::translate("split", "The split of %1 of %2 into %3 of %4")
            .arg(addonlib::NumberText(record.parentQty), record.parentCode, addonlib::NumberText(record.childQty),
                 record.childCode);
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
            const PostingAnswer answer = PostStockAdjustment(type, code, quantity, details, deriveCost, costPrice);
            if (answer)
                return true;
            fault = answer.refusal;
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

// One recovery: the half pairs found from the postings since the checkpoint, finished with their records where the
// journals hold them, and the records of pairs that are not half posted closed.
class SplitEngine::Recovery
{
public:
    Recovery(SplitEngine& engine, RecoveryMode mode, RecoveryResult& result);
    Recovery(const Recovery&) = delete;
    Recovery& operator=(const Recovery&) = delete;

    // The connection, the posting lock and the work inside it. A fault stops it and is kept for the summary.
    // keepOpen: the connection is handed back once the work is done rather than closed (nullptr when it is closed).
    std::unique_ptr<accounts::Connection> run(bool keepOpen);
    // The journals' files are let go.
    void closeJournals() { m_journals.sources.clear(); }
    const QStringList& journalProblems() const { return m_journals.problems; }
    // The status text said that interrupted splits are being finished.
    bool told() const { return m_told; }

private:
    void fail(const QString& text);
    bool open(ConnectionScope& connection);
    void runLocked();
    // Finishes the pairs the scan found half posted; the transaction number of the first that stays open, for the
    // next checkpoint. stopped: a fault stopped the recovery.
    std::optional<qint64> finishHalfPairs(accounts::WorkSpace& workSpace, const PostingsScan& scan, bool& stopped);
    // The open record whose Adjustment Out the posting is, in the first journal that holds one.
    std::pair<JournalSource*, std::size_t> matchRecord(const PairPosting& out);
    // The records of pairs that are not half posted: ended, or nothing of them posted.
    void closeEndedRecords(accounts::WorkSpace& workSpace);
    void storeCheckpoint(const PostingsScan& scan, const std::optional<qint64>& firstOpen);

    SplitEngine& m_engine;
    const RecoveryMode m_mode;
    const bool m_dryRun;
    RecoveryResult& m_result;
    const QString m_ownFile;
    const std::optional<addonlib::PostingsCheckpoint> m_checkpoint;
    Journals m_journals;
    bool m_told = false;
};

namespace {

RecoveredPair Unfinished(const accounts::JournalRecord& record, const QString& reason)
{
    RecoveredPair unfinished;
    unfinished.record = record;
    unfinished.found = RecoveredPair::Found::OutOnly;
    unfinished.action = RecoveredPair::Action::Unfinished;
    unfinished.reason = reason;
    return unfinished;
}

// The lines of the pairs, and what the recovery counts, in the result; the one message the user is told.
QString Summarize(RecoveryResult& result, RecoveryMode mode, const QStringList& journalProblems)
{
    const bool dryRun = mode == RecoveryMode::DryRun;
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
    if (lines.isEmpty() && result.faultText.isEmpty() && result.journalProblem.isEmpty())
        return {};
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
    return text;
}

} // namespace

RecoveryResult SplitEngine::RecoverInterruptedPairs(RecoveryMode mode, std::unique_ptr<accounts::Connection>* leftOpen)
{
    RecoveryResult result;
    Recovery recovery(*this, mode, result);
    OperationFrame frame(*this, std::nullopt, OperationFrame::Progress::None);
    std::unique_ptr<accounts::Connection> connection = recovery.run(leftOpen != nullptr);
    recovery.closeJournals();
    releaseJournal();

    const QString text = Summarize(result, mode, recovery.journalProblems());
    // Only a recovery that found nothing hands its connection on: the next read then sees the data as any new
    // connection would, and no connection stays open behind a message the user may leave on the screen.
    if (leftOpen != nullptr && text.isEmpty() && result.pairs.empty() && !result.fault)
        *leftOpen = std::move(connection);
    connection.reset();
    m_reporter.setWaiting(false);
    if (!text.isEmpty()) {
        const bool trouble = result.refused || result.fault;
        tell(trouble ? texts::ErrorTitle() : u"Stock Split"_s, text,
             trouble ? addonlib::MessageIcon::Critical : addonlib::MessageIcon::Information);
    }
    frame.finish(recovery.told() ? std::optional<QString>(QString()) : std::nullopt, OperationFrame::Then::Stay);
    return result;
}

SplitEngine::Recovery::Recovery(SplitEngine& engine, RecoveryMode mode, RecoveryResult& result)
    : m_engine(engine)
    , m_mode(mode)
    , m_dryRun(mode == RecoveryMode::DryRun)
    , m_result(result)
    , m_ownFile(accounts::SplitJournal::FilePath(engine.m_company.DataPath))
    , m_checkpoint(addonlib::ReadPostingsCheckpoint(engine.m_company.DataPath))
{
    // A dry run reads the journals once, here, and mends nothing. A run reads them inside the posting lock, where
    // what is wrong with them is told and mended; before it only when the data cannot be opened (see open).
    if (m_dryRun)
        m_journals = OpenJournals(engine.m_company.DataPath, m_checkpoint.has_value(), true, true);
}

void SplitEngine::Recovery::fail(const QString& text)
{
    m_result.fault = true;
    m_result.faultText = text;
}

std::unique_ptr<accounts::Connection> SplitEngine::Recovery::run(bool keepOpen)
{
    try {
        ConnectionScope connection(m_engine);
        // No pair of another program is half posted while this lock is held: each holds it for its whole pair.
        addonlib::CompanyLock posting(m_engine.m_company, addonlib::CompanyLock::Kind::Posting);
        if (!open(connection))
            return nullptr;
        if (!posting.lock(kPostingLockWait) && !(m_dryRun && posting.holder() == std::nullopt)) {
            fail(PostingLockedText(posting));
            return nullptr;
        }
        m_engine.m_reporter.setWaiting(true);
        runLocked();
        if (keepOpen)
            return connection.release();
        connection.close();
    } catch (...) {
        fail(CurrentFaultText());
    }
    return nullptr;
}

// Opened first: a failure to open is told at once, and must not be told while the lock is held. Without a record to
// finish, data that cannot be opened is left to what opens it next to tell.
bool SplitEngine::Recovery::open(ConnectionScope& connection)
{
    if (m_dryRun) {
        const bool anyRecord = m_journals.anyRecord();
        if (connection.open(true, !anyRecord))
            return true;
        m_result.fault = anyRecord;
        return false;
    }
    if (connection.open(false, true))
        return true;
    // Only now is it worth knowing whether a record waits; what is wrong with a journal is told with the rest.
    m_journals = OpenJournals(m_engine.m_company.DataPath, m_checkpoint.has_value(), false, false);
    m_result.fault = m_journals.anyRecord();
    if (m_result.fault)
        m_engine.tell(QStringLiteral("Stock Split"), connection.reason(), addonlib::MessageIcon::Critical);
    return false;
}

void SplitEngine::Recovery::runLocked()
{
    // Read inside the lock: another program may finish pairs up to the moment it is taken.
    if (!m_dryRun)
        m_journals = OpenJournals(m_engine.m_company.DataPath, m_checkpoint.has_value(), false, true);
    accounts::WorkSpace& workSpace = m_engine.openWorkSpace();
    PostingsScan scan;
    {
        const std::unique_ptr<accounts::StockTran> tran = workSpace.CreateStockTran();
        scan = ScanPostings(*tran, m_checkpoint);
    }
    bool stopped = false;
    const std::optional<qint64> firstOpen = finishHalfPairs(workSpace, scan, stopped);
    if (!stopped)
        closeEndedRecords(workSpace);
    if (!m_dryRun)
        storeCheckpoint(scan, firstOpen);
}

std::pair<JournalSource*, std::size_t> SplitEngine::Recovery::matchRecord(const PairPosting& out)
{
    for (JournalSource& source : m_journals.sources) {
        for (std::size_t i = 0; i < source.records.size(); ++i) {
            if (!source.used[i] && SameOut(source.records[i], out))
                return {&source, i};
        }
    }
    return {nullptr, 0};
}

std::optional<qint64> SplitEngine::Recovery::finishHalfPairs(accounts::WorkSpace& workSpace, const PostingsScan& scan,
                                                             bool& stopped)
{
    std::optional<qint64> firstOpen;
    for (const ScannedPair& scanned : scan.pairs) {
        if (scanned.ended())
            continue;
        const PairPosting& out = scanned.out.posting;
        if (!m_told) {
            m_engine.m_reporter.showStatus(QCoreApplication::translate("split", "Finishing Interrupted Splits"));
            m_told = true;
        }
        const auto [source, index] = matchRecord(out);
        accounts::JournalRecord record;
        QString unknownChild;
        if (source != nullptr) {
            source->used[index] = true;
            record = source->records[index];
        } else {
            record = RecordFromPostings(workSpace, out, m_engine.m_company, unknownChild);
        }
        if (stopped || record.parentQty <= 0) {
            m_result.pairs.push_back(
                Unfinished(record, record.parentQty <= 0
                                       ? QCoreApplication::translate(
                                             "split", "its quantity is not a whole number that can be posted again")
                                       : m_result.faultText));
            if (!firstOpen)
                firstOpen = out.tranNumber;
            continue;
        }
        try {
            RecoveredPair pair =
                m_engine.finishPair(record, source ? source->journal.get() : nullptr, m_mode, unknownChild);
            if (pair.action == RecoveredPair::Action::ReversalRefused && !firstOpen)
                firstOpen = out.tranNumber;
            m_result.pairs.push_back(pair);
        } catch (...) {
            const RecoveredPair unfinished = Unfinished(record, CurrentFaultText());
            m_result.pairs.push_back(unfinished);
            fail(unfinished.reason);
            stopped = true;
            if (!firstOpen)
                firstOpen = out.tranNumber;
        }
    }
    return firstOpen;
}

void SplitEngine::Recovery::closeEndedRecords(accounts::WorkSpace& workSpace)
{
    const std::unique_ptr<accounts::StockTran> tran = workSpace.CreateStockTran();
    for (JournalSource& source : m_journals.sources) {
        for (std::size_t i = 0; i < source.records.size(); ++i) {
            if (source.used[i])
                continue;
            accounts::JournalRecord record = source.records[i];
            RecoveredPair pair;
            // A pair whose reference the package was to take inside its posting: the package says which it took, if
            // it posted the pair at all.
            if (record.reference.isEmpty() && record.splitNumber == 0 && m_engine.m_connection != nullptr &&
                m_engine.m_connection->SdoTakesSplitNumbers()) {
                record.reference = m_engine.m_connection->SdoReferenceOfPair(PairKey(record)).toUpper();
                if (IsSplitReference(record.reference))
                    record.splitNumber = QStringView(record.reference).sliced(5).toInt();
            }
            pair.record = record;
            const std::optional<qint64> out = record.reference.isEmpty()
                                                  ? std::nullopt
                                                  : FindPosting(*tran, record, record.parentCode, kAdjustmentOut,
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
            if (!m_dryRun)
                source.journal->Close(record.id);
            m_result.pairs.push_back(pair);
        }
    }
}

void SplitEngine::moveCheckpointOn() noexcept
{
    try {
        // Without a checkpoint every posting would be read: that is the recovery's to do, once.
        const std::optional<addonlib::PostingsCheckpoint> from = addonlib::ReadPostingsCheckpoint(m_company.DataPath);
        if (!from || !m_connection)
            return;
        PostingsScan scan;
        {
            const std::unique_ptr<accounts::StockTran> tran = openWorkSpace().CreateStockTran();
            scan = ScanPostings(*tran, from);
        }
        // A checkpoint the reading did not meet is of other data (unless it is the one before the first posting).
        if ((!scan.fromCheckpoint && from->tranNumber != 0) || !scan.newest)
            return;
        // Up to the posting before the first pair that has not ended: another program's pair between its two
        // postings, or one cut short, is the recovery's to find. A pair posted after this reading has a higher
        // transaction number than any read.
        std::optional<addonlib::PostingsCheckpoint> next = scan.newest;
        const auto open =
            std::find_if(scan.pairs.begin(), scan.pairs.end(), [](const ScannedPair& pair) { return !pair.ended(); });
        if (open != scan.pairs.end()) {
            next = from;
            for (const ScannedPosting& scanned : scan.postings) {
                if (scanned.posting.tranNumber >= open->out.posting.tranNumber)
                    break;
                next = addonlib::PostingsCheckpoint{scanned.posting.tranNumber, scanned.postedAt};
            }
        }
        if (next->tranNumber > from->tranNumber)
            addonlib::StorePostingsCheckpoint(m_company.DataPath, *next);
    } catch (...) {
        // The recovery reads from the checkpoint as it was.
    }
}

void SplitEngine::Recovery::storeCheckpoint(const PostingsScan& scan, const std::optional<qint64>& firstOpen)
{
    // Every pair up to the checkpoint has ended: the next search starts after it, and stops short of the first pair
    // still open. Company data without any posting yet has its checkpoint before the first.
    std::optional<addonlib::PostingsCheckpoint> next =
        scan.newest ? scan.newest : std::optional(addonlib::PostingsCheckpoint{});
    if (firstOpen) {
        // A checkpoint the reading did not meet counts for nothing: the next one starts from the first.
        next = scan.fromCheckpoint ? m_checkpoint : std::optional(addonlib::PostingsCheckpoint{});
        for (const ScannedPosting& scanned : scan.postings) {
            if (scanned.posting.tranNumber >= *firstOpen)
                break;
            next = addonlib::PostingsCheckpoint{scanned.posting.tranNumber, scanned.postedAt};
        }
    }
    if (next &&
        (!m_checkpoint || next->tranNumber != m_checkpoint->tranNumber || next->postedAt != m_checkpoint->postedAt))
        addonlib::StorePostingsCheckpoint(m_engine.m_company.DataPath, *next);
    // The journal is made now, so one missing later is known to have been removed. Not being able to make it stops
    // nothing here: the next split says why it cannot record its pair.
    if (!QFileInfo::exists(m_ownFile)) {
        try {
            m_engine.journal();
        } catch (...) {
        }
    }
}

} // namespace split
