// Auto Split: one pass over the product table that tops up every short child from its parent, and the dry run that
// says beforehand what that pass would post. Both walk the rows with the same arithmetic; they differ only in where
// the stock levels come from and in what happens to a row that qualifies.

#include "split/auto_split_batch.h"
#include "split/auto_split_chains.h"
#include "split/auto_split_rows.h"
#include "split/connection_scope.h"
#include "split/fault_text.h"
#include "split/operation_frame.h"
#include "split/package_hold.h"
#include "split/pair_guard.h"
#include "split/split_engine.h"
#include "split/split_numbers.h"
#include "split/split_texts.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_lock.h"
#include "addonlib/number_text.h"
#include "addonlib/progress_steps.h"
#include "addonlib/reporter.h"
#include "addonlib/text_services.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace split {

using namespace autosplit;

namespace {

// A second run waits this long for the first to end before it says who is running.
constexpr std::chrono::milliseconds kRunLockWait{3000};
// Between two pairs a run that sees another program waiting to post steps aside this long, well over the waiter's
// longest pause between two looks at the lock.
constexpr std::chrono::milliseconds kMakeRoom{5};

// The rows after the vector's row 0 as a product table, so that both kinds of table are scanned the same way.
catalogue::ProductRowTable TableOf(const std::vector<catalogue::ProductRow>& rows)
{
    catalogue::ProductRowTable table(rows.empty() ? 0 : static_cast<qint32>(rows.size() - 1));
    for (std::size_t r = 1; r < rows.size(); ++r)
        table.append(rows[r]);
    return table;
}

void NotePassedOver(std::vector<QString>& passedOver, const catalogue::ProductRowTable& rows, qint32 row)
{
    const std::optional<catalogue::RowCodes> codes = rows.codesText(row);
    if (!codes)
        return;
    const auto same = [&](const QString& known) { return addonlib::IsSameStockCode(known, codes->parent); };
    if (std::none_of(passedOver.begin(), passedOver.end(), same))
        passedOver.push_back(codes->parent);
}

} // namespace

AutoSplitResult SplitEngine::AutoSplitRun(const std::vector<catalogue::ProductRow>& table, qint32 productCount,
                                          const LogRowSink& onLogRow)
{
    const catalogue::ProductRowTable rows = TableOf(table);
    return autoSplit(rows, rows.filledRows(), productCount, AutoMode::Run, onLogRow);
}

AutoSplitResult SplitEngine::AutoSplitDryRun(const std::vector<catalogue::ProductRow>& table, qint32 productCount)
{
    const catalogue::ProductRowTable rows = TableOf(table);
    return autoSplit(rows, rows.filledRows(), productCount, AutoMode::DryRun, {});
}

AutoSplitResult SplitEngine::AutoSplitRun(const catalogue::ProductCatalogue& products, const LogRowSink& onLogRow)
{
    return autoSplit(products.ProductTable(), products.ProductCount(), products.ProductCount(), AutoMode::Run,
                     onLogRow);
}

AutoSplitResult SplitEngine::AutoSplitDryRun(const catalogue::ProductCatalogue& products)
{
    return autoSplit(products.ProductTable(), products.ProductCount(), products.ProductCount(), AutoMode::DryRun, {});
}

AutoSplitResult SplitEngine::autoSplit(const catalogue::ProductRowTable& rows, qint64 rowsHeld, qint32 productCount,
                                       AutoMode mode, const LogRowSink& onLogRow)
{
    const bool dryRun = mode == AutoMode::DryRun;
    AutoSplitResult result;
    OperationFrame frame(*this, QCoreApplication::translate("split", "Scanning Products"));

    // Rows 1 to productCount; a count beyond the rows held is never read past the table's end.
    const qint32 lastRow =
        static_cast<qint32>(std::clamp<qint64>(std::min<qint64>(productCount, rowsHeld), 0, kLargestQuantity));
    if (lastRow > 0 &&
        !frame.run(texts::AutoSplitStopped(), [&] { autoSplitRows(rows, lastRow, dryRun, onLogRow, frame, result); }))
        result.outcome = SplitOutcome::Error;

    // Gathered in posting order, handed back newest first as the log shows them.
    std::reverse(result.log.begin(), result.log.end());
    result.faulted = frame.faulted();
    result.messages = frame.takeMessages();
    frame.finish(AutoSplitStatusText(result.count, result.passedOver, dryRun), OperationFrame::Then::NextProduct);
    return result;
}

// One pass of Auto Split (or of its dry run) over rows 1 to lastRow, on the open connection of the operation and,
// for a run, inside the company's run lock.
class SplitEngine::AutoRun
{
public:
    AutoRun(SplitEngine& engine, const catalogue::ProductRowTable& rows, qint32 lastRow, bool dryRun,
            const LogRowSink& onLogRow, PackageHold& packageHold, AutoSplitResult& result);
    AutoRun(const AutoRun&) = delete;
    AutoRun& operator=(const AutoRun&) = delete;

    // Every row in turn, until the last, a row that stops the run, or a request to stop.
    void scan();
    // What the chains met is told, the posting lock let go and the numbers not used given back.
    void finish();

private:
    enum class Step { Posted, Passed, Stop };

    // False when the row stops the run.
    bool scanRow(qint32 row);
    // The steps of a chain from the top down, then the row's own split; false when one stops the run.
    bool splitChain(qint32 row, const RowDecision& decision, const std::vector<ChainStep>& chain);
    // Decides a split and posts it (a dry run: plans it). The run decides again inside the posting lock on levels
    // read just before the postings, as the scan's may be older than another program's. known: the row's decision on
    // the levels read a moment ago, when nothing was posted since; a row it would not split is passed over without
    // the lock.
    Step splitRow(qint32 row, const Aim& aim, qint32 chainLevel, const RowDecision* known);
    Step postSplit(qint32 row, PlanRow split);
    // The pair of a split the scan decided, as the run posts it.
    PairToPost pairFor(qint32 row, const PlanRow& split) const;
    // On a package that checks pairs: the row's split waits in the batch, which goes when it is full; false when
    // sending it stops the run.
    bool queueSplit(qint32 row, const PlanRow& split);
    bool sendBatch();
    Step stop(SplitOutcome outcome, const QString& text);
    // The record goes with its read snapshot, which later look-ups on this connection would go on reading.
    void freshRecord();

    SplitEngine& m_engine;
    const catalogue::ProductRowTable& m_rows;
    const qint32 m_lastRow;
    const bool m_dryRun;
    const LogRowSink& m_onLogRow;
    PackageHold& m_packageHold;
    AutoSplitResult& m_result;

    accounts::WorkSpace& m_workSpace;
    std::unique_ptr<accounts::StockRecord> m_record;
    std::unique_ptr<LiveLevels> m_liveLevels;
    std::optional<SimulatedLevels> m_simulatedLevels;
    const bool m_useFreeStock;
    const bool m_useReorderLevel;
    // A failure stops the run, so its message waits for the end of the pass, when the lock is let go.
    const HeldMessages m_held;
    addonlib::CompanyLock m_posting;
    SplitNumbers m_numbers;
    addonlib::ProgressSteps m_progress;
    // After a posting, which takes far longer than showing it, the next row is shown whatever its step.
    bool m_posted = false;
    ReadingTogether m_reading;

    const bool m_throughChains;
    const Aim m_rowAim;
    FeederIndex m_feeders;
    ChainNotes m_notes;
    // A package that checks each pair itself, with the parent locked, is sent the scan's decisions in batches:
    // what it checks need not be read again per row.
    const bool m_packageChecks;
    std::optional<PairBatch> m_batch;
    // How often the package found each row's child changed since the run read it.
    std::unordered_map<qint32, int> m_decidedAgain;
    static constexpr int kDecidedAgainAtMost = 3;
};

void SplitEngine::autoSplitRows(const catalogue::ProductRowTable& rows, qint32 lastRow, bool dryRun,
                                const LogRowSink& onLogRow, OperationFrame& frame, AutoSplitResult& result)
{
    m_reporter.setProgressMaximum(lastRow);
    m_reporter.refreshDisplay();
    // One run at a time per company, whichever program starts it: two runs reading the same levels would top the
    // same children up twice.
    std::optional<addonlib::CompanyLock> run;
    if (!dryRun) {
        run.emplace(m_company, addonlib::CompanyLock::Kind::AutoSplit);
        if (!run->lock(kRunLockWait)) {
            if (run->heldElsewhere()) {
                frame.fail(
                    SplitOutcome::AlreadyRunning,
                    texts::WithReason(texts::AutoSplitStopped(),
                                      QCoreApplication::translate(
                                          "split", "Auto Split is already running on this company: %1. Nothing was "
                                                   "posted; run Auto Split again when that run has finished.")
                                          .arg(run->errorText())));
                result.outcome = SplitOutcome::AlreadyRunning;
            } else {
                // The company's folder cannot be written: that is the company data's fault, not a run's.
                frame.noteFault();
                frame.fail(SplitOutcome::Error, texts::WithReason(texts::AutoSplitStopped(), run->errorText()));
                result.outcome = SplitOutcome::Error;
            }
            return;
        }
    }
    ConnectionScope connection(*this);
    PackageHold packageHold(m_company);
    // The dry run's connection is read-only, so nothing it does can post.
    if (!connection.open(dryRun)) {
        result.outcome = SplitOutcome::ConnectFailed;
        return;
    }
    if (!dryRun && !packageHold.take(*m_connection)) {
        frame.fail(SplitOutcome::AlreadyRunning, texts::WithReason(texts::AutoSplitStopped(), packageHold.refusal()));
        result.outcome = SplitOutcome::AlreadyRunning;
        return;
    }
    m_reporter.setWaiting(true);
    {
        AutoRun pass(*this, rows, lastRow, dryRun, onLogRow, packageHold, result);
        pass.scan();
        pass.finish();
    }
    if (!dryRun)
        moveCheckpointOn();
    packageHold.release();
}

SplitEngine::AutoRun::AutoRun(SplitEngine& engine, const catalogue::ProductRowTable& rows, qint32 lastRow, bool dryRun,
                              const LogRowSink& onLogRow, PackageHold& packageHold, AutoSplitResult& result)
    : m_engine(engine)
    , m_rows(rows)
    , m_lastRow(lastRow)
    , m_dryRun(dryRun)
    , m_onLogRow(onLogRow)
    , m_packageHold(packageHold)
    , m_result(result)
    , m_workSpace(engine.openWorkSpace())
    , m_record(m_workSpace.CreateStockRecord())
    , m_liveLevels(std::make_unique<LiveLevels>(*m_record))
    , m_useFreeStock(addonlib::IsSet(engine.m_company.OptionValues[addonlib::Option::UseFreeStock]))
    , m_useReorderLevel(addonlib::IsSet(engine.m_company.OptionValues[addonlib::Option::UseReorderLevel]))
    , m_held(engine)
    , m_posting(engine.m_company, addonlib::CompanyLock::Kind::Posting)
    , m_numbers(engine.m_company)
    , m_progress(engine.m_reporter, lastRow)
    , m_reading(*engine.m_connection)
    , m_throughChains(addonlib::IsSet(engine.m_company.OptionValues[addonlib::Option::SplitThroughChains]))
    , m_rowAim{m_useFreeStock, m_useReorderLevel, std::nullopt}
    , m_feeders(rows, lastRow)
    , m_packageChecks(!dryRun && engine.m_connection->SdoChecksPairs())
{
    m_numbers.TakeFrom(engine.m_connection);
    if (m_packageChecks) {
        m_batch.emplace(engine);
        // Every look-up of the run then answers from one reading of the products, and the products posted to are
        // read again when next asked for.
        m_reading.resume();
    }
    if (dryRun) {
        m_simulatedLevels.emplace(*m_record);
        m_reading.resume();
    }
}

void SplitEngine::AutoRun::scan()
{
    for (qint32 row = 1; row <= m_lastRow; ++row) {
        if (m_posted)
            m_progress.show(row);
        else
            m_progress.set(row);
        // Between two pairs, never inside one: whoever asked to stop gets every pair whole. The pairs of a batch
        // not yet sent are not posted.
        if (m_engine.m_reporter.stopRequested()) {
            m_result.stopped = true;
            if (m_batch)
                m_batch->drop();
            return;
        }
        m_posted = false;
        // A row that reads figures a pair waiting to be sent will change reads them once it is posted.
        if (m_batch && !m_batch->empty()) {
            const std::optional<catalogue::RowCodeViews> codes = m_rows.codes(row);
            if (codes && m_batch->touches(codes->parent, codes->child) && !sendBatch())
                return;
        }
        if (!scanRow(row))
            return;
    }
    // Rows decided again after a batch may fill the next one.
    while (m_batch && !m_batch->empty() && sendBatch()) {
    }
}

void SplitEngine::AutoRun::finish()
{
    if (!m_notes.text.isEmpty()) {
        m_engine.tell(AutoSplitConfirmationTitle(), m_notes.text.join(texts::NewLine() + texts::NewLine()),
                      addonlib::MessageIcon::Information);
    }
    m_posting.unlock();
    m_numbers.GiveBack();
    // The record belongs to the connection; it goes before the connection does.
    m_liveLevels.reset();
    m_record.reset();
}

bool SplitEngine::AutoRun::scanRow(qint32 row)
{
    // A chain posted on its own read its figures afresh; the batched rows after it read together again.
    if (m_batch)
        m_reading.resume();
    FirstLook look;
    if (!m_dryRun) {
        look = LookFirst(m_rows, row, m_liveLevels->fields(), m_useFreeStock, m_useReorderLevel);
        // Taken from the first row a look passes over, so a run in which every row posts never takes and lets go a
        // transaction around a single look-up.
        if (look.skips) {
            m_reading.resume();
            return true;
        }
    }
    std::optional<LevelsAfterFirstLook> afterLook;
    if (!m_dryRun)
        afterLook.emplace(*m_liveLevels, look);
    LevelSource& scanned =
        m_dryRun ? static_cast<LevelSource&>(*m_simulatedLevels) : static_cast<LevelSource&>(*afterLook);
    // A chain is read right after its row, on the same figures: each record is looked up once.
    std::optional<RememberedLevels> remembered;
    if (m_throughChains)
        remembered.emplace(scanned);
    LevelSource& levels = remembered ? static_cast<LevelSource&>(*remembered) : scanned;
    const std::optional<catalogue::RowCodes> rowCodes = m_rows.codesText(row);
    if (!rowCodes)
        return true;
    const RowDecision decision =
        DecideCodes(m_rows.text(row, catalogue::Column::Factor), m_rows.factor(row), *rowCodes, levels, m_rowAim);
    if (decision.verdict == RowDecision::Verdict::Overflow)
        return stop(SplitOutcome::Overflow, decision.problem) != Step::Stop;

    // A parent with too little stock for the whole top-up is first topped up from its own parent, and that one from
    // its own, as far up as needed: the chain is read here, bottom up, and its steps are posted from the top down,
    // each decided afresh as any row.
    std::vector<ChainStep> chain;
    if (m_throughChains && decision.childShort && decision.parentFound &&
        decision.parentStock < decision.parentNeeded) {
        // A chain reads the figures of its parents, which a pair waiting may change: the batch goes first, and the
        // row is read again.
        if (m_batch && !m_batch->empty())
            return sendBatch() && scanRow(row);
        if (const std::optional<QString> problem =
                WalkChain(*rowCodes, decision, m_rows, m_feeders, levels, m_rowAim, m_notes, chain))
            return stop(SplitOutcome::Overflow, *problem) != Step::Stop;
    }
    if (!chain.empty())
        return splitChain(row, decision, chain);
    if (decision.verdict == RowDecision::Verdict::NoWholeQuantity) {
        NotePassedOver(m_result.passedOver, m_rows, row);
        return true;
    }
    if (decision.verdict != RowDecision::Verdict::Split)
        return true;
    if (m_batch)
        return queueSplit(row, decision.split);
    return splitRow(row, m_rowAim, 0, &decision) != Step::Stop;
}

bool SplitEngine::AutoRun::splitChain(qint32 row, const RowDecision& decision, const std::vector<ChainStep>& chain)
{
    // Each step feeds the next one posted of its chain, the row's own split last.
    std::vector<std::size_t> postedSteps;
    const auto linkSteps = [&] {
        for (std::size_t i = 0; i + 1 < postedSteps.size(); ++i)
            m_result.plan[postedSteps[i]].via = static_cast<qint32>(postedSteps[i + 1] + 1);
    };
    // Until a step posts, the levels the chain was read on still hold.
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        const Aim stepAim{m_useFreeStock, m_useReorderLevel, step->target};
        const RowDecision* known = postedSteps.empty() ? &step->decision : nullptr;
        // A step that would not split is passed over without making its row.
        if (known && known->verdict == RowDecision::Verdict::Skip)
            continue;
        const Step done = splitRow(step->row, stepAim, step->level, known);
        if (done == Step::Stop) {
            linkSteps();
            return false;
        }
        if (done == Step::Posted)
            postedSteps.push_back(m_result.plan.size() - 1);
    }
    const Step done = splitRow(row, m_rowAim, 0, postedSteps.empty() ? &decision : nullptr);
    if (done == Step::Posted)
        postedSteps.push_back(m_result.plan.size() - 1);
    linkSteps();
    return done != Step::Stop;
}

SplitEngine::AutoRun::Step SplitEngine::AutoRun::splitRow(qint32 row, const Aim& aim, qint32 chainLevel,
                                                          const RowDecision* known)
{
    if (known && known->verdict == RowDecision::Verdict::Skip)
        return Step::Passed;
    RowDecision decision;
    if (known)
        decision = *known;
    else if (m_dryRun)
        decision = DecideRow(m_rows, row, *m_simulatedLevels, aim);
    else
        decision = DecideRow(m_rows, row, *m_liveLevels, aim);
    if (decision.verdict == RowDecision::Verdict::Split && !m_dryRun) {
        freshRecord();
        if (!m_posting.lock(kPostingLockWait))
            return stop(SplitOutcome::Locked,
                        texts::WithReason(texts::AutoSplitStopped(), PostingLockedText(m_posting)));
        decision = DecideRow(m_rows, row, *m_liveLevels, aim);
    }
    if (decision.verdict == RowDecision::Verdict::NoWholeQuantity)
        NotePassedOver(m_result.passedOver, m_rows, row);
    if (decision.verdict == RowDecision::Verdict::Skip || decision.verdict == RowDecision::Verdict::NoWholeQuantity) {
        m_posting.unlock();
        return Step::Passed;
    }
    if (decision.verdict == RowDecision::Verdict::Overflow)
        return stop(SplitOutcome::Overflow, decision.problem);

    PlanRow split = decision.split;
    split.chainLevel = chainLevel;
    if (!m_dryRun)
        return postSplit(row, split);
    ++m_result.count;
    m_simulatedLevels->Apply(split);
    m_result.plan.push_back(split);
    return Step::Posted;
}

SplitEngine::AutoRun::Step SplitEngine::AutoRun::postSplit(qint32 row, PlanRow split)
{
    PairToPost pair = pairFor(row, split);
    if (!m_packageChecks) {
        const QString factorText = m_rows.text(row, catalogue::Column::Factor);
        const ParentNow parentNow = m_engine.checkParentNow(
            split.parent, split.child, [&](const catalogue::SplitInfo& now) { return now.factorText == factorText; });
        if (parentNow.problem)
            return stop(SplitOutcome::StaleProduct, texts::WithReason(texts::AutoSplitStopped(), *parentNow.problem));
        pair.parentPrice = parentNow.lastPurchasePrice;
        pair.splitTextField = parentNow.splitTextField;
        pair.splitText = parentNow.splitText;
    }
    if (!pair.referenceByPackage) {
        const std::optional<qint32> number = m_numbers.Next();
        if (!number)
            return stop(SplitOutcome::NumberNotStored,
                        texts::WithReason(texts::AutoSplitStopped(), m_numbers.problem()));
        m_engine.m_splitNumber = *number;
    }
    const QString childQtyText = addonlib::NumberText(split.childQty);
    const QString parentQtyText = addonlib::NumberText(split.parentQty);
    const SplitOutcome outcome = m_engine.PostSplitPair(pair);
    m_posting.unlock();
    m_posted = true;
    m_packageHold.renewIfDue();
    if (outcome != SplitOutcome::Done) {
        m_result.outcome = outcome;
        return Step::Stop;
    }
    // The count is of the pairs posted whole: a pair refused or cut short split nothing.
    ++m_result.count;
    // Codes rather than display texts: the run has no product box to copy from.
    const LogRow logRow{parentQtyText, split.parent, childQtyText, split.child};
    m_result.log.push_back(logRow);
    m_result.plan.push_back(split);
    if (m_onLogRow)
        m_onLogRow(logRow);
    if (m_posting.othersWaiting())
        std::this_thread::sleep_for(kMakeRoom);
    return Step::Posted;
}

PairToPost SplitEngine::AutoRun::pairFor(qint32 row, const PlanRow& split) const
{
    const QString childQtyText = addonlib::NumberText(split.childQty);
    const QString parentQtyText = addonlib::NumberText(split.parentQty);
    PairToPost pair;
    pair.parentCode = split.parent;
    pair.parentQty = split.parentQty;
    pair.outDetails = texts::SplitToCreate() + childQtyText + u' ' + split.child;
    pair.childCode = split.child;
    pair.childQty = split.childQty;
    pair.inDetails = texts::CreatedBySplitting() + parentQtyText + u' ' + split.parent;
    if (m_packageChecks) {
        // The package checks that the parent's text still gives the factor and child the product list read, and
        // takes the reference itself where it keeps the numbers.
        pair.splitTextField = m_engine.splitInfoField();
        pair.splitFactorText = m_rows.text(row, catalogue::Column::Factor);
        pair.referenceByPackage = m_engine.m_connection->SdoTakesSplitNumbers();
    }
    return pair;
}

bool SplitEngine::AutoRun::queueSplit(qint32 row, const PlanRow& split)
{
    PairToPost pair = pairFor(row, split);
    // The child's figures as the decision read them (the reading holds them): the package refuses the pair where
    // they have changed since, and the row is decided again.
    if (const std::optional<StockLevels> child = m_liveLevels->Read(split.child))
        pair.childFigures = accounts::PairChecks::Figures{child->inStock, child->allocated, child->reorderLevel};
    m_batch->add(row, pair, split);
    return !m_batch->full() || sendBatch();
}

bool SplitEngine::AutoRun::sendBatch()
{
    if (m_batch->empty())
        return true;
    if (!m_posting.lock(kPostingLockWait)) {
        m_batch->drop();
        return stop(SplitOutcome::Locked, texts::WithReason(texts::AutoSplitStopped(), PostingLockedText(m_posting))) !=
               Step::Stop;
    }
    std::vector<PairBatch::DecideAgain> decideAgain;
    const SplitOutcome outcome = m_batch->send(
        [this](const PlanRow& split) {
            // The count is of the pairs posted whole: a pair refused or cut short split nothing.
            ++m_result.count;
            const LogRow logRow{addonlib::NumberText(split.parentQty), split.parent,
                                addonlib::NumberText(split.childQty), split.child};
            m_result.log.push_back(logRow);
            m_result.plan.push_back(split);
            if (m_onLogRow)
                m_onLogRow(logRow);
        },
        decideAgain);
    m_posting.unlock();
    m_posted = true;
    m_packageHold.renewIfDue();
    if (outcome != SplitOutcome::Done) {
        m_result.outcome = outcome;
        return false;
    }
    if (m_posting.othersWaiting())
        std::this_thread::sleep_for(kMakeRoom);
    for (const auto& [row, changed] : decideAgain) {
        // Decided again on figures read afresh. A child that another program keeps changing while the run works it
        // out stops the run rather than send it round for ever.
        if (changed && ++m_decidedAgain[row] > kDecidedAgainAtMost) {
            const std::optional<catalogue::RowCodes> codes = m_rows.codesText(row);
            return stop(SplitOutcome::StaleProduct,
                        texts::WithReason(texts::AutoSplitStopped(),
                                          QCoreApplication::translate(
                                              "split", "The stock of %1 changed again while Auto Split worked out its "
                                                       "split, so nothing of it was posted. Run Auto Split again.")
                                              .arg(codes ? codes->child : QString()))) != Step::Stop;
        }
        if (!scanRow(row))
            return false;
    }
    return true;
}

SplitEngine::AutoRun::Step SplitEngine::AutoRun::stop(SplitOutcome outcome, const QString& text)
{
    // The pairs of the rows before come first, as they would have been posted before this row was read; a batch that
    // stops the run itself says why.
    if (m_batch && !m_batch->empty() && !sendBatch())
        return Step::Stop;
    m_result.outcome = outcome;
    m_engine.reportFailure(text);
    return Step::Stop;
}

void SplitEngine::AutoRun::freshRecord()
{
    m_reading.pause();
    m_liveLevels.reset();
    m_record = m_workSpace.CreateStockRecord();
    m_liveLevels = std::make_unique<LiveLevels>(*m_record);
}

} // namespace split
