// The interrupted-pair recovery: the split pairs that the journal still holds open are looked up in the accounts data
// through their postings and finished as the protocol would have finished them.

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

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace split {

// Builds the journal record of a split pair and, at a later start, uses such records to settle
// pairs that were cut short. RecoverInterruptedPairs reads the open records, takes the connection
// and then the posting lock, reads the records again and hands them one by one to recoverPair.
// That method searches the stock postings for the pair's Adjustment Out, Adjustment In and
// reversal, posts what is missing and closes the record. What it found and did travels back in a
// RecoveredPair, which PairLine turns into the user's text after the lock is gone. A dry run takes
// the same path but stops short of posting and closing.
accounts::JournalRecord PairRecord(qint32 splitNumber, const QString& parentCode, qint32 parentQty,
                                   const QString& outDetails, const QString& childCode, qint32 childQty,
                                   const QString& inDetails, bool deriveCost, std::optional<double> parentPrice,
                                   const QString& userName, std::optional<double> inCostPrice)
{
    accounts::JournalRecord record;
    record.splitNumber = splitNumber;
    // FindPosting searches the postings by this text, so it must read exactly as the REFERENCE of
    // the pair's postings does.
    record.reference = u"SPLIT"_s + addonlib::FormatFixedWidth(splitNumber, 3);
    record.parentCode = parentCode;
    record.parentQty = parentQty;
    // Cut to kDetailsLength here because FindPosting uses the stored text as its search value, and
    // a recovered Adjustment In is posted with the stored text too.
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
                                       : u"unknown program"_s;
    static const QString host = QSysInfo::machineHostName();
    static const qint64 pid = QCoreApplication::applicationPid();
    record.program = program;
    record.userName = addonlib::CompanyLock::HolderUser(userName);
    record.pid = pid;
    record.host = host;
    return record;
}

QString PostingLockedText(const QString& holder)
{
    // The wait is counted in milliseconds and shown in whole seconds: a count of 30000 reads as
    // 30.
    return u"%1 has been posting to this company's stock for more than %2 seconds, so nothing was posted. Try again "
           u"when it has finished."_s.arg(holder)
               .arg(kPostingLockWait.count() / 1000);
}

namespace {

// The first posting of the pair after afterTran that is exactly the one its record describes and was recorded by the
// package no earlier than the record itself: references come round again after 999 splits, so a posting of an older
// split with the same reference and texts is passed over.
std::optional<qint64> FindPosting(accounts::StockTran& tran, const accounts::JournalRecord& record, const QString& code,
                                  quint8 type, qint32 quantity, const QString& details, qint64 afterTran)
{
    // All five search values are set on each call, so one StockTran can serve several searches
    // without a value of the previous one staying behind.
    tran.SetValue(u"REFERENCE"_s, record.reference);
    tran.SetValue(u"STOCK_CODE"_s, code);
    tran.SetValue(u"TYPE"_s, static_cast<int>(type));
    tran.SetValue(u"QUANTITY"_s, static_cast<double>(quantity));
    tran.SetValue(u"DETAILS"_s, details);
    for (bool found = tran.Find(false); found; found = tran.FindNext()) {
        const qint64 number = tran.Value(u"TRAN_NUMBER"_s).toLongLong();
        // The second posting of a pair must come after its first. With afterTran 120, a match
        // numbered 118 is passed over and 121 can be taken; with 0, any positive number passes.
        if (number <= afterTran)
            continue;
        const QDateTime postedAt = QDateTime::fromString(tran.Value(u"POSTED_AT"_s).toString(), Qt::ISODateWithMs);
        // The time decides only when both times can be read; if either is invalid, the match on
        // the five values and the number is enough.
        if (!postedAt.isValid() || !record.openedAt.isValid() || postedAt >= record.openedAt)
            return number;
    }
    return std::nullopt;
}

QString PairName(const accounts::JournalRecord& record)
{
    // The five values go in with a single arg call, so a product code that itself contains
    // something like %2 is not filled in again. A pair of 2 CASE into 24 BOTTLE reads "(2 of CASE
    // into 24 of BOTTLE)" after its reference.
    return u"%1 (%2 of %3 into %4 of %5)"_s.arg(record.reference, addonlib::NumberText(record.parentQty),
                                                record.parentCode, addonlib::NumberText(record.childQty),
                                                record.childCode);
}

QString Reason(const QString& reason)
{
    // The leading blank belongs to the result, so callers put the placeholder directly after a
    // word and an empty reason leaves no stray space or brackets.
    return reason.isEmpty() ? QString() : u" (%1)"_s.arg(reason);
}

// The wording follows found first; action matters only for OutOnly, so a pair whose action is to
// be shown must carry that value.
QString PairLine(const RecoveredPair& pair, RecoveryMode mode)
{
    const bool dryRun = mode == RecoveryMode::DryRun;
    QString what;
    switch (pair.found) {
    case RecoveredPair::Found::NothingPosted:
        what = dryRun ? u"nothing of it was posted, so nothing was lost; its record would be closed."_s
                      : u"nothing of it had been posted, so nothing was lost; its record was closed."_s;
        break;
    case RecoveredPair::Found::Complete:
        what = dryRun ? u"both postings were made; its record would be closed."_s
                      : u"both postings had been made; its record was closed."_s;
        break;
    case RecoveredPair::Found::Reversed:
        what = dryRun ? u"the Adjustment Out was reversed; its record would be closed."_s
                      : u"the Adjustment Out had been reversed; its record was closed."_s;
        break;
    case RecoveredPair::Found::OutOnly:
        switch (pair.action) {
        case RecoveredPair::Action::PostedIn:
            what = dryRun ? u"the Adjustment Out was posted without the Adjustment In; the Adjustment In would be "
                            u"posted."_s
                          : u"the Adjustment Out had been posted without the Adjustment In, which has now been "
                            u"posted."_s;
            break;
        case RecoveredPair::Action::PostedReversal:
            // recoverPair gives a dry run this action only when the record was already marked
            // refused, so the dry text needs no further test. In a real run the copied record
            // still shows the mark as it was when read: unset means the Adjustment In was refused
            // just now, and the reason is shown.
            if (dryRun)
                what = u"the Adjustment In was refused and the Adjustment Out not reversed; the reversal would be "
                       u"posted."_s;
            else if (pair.record.inRefused)
                what = u"the Adjustment In had been refused and the Adjustment Out not reversed; it has now been "
                       u"reversed."_s;
            else
                what = u"the Adjustment Out had been posted without the Adjustment In; the Adjustment In was "
                       u"refused%1, so the Adjustment Out has been reversed."_s.arg(Reason(pair.reason));
            break;
        case RecoveredPair::Action::ReversalRefused:
            what = u"the Adjustment In is missing and the Adjustment Out could not be reversed%1. It is tried again "
                   u"at the next start; check the products in the accounts data."_s.arg(Reason(pair.reason));
            break;
        // recoverPair sets another action before it returns an OutOnly pair, so None stands here
        // only to complete the switch.
        case RecoveredPair::Action::Unfinished:
        case RecoveredPair::Action::None:
            what = u"it could not be finished%1; it is tried again at the next start."_s.arg(Reason(pair.reason));
            break;
        }
        break;
    }
    return PairName(pair.record) + u": "_s + what;
}

} // namespace

// Decides from the postings found, not from how far the record says the pair got. Faults while
// searching or writing the journal pass to the caller, which stops the run; faults while posting
// are caught here and treated as refusals. In a real run the caller must hold the connection and
// the posting lock.
std::optional<RecoveredPair> SplitEngine::recoverPair(const accounts::JournalRecord& record, RecoveryMode mode)
{
    const bool dryRun = mode == RecoveryMode::DryRun;
    accounts::WorkSpace& workSpace = openWorkSpace();
    RecoveredPair pair;
    pair.record = record;
    // A dry run sets the flag too, meaning "would be closed", but leaves the journal alone. If
    // Close throws, this pair is dropped and the caller reports an Unfinished one with the flag
    // unset, so the record still counts as open.
    const auto close = [&] {
        pair.closed = true;
        if (!dryRun)
            journal().Close(record.id);
    };

    // The postings are read through the accounts data's own record of them, never from the journal's hopes.
    std::optional<qint64> out;
    std::optional<qint64> in;
    std::optional<qint64> reversal;
    {
        // The inner block lets go of the search object before anything is posted.
        const std::unique_ptr<accounts::StockTran> tran = workSpace.CreateStockTran();
        out = FindPosting(*tran, record, record.parentCode, kAdjustmentOut, record.parentQty, record.outDetails, 0);
        if (out) {
            in = FindPosting(*tran, record, record.childCode, kAdjustmentIn, record.childQty, record.inDetails, *out);
            if (!in) {
                // A reversal is an Adjustment In of the parent's own quantity with the fixed
                // reversal text. It is looked for only when the child's posting is missing, so at
                // most one of in and reversal is set.
                reversal = FindPosting(*tran, record, record.parentCode, kAdjustmentIn, record.parentQty,
                                       texts::ReverseDetails(), *out);
            }
        }
    }
    if (!out) {
        pair.found = RecoveredPair::Found::NothingPosted;
        close();
        return pair;
    }
    // Either posting balances the Adjustment Out, so a second one here would add stock twice.
    if (in || reversal) {
        pair.found = in ? RecoveredPair::Found::Complete : RecoveredPair::Found::Reversed;
        close();
        return pair;
    }

    pair.found = RecoveredPair::Found::OutOnly;
    // A dry run cannot know whether the Adjustment In would be accepted, so it names the step a
    // run would try first. It returns before the engine's split number and split value are
    // touched.
    if (dryRun) {
        pair.action = record.inRefused ? RecoveredPair::Action::PostedReversal : RecoveredPair::Action::PostedIn;
        pair.closed = true;
        return pair;
    }

    // Turns both ways a posting can fail, a false return and an exception, into false with a text
    // in fault. A thrown fault of the Adjustment In therefore leads on to the reversal just as a
    // refusal does.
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
    // Once the Adjustment In is marked as refused it is not tried again; the pair goes straight to
    // the reversal.
    if (!record.inRefused) {
        // The user asked for the split: the Adjustment In is posted as the pair would have posted it, its cost
        // derived from the parent's price when the pair was recorded.
        double parentPrice = 0;
        // The recorded price comes first because the product's price may have changed since the
        // pair was opened. Only without it, and only when the cost is to be derived, is the
        // present price read; a parent that is not found leaves 0.
        if (record.parentPrice) {
            parentPrice = *record.parentPrice;
        } else if (record.deriveCost) {
            const std::unique_ptr<accounts::StockRecord> parent = workSpace.CreateStockRecord();
            parent->SetValue(u"STOCK_CODE"_s, record.parentCode);
            if (parent->Find(false))
                parentPrice = parent->Value(u"LAST_PURCHASE_PRICE"_s).toDouble();
        }
        // Normally the Adjustment Out leaves this value behind, but here it was posted by an
        // earlier operation, so the value is worked out again: 2 at 12.00 gives 24.00.
        m_splitValue = parentPrice * record.parentQty;
        QString fault;
        if (post(kAdjustmentIn, record.childCode, record.childQty, record.inDetails, record.deriveCost, fault,
                 record.inCostPrice)) {
            // If the program stops between the posting and the close, the next recovery finds both
            // postings and only closes the record.
            FaultPoint("after-ai");
            pair.action = RecoveredPair::Action::PostedIn;
            close();
            return pair;
        }
        FaultPoint("after-refused-ai");
        pair.reason = fault;
        // Marked before the reversal is posted. If the program stops in between, the next recovery
        // goes on with the reversal instead of trying the Adjustment In again.
        journal().MarkInRefused(record.id);
    }

    QString fault;
    // Code, quantity and details are the ones the search above uses for a reversal, so a stop
    // before the close is recognised as Reversed next time and not reversed twice.
    if (post(kAdjustmentIn, record.parentCode, record.parentQty, texts::ReverseDetails(), false, fault)) {
        pair.action = RecoveredPair::Action::PostedReversal;
        close();
        return pair;
    }
    // The record is left open and marked as refused, so the next recovery tries only the reversal.
    pair.action = RecoveredPair::Action::ReversalRefused;
    // The reason is empty when the Adjustment In was refused in an earlier run; then only the
    // reversal's fault is shown. Otherwise both are joined by a semicolon.
    pair.reason = pair.reason.isEmpty() ? fault : QString(pair.reason + u"; "_s + fault);
    return pair;
}

RecoveryResult SplitEngine::RecoverInterruptedPairs(RecoveryMode mode)
{
    const bool dryRun = mode == RecoveryMode::DryRun;
    RecoveryResult result;
    // A later fault replaces the text of an earlier one, so the user sees the last.
    const auto fail = [&](const QString& text) {
        result.fault = true;
        result.faultText = text;
    };

    std::vector<accounts::JournalRecord> records;
    try {
        // A company no pair was ever recorded for has no journal, and none is made just to look.
        std::unique_ptr<accounts::SplitJournal> opened =
            accounts::SplitJournal::Open(m_company.DataPath, dryRun ? accounts::SplitJournal::Mode::ReadOnly
                                                                    : accounts::SplitJournal::Mode::ExistingOnly);
        if (opened)
            records = opened->OpenRecords();
    } catch (...) {
        fail(CurrentFaultText());
    }
    // With nothing open the user sees neither a busy state nor a message. A journal that could not
    // be read goes on, so that the fault is told at the end.
    if (records.empty() && !result.fault)
        return result;

    m_reporter.SetBusy(true);
    m_reporter.showStatus(u"Finishing Interrupted Splits"_s);
    if (!result.fault) {
        try {
            // Opened first: a failure to open is told at once, and must not be told while the lock is held.
            ConnectionScope connection(*this);
            // No pair of another program is half posted while this lock is held: each holds it for its whole pair.
            addonlib::CompanyLock posting(m_company, addonlib::CompanyLock::Kind::Posting);
            // The fault text stays empty when the connection fails, which keeps the closing
            // message from telling the same failure a second time.
            if (!connection.open(dryRun)) {
                // The connection has said why.
                result.fault = true;
            } else if (!posting.lock(kPostingLockWait)) {
                fail(PostingLockedText(posting.errorText()));
            } else {
                m_reporter.setWaiting(true);
                // Read again inside the lock: another program may have finished some meanwhile.
                if (!dryRun)
                    records = journal().OpenRecords();
                for (const accounts::JournalRecord& record : records) {
                    try {
                        if (std::optional<RecoveredPair> pair = recoverPair(record, mode))
                            result.pairs.push_back(*pair);
                    } catch (...) {
                        // The pair is shown as OutOnly only because PairLine words an unfinished
                        // pair under that value; the postings may not have been read at all. The
                        // loop ends here, and the records after it get no line but still count as
                        // open.
                        RecoveredPair unfinished;
                        unfinished.record = record;
                        unfinished.found = RecoveredPair::Found::OutOnly;
                        unfinished.action = RecoveredPair::Action::Unfinished;
                        unfinished.reason = CurrentFaultText();
                        result.pairs.push_back(unfinished);
                        fail(unfinished.reason);
                        break;
                    }
                }
                connection.close();
            }
        } catch (...) {
            fail(CurrentFaultText());
        }
    }
    // Reached on success and on fault alike, after the lock's scope has ended, so no journal stays
    // open between operations.
    releaseJournal();

    for (RecoveredPair& pair : result.pairs) {
        pair.text = PairLine(pair, mode);
        // Only a failed reversal counts as refused: a refused Adjustment In whose Adjustment Out
        // was reversed leaves the stock balanced.
        if (pair.action == RecoveredPair::Action::ReversalRefused)
            result.refused = true;
    }
    result.leftOpen = static_cast<qint32>(records.size());
    // Closed pairs are taken off only in a real run, as a dry run's flag closes nothing. With 5
    // records, two closed and a fault on the third, 5 - 2 = 3 stay open.
    if (!dryRun) {
        result.leftOpen -= static_cast<qint32>(
            std::count_if(result.pairs.begin(), result.pairs.end(), [](const RecoveredPair& p) { return p.closed; }));
    }

    QStringList lines;
    for (const RecoveredPair& pair : result.pairs)
        lines << pair.text;
    // After a fault there are fewer pairs than records, so the larger count is told: 3 pairs
    // handled out of 5 records reads as 5 splits.
    const qsizetype found = std::max<qsizetype>(result.pairs.size(), static_cast<qsizetype>(records.size()));
    const QString splits =
        found == 1 ? u"1 split that had been interrupted before all of its postings were made"_s
                   : u"%1 splits that had been interrupted before all of their postings were made"_s.arg(found);
    QString text = dryRun
                       ? u"Stock Split found %1. Nothing has been posted now; a recovery would do this:"_s.arg(splits)
                       : u"Stock Split found %1:"_s.arg(splits);
    if (!lines.isEmpty())
        text += texts::NewLine() + texts::NewLine() + lines.join(texts::NewLine());
    if (result.fault && !result.faultText.isEmpty()) {
        text +=
            texts::NewLine() + texts::NewLine() +
            u"The interrupted splits could not all be finished now: %1 They are tried again at the next start."_s.arg(
                result.faultText);
    }
    m_reporter.setWaiting(false);
    const bool trouble = result.refused || result.fault;
    // Nothing is told when another program finished the pairs before the lock was taken, or when
    // the connection has already reported its failure.
    if (!lines.isEmpty() || !result.faultText.isEmpty()) {
        m_reporter.tell(trouble ? texts::ErrorTitle() : u"Stock Split"_s, text,
                        trouble ? addonlib::MessageIcon::Critical : addonlib::MessageIcon::Information);
    }
    m_reporter.showStatus(QString());
    m_reporter.SetBusy(false);
    return result;
}

} // namespace split
