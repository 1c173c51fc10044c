// Auto Split: one pass over the product table that tops up every short child from its parent, and the dry run that
// says beforehand what that pass would post. Both walk the rows with the same arithmetic; they differ only in where
// the stock levels come from and in what happens to a row that qualifies.

#include "split/auto_split_chains.h"
#include "split/auto_split_rows.h"
#include "split/connection_scope.h"
#include "split/fault_text.h"
#include "split/operation_frame.h"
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
    OperationFrame frame(*this, u"Scanning Products"_s);
    m_reporter.setProgressValue(0);

    // Rows 1 to productCount; a count beyond the rows held is never read past the table's end.
    const qint32 lastRow =
        static_cast<qint32>(std::clamp<qint64>(std::min<qint64>(productCount, rowsHeld), 0, kLargestQuantity));
    if (lastRow > 0) {
        try {
            m_reporter.setProgressMaximum(lastRow);
            m_reporter.refreshDisplay();
            // One run at a time per company, whichever program starts it: two runs reading the same levels would
            // top the same children up twice.
            std::optional<addonlib::CompanyLock> run;
            if (!dryRun) {
                run.emplace(m_company, addonlib::CompanyLock::Kind::AutoSplit);
                if (!run->lock(kRunLockWait)) {
                    result.outcome = SplitOutcome::AlreadyRunning;
                    if (run->heldElsewhere()) {
                        reportFailure(texts::WithReason(
                            texts::AutoSplitStopped(),
                            u"Auto Split is already running on this company: %1. Nothing was posted; run Auto Split "
                            u"again when that run has finished."_s.arg(run->errorText())));
                    } else {
                        // The company's folder cannot be written: that is the company data's fault, not a run's.
                        result.outcome = SplitOutcome::Error;
                        frame.noteFault();
                        reportFailure(texts::WithReason(texts::AutoSplitStopped(), run->errorText()));
                    }
                    run.reset();
                }
            }
            ConnectionScope connection(*this);
            // The dry run's connection is read-only, so nothing it does can post.
            if (result.outcome == SplitOutcome::AlreadyRunning || result.outcome == SplitOutcome::Error) {
                // Told above.
            } else if (!connection.open(dryRun)) {
                result.outcome = SplitOutcome::ConnectFailed;
            } else {
                m_reporter.setWaiting(true);
                accounts::WorkSpace& workSpace = openWorkSpace();
                std::unique_ptr<accounts::StockRecord> record = workSpace.CreateStockRecord();
                auto liveLevels = std::make_unique<LiveLevels>(*record);
                std::optional<SimulatedLevels> simulatedLevels;
                if (dryRun)
                    simulatedLevels.emplace(*record);
                const bool useFreeStock = addonlib::IsSet(m_company.OptionValues[addonlib::Option::UseFreeStock]);
                const bool useReorderLevel = addonlib::IsSet(m_company.OptionValues[addonlib::Option::UseReorderLevel]);
                // A failure stops the run, so its message waits for the end of the loop, when the lock is let go.
                const HeldMessages held(*this);
                addonlib::CompanyLock posting(m_company, addonlib::CompanyLock::Kind::Posting);
                SplitNumbers numbers(m_company);
                addonlib::ProgressSteps progress(m_reporter, lastRow);
                // After a posting, which takes far longer than showing it, the next row is shown whatever its step.
                bool posted = false;
                ReadingTogether reading(*m_connection);
                if (dryRun)
                    reading.resume();

                const bool throughChains =
                    addonlib::IsSet(m_company.OptionValues[addonlib::Option::SplitThroughChains]);
                const Aim rowAim{useFreeStock, useReorderLevel, std::nullopt};
                FeederIndex feeders(rows, lastRow);
                ChainNotes notes;
                bool stopped = false;

                // Decides a split and posts it (a dry run: plans it). The run decides again inside the posting lock on
                // levels read just before the postings, as the scan's may be older than another program's.
                enum class Step { Posted, Passed, Stop };
                // known: the row's decision on the levels read a moment ago, when nothing was posted since; a row
                // it would not split is passed over without the lock.
                const auto splitRow = [&](qint32 productRow, const Aim& aim, qint32 chainLevel,
                                          const RowDecision* known) -> Step {
                    if (known && known->verdict == RowDecision::Verdict::Skip)
                        return Step::Passed;
                    RowDecision decision;
                    if (known)
                        decision = *known;
                    else if (dryRun)
                        decision = DecideRow(rows, productRow, *simulatedLevels, aim);
                    else
                        decision = DecideRow(rows, productRow, *liveLevels, aim);
                    if (decision.verdict == RowDecision::Verdict::Split && !dryRun) {
                        // The record goes with its read snapshot, which later look-ups on this connection would go
                        // on reading.
                        reading.pause();
                        liveLevels.reset();
                        record = workSpace.CreateStockRecord();
                        liveLevels = std::make_unique<LiveLevels>(*record);
                        if (!posting.lock(kPostingLockWait)) {
                            result.outcome = SplitOutcome::Locked;
                            reportFailure(texts::WithReason(texts::AutoSplitStopped(), PostingLockedText(posting)));
                            return Step::Stop;
                        }
                        decision = DecideRow(rows, productRow, *liveLevels, aim);
                    }
                    if (decision.verdict == RowDecision::Verdict::NoWholeQuantity)
                        NotePassedOver(result.passedOver, rows, productRow);
                    if (decision.verdict == RowDecision::Verdict::Skip ||
                        decision.verdict == RowDecision::Verdict::NoWholeQuantity) {
                        posting.unlock();
                        return Step::Passed;
                    }
                    if (decision.verdict == RowDecision::Verdict::Overflow) {
                        result.outcome = SplitOutcome::Overflow;
                        reportFailure(decision.problem);
                        return Step::Stop;
                    }

                    PlanRow split = decision.split;
                    split.chainLevel = chainLevel;
                    if (dryRun) {
                        ++result.count;
                        simulatedLevels->Apply(split);
                        result.plan.push_back(split);
                        return Step::Posted;
                    }

                    const QString factorText = rows.text(productRow, catalogue::Column::Factor);
                    const ParentNow parentNow =
                        checkParentNow(split.parent, split.child,
                                       [&](const catalogue::SplitInfo& now) { return now.factorText == factorText; });
                    if (parentNow.problem) {
                        result.outcome = SplitOutcome::StaleProduct;
                        reportFailure(texts::WithReason(texts::AutoSplitStopped(), *parentNow.problem));
                        return Step::Stop;
                    }
                    const std::optional<qint32> number = numbers.Next();
                    if (!number) {
                        result.outcome = SplitOutcome::NumberNotStored;
                        reportFailure(texts::WithReason(texts::AutoSplitStopped(), numbers.problem()));
                        return Step::Stop;
                    }
                    m_splitNumber = *number;
                    const QString childQtyText = addonlib::NumberText(split.childQty);
                    const QString parentQtyText = addonlib::NumberText(split.parentQty);
                    PairToPost pair;
                    pair.parentCode = split.parent;
                    pair.parentQty = split.parentQty;
                    pair.outDetails = texts::SplitToCreate() + childQtyText + u' ' + split.child;
                    pair.childCode = split.child;
                    pair.childQty = split.childQty;
                    pair.inDetails = texts::CreatedBySplitting() + parentQtyText + u' ' + split.parent;
                    pair.parentPrice = parentNow.lastPurchasePrice;
                    const SplitOutcome outcome = PostSplitPair(pair);
                    posting.unlock();
                    posted = true;
                    if (outcome != SplitOutcome::Done) {
                        result.outcome = outcome;
                        return Step::Stop;
                    }
                    // The count is of the pairs posted whole: a pair refused or cut short split nothing.
                    ++result.count;
                    // Codes rather than display texts: the run has no product box to copy from.
                    const LogRow logRow{parentQtyText, split.parent, childQtyText, split.child};
                    result.log.push_back(logRow);
                    result.plan.push_back(split);
                    if (onLogRow)
                        onLogRow(logRow);
                    if (posting.othersWaiting())
                        std::this_thread::sleep_for(kMakeRoom);
                    return Step::Posted;
                };

                for (qint32 row = 1; row <= lastRow && !stopped; ++row) {
                    if (posted)
                        progress.show(row);
                    else
                        progress.set(row);
                    // Between two pairs, never inside one: whoever asked to stop gets every pair whole.
                    if (m_reporter.stopRequested()) {
                        result.stopped = true;
                        break;
                    }
                    posted = false;
                    FirstLook look;
                    if (!dryRun) {
                        look = LookFirst(rows, row, liveLevels->fields(), useFreeStock, useReorderLevel);
                        // Taken from the first row a look passes over, so a run in which every row posts never
                        // takes and lets go a transaction around a single look-up.
                        if (look.skips) {
                            reading.resume();
                            continue;
                        }
                    }
                    std::optional<LevelsAfterFirstLook> afterLook;
                    if (!dryRun)
                        afterLook.emplace(*liveLevels, look);
                    LevelSource& scanned =
                        dryRun ? static_cast<LevelSource&>(*simulatedLevels) : static_cast<LevelSource&>(*afterLook);
                    // A chain is read right after its row, on the same figures: each record is looked up once.
                    std::optional<RememberedLevels> remembered;
                    if (throughChains)
                        remembered.emplace(scanned);
                    LevelSource& levels = remembered ? static_cast<LevelSource&>(*remembered) : scanned;
                    const std::optional<catalogue::RowCodes> rowCodes = rows.codesText(row);
                    if (!rowCodes)
                        continue;
                    const RowDecision decision = DecideCodes(rows.text(row, catalogue::Column::Factor),
                                                             rows.factor(row), *rowCodes, levels, rowAim);
                    if (decision.verdict == RowDecision::Verdict::Overflow) {
                        result.outcome = SplitOutcome::Overflow;
                        reportFailure(decision.problem);
                        break;
                    }

                    // A parent with too little stock for the whole top-up is first topped up from its own parent,
                    // and that one from its own, as far up as needed: the chain is read here, bottom up, and its
                    // steps are posted from the top down, each decided afresh as any row.
                    std::vector<ChainStep> chain;
                    if (throughChains && decision.childShort && decision.parentFound &&
                        decision.parentStock < decision.parentNeeded) {
                        const std::optional<QString> problem =
                            WalkChain(*rowCodes, decision, rows, feeders, levels, rowAim, notes, chain);
                        if (problem) {
                            result.outcome = SplitOutcome::Overflow;
                            reportFailure(*problem);
                            break;
                        }
                    }
                    if (chain.empty()) {
                        if (decision.verdict == RowDecision::Verdict::NoWholeQuantity) {
                            NotePassedOver(result.passedOver, rows, row);
                            continue;
                        }
                        if (decision.verdict != RowDecision::Verdict::Split)
                            continue;
                        stopped = splitRow(row, rowAim, 0, &decision) == Step::Stop;
                        continue;
                    }

                    // Until a step posts, the levels the chain was read on still hold.
                    std::vector<std::size_t> postedSteps;
                    for (auto step = chain.rbegin(); step != chain.rend() && !stopped; ++step) {
                        const Aim stepAim{useFreeStock, useReorderLevel, step->target};
                        const RowDecision* known = postedSteps.empty() ? &step->decision : nullptr;
                        // A step that would not split is passed over without making its row.
                        if (known && known->verdict == RowDecision::Verdict::Skip)
                            continue;
                        const Step done = splitRow(step->row, stepAim, step->level, known);
                        if (done == Step::Stop)
                            stopped = true;
                        else if (done == Step::Posted)
                            postedSteps.push_back(result.plan.size() - 1);
                    }
                    if (!stopped) {
                        const Step done = splitRow(row, rowAim, 0, postedSteps.empty() ? &decision : nullptr);
                        if (done == Step::Stop)
                            stopped = true;
                        else if (done == Step::Posted)
                            postedSteps.push_back(result.plan.size() - 1);
                    }
                    // Each step feeds the next one posted of its chain, the row's own split last.
                    for (std::size_t i = 0; i + 1 < postedSteps.size(); ++i)
                        result.plan[postedSteps[i]].via = static_cast<qint32>(postedSteps[i + 1] + 1);
                }
                if (!notes.text.isEmpty())
                    tell(AutoSplitConfirmationTitle(), notes.text.join(texts::NewLine() + texts::NewLine()),
                         addonlib::MessageIcon::Information);
                posting.unlock();
                numbers.GiveBack();
                // The record belongs to the connection; it goes before the connection does.
                liveLevels.reset();
                record.reset();
            }
            connection.close();
        } catch (...) {
            result.outcome = SplitOutcome::Error;
            frame.noteFault();
            reportFailure(texts::WithReason(texts::AutoSplitStopped(), CurrentFaultText()));
        }
    }

    // Gathered in posting order, handed back newest first as the log shows them.
    std::reverse(result.log.begin(), result.log.end());
    result.faulted = frame.faulted();
    result.messages = frame.takeMessages();
    frame.finish(AutoSplitStatusText(result.count, result.passedOver, dryRun), OperationFrame::Then::NextProduct);
    return result;
}

} // namespace split
