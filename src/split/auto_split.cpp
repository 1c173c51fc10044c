// Auto Split: one pass over the product table that tops up every short child from its parent, and the dry run that
// says beforehand what that pass would post. Both walk the rows with the same arithmetic; they differ only in where
// the stock levels come from and in what happens to a row that qualifies.

#include "split/connection_scope.h"
#include "split/fault_text.h"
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
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <thread>

using namespace Qt::StringLiterals;

namespace split {

namespace {

constexpr qint64 kLargestQuantity = std::numeric_limits<qint32>::max();
constexpr qint64 kSmallestQuantity = std::numeric_limits<qint32>::min();
// A second run waits this long for the first to end before it says who is running.
constexpr std::chrono::milliseconds kRunLockWait{3000};
// Between two pairs a run that sees another program waiting to post steps aside this long, well over the waiter's
// longest pause between two looks at the lock.
constexpr std::chrono::milliseconds kMakeRoom{5};

bool FitsQuantity(qint64 value)
{
    return value >= kSmallestQuantity && value <= kLargestQuantity;
}

// The raw stock figures of one record, as the accounts data holds them.
struct StockLevels
{
    double inStock = 0;
    double allocated = 0;
    double reorderLevel = 0;
};

class LevelSource
{
public:
    virtual ~LevelSource() = default;
    // The figures of the record the code finds (letter case does not matter), or empty when there is none.
    virtual std::optional<StockLevels> Read(const QString& code) = 0;
};

// The fields a look-up writes and reads, obtained once per record object: reading through a held field costs no
// name look-up, which matters when a scan reads a hundred thousand records.
class LevelFields
{
public:
    explicit LevelFields(accounts::StockRecord& record)
        : m_record(record)
        , m_code(record.Fields(u"STOCK_CODE"_s))
        , m_inStock(record.Fields(u"QTY_IN_STOCK"_s))
        , m_allocated(record.Fields(u"QTY_ALLOCATED"_s))
        , m_reorderLevel(record.Fields(u"QTY_REORDER_LEVEL"_s))
    {}

    bool find(const QString& code)
    {
        m_code.SetValue(code);
        return m_record.Find(false);
    }
    bool find(std::string_view code)
    {
        m_code.SetUtf8(code);
        return m_record.Find(false);
    }
    QString storedCode() const { return m_code.Value().toString(); }
    StockLevels levels() const
    {
        return {m_inStock.NumberValue(), m_allocated.NumberValue(), m_reorderLevel.NumberValue()};
    }

private:
    accounts::StockRecord& m_record;
    accounts::Field& m_code;
    accounts::Field& m_inStock;
    accounts::Field& m_allocated;
    accounts::Field& m_reorderLevel;
};

// The look-ups of a stretch of rows read in one transaction; it is let go before anything is posted, and taken
// again for the rows after.
class ReadingTogether
{
public:
    explicit ReadingTogether(accounts::Connection& connection)
        : m_connection(connection)
    {}
    ~ReadingTogether() { pause(); }
    ReadingTogether(const ReadingTogether&) = delete;
    ReadingTogether& operator=(const ReadingTogether&) = delete;

    void resume()
    {
        if (!m_on) {
            m_connection.BeginReading();
            m_on = true;
        }
    }
    void pause() noexcept
    {
        if (m_on) {
            m_connection.EndReading();
            m_on = false;
        }
    }

private:
    accounts::Connection& m_connection;
    bool m_on = false;
};

// The run reads every level afresh at the row's turn, after the postings of earlier rows, through its one record.
class LiveLevels : public LevelSource
{
public:
    explicit LiveLevels(accounts::StockRecord& record)
        : m_fields(record)
    {}

    std::optional<StockLevels> Read(const QString& code) override
    {
        if (!m_fields.find(code))
            return std::nullopt;
        return m_fields.levels();
    }
    LevelFields& fields() { return m_fields; }

private:
    LevelFields m_fields;
};

// The dry run reads each record once and then moves stock in memory as the planned postings would, so later rows
// see what they would see in the run: a child topped up by an earlier parent, a parent filled by an earlier split.
class SimulatedLevels : public LevelSource
{
public:
    explicit SimulatedLevels(accounts::StockRecord& record)
        : m_fields(record)
    {}

    std::optional<StockLevels> Read(const QString& code) override
    {
        const std::optional<QString> stored = storedCode(code);
        if (!stored)
            return std::nullopt;
        return m_levels.at(*stored);
    }

    // What the Adjustment Out and the Adjustment In of the split do to the two records.
    void Apply(const PlanRow& split)
    {
        if (const std::optional<QString> parent = storedCode(split.parent))
            m_levels.at(*parent).inStock -= split.parentQty;
        if (const std::optional<QString> child = storedCode(split.child))
            m_levels.at(*child).inStock += split.childQty;
    }

private:
    // The code as the record holds it. The look-up ignores letter case, so "each" and "EACH" are one record and
    // must share one set of figures; the stored code is the key that makes them one.
    std::optional<QString> storedCode(const QString& code)
    {
        const auto known = m_storedCodes.find(code);
        if (known != m_storedCodes.end())
            return known->second;
        std::optional<QString> stored;
        if (m_fields.find(code)) {
            stored = m_fields.storedCode();
            if (!m_levels.contains(*stored))
                m_levels.emplace(*stored, m_fields.levels());
        }
        m_storedCodes.emplace(code, stored);
        return stored;
    }

    LevelFields m_fields;
    std::map<QString, std::optional<QString>> m_storedCodes;
    std::map<QString, StockLevels> m_levels;
};

struct RowDecision
{
    enum class Verdict { Skip, Split, Overflow };
    Verdict verdict = Verdict::Skip;
    PlanRow split;
    QString problem; // why an Overflow row stops the run
};

RowDecision Overflow(const QString& problem)
{
    return {RowDecision::Verdict::Overflow, {}, texts::WithReason(texts::AutoSplitStopped(), problem)};
}

QString LevelTooLarge(const QString& code)
{
    return u"The stock figures of %1 do not fit a whole number from -2147483648 to 2147483647, so Auto Split cannot "
           u"work out its split. Nothing was posted for it and the products after it were not examined."_s.arg(code);
}

// The parent units needed to bring a shortfall up: the shortfall divided by the factor, rounded up. Worked in whole
// numbers; the floating form (shortfall / factor + 0.99999999999999, whole part) rounds an exact multiple of 128 or
// more units up by one more parent, because the constant is lost in the last bits of the sum.
qint64 ParentUnitsNeeded(qint64 shortfall, qint64 factor)
{
    return (shortfall + factor - 1) / factor;
}

// A child's figures as the run works with them.
struct ChildFigures
{
    qint64 stock = 0; // what the user sees of the level: the re-order level is a mark, not stock
    qint64 level = 0; // below 0 when the child is short
};

// Empty when a figure does not fit a whole quantity.
std::optional<ChildFigures> FiguresOf(const StockLevels& child, bool useFreeStock, bool useReorderLevel)
{
    // Each figure is rounded on its own before the subtraction, as a whole quantity.
    const std::optional<qint32> inStock = addonlib::RoundToInt32(child.inStock);
    const std::optional<qint32> allocated = addonlib::RoundToInt32(useFreeStock ? child.allocated : 0.0);
    const std::optional<qint32> reorderLevel = addonlib::RoundToInt32(useReorderLevel ? child.reorderLevel : 0.0);
    if (!inStock || !allocated || !reorderLevel)
        return std::nullopt;
    const qint64 stock = static_cast<qint64>(*inStock) - *allocated;
    const qint64 level = stock - *reorderLevel;
    if (!FitsQuantity(level))
        return std::nullopt;
    return ChildFigures{stock, level};
}

bool IsSameStockCodeUtf8(std::string_view a, std::string_view b)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return upper(x) == upper(y); });
}

// What the run's first look at a row found.
struct FirstLook
{
    bool skips = false; // DecideRow would skip the row for what the look saw
    QString childCode;  // when it does not: the child looked up, and its figures (empty: no such record)
    std::optional<StockLevels> child;
};

// The run's first look at a row, on the table's UTF-8 and the child's record, without building the row: whether
// DecideRow would skip it (no codes, a row into itself, a child that is not short). A scan of a hundred thousand rows
// of which a few are short spends its time here; the rest are decided in full on what the look read.
FirstLook LookFirst(const catalogue::ProductRowTable& rows, qint32 row, LevelFields& fields, bool useFreeStock,
                    bool useReorderLevel)
{
    const std::optional<catalogue::RowCodeViews> codes = catalogue::CodesOfRow(rows, row);
    if (!codes || IsSameStockCodeUtf8(codes->parent, codes->child))
        return {true, {}, {}};
    if (!fields.find(codes->child))
        return {true, {}, {}}; // no child record: its level counts as 0, which is not short
    const StockLevels levels = fields.levels();
    const std::optional<ChildFigures> figures = FiguresOf(levels, useFreeStock, useReorderLevel);
    if (figures && figures->level >= 0)
        return {true, {}, {}};
    return {false, QString::fromUtf8(codes->child.data(), static_cast<qsizetype>(codes->child.size())), levels};
}

// The live levels, except that the child the first look read is answered from what it read: the row costs one
// look-up of its child, and the decision works on the figures the look judged.
class LevelsAfterFirstLook : public LevelSource
{
public:
    LevelsAfterFirstLook(LevelSource& live, const FirstLook& look)
        : m_live(live)
        , m_look(look)
    {}

    std::optional<StockLevels> Read(const QString& code) override
    {
        if (!m_used && code == m_look.childCode) {
            m_used = true;
            return m_look.child;
        }
        return m_live.Read(code);
    }

private:
    LevelSource& m_live;
    const FirstLook& m_look;
    bool m_used = false;
};

// One row of the table, in the order the run takes it: the child's level first, the parent only when the child is
// short, so a scan of products that are all in stock costs one look-up each.
RowDecision DecideRow(const catalogue::ProductRow& row, LevelSource& levels, bool useFreeStock, bool useReorderLevel)
{
    // The codes the row was built from; a row that does not hold them, or that splits into itself, cannot be split.
    const std::optional<catalogue::RowCodes> codes = catalogue::CodesOfRow(row);
    if (!codes || addonlib::IsSameStockCode(codes->parent, codes->child))
        return {};
    const QString& childCode = codes->child;
    const QString& parentCode = codes->parent;

    ChildFigures figures;
    if (const std::optional<StockLevels> child = levels.Read(childCode)) {
        const std::optional<ChildFigures> read = FiguresOf(*child, useFreeStock, useReorderLevel);
        if (!read)
            return Overflow(LevelTooLarge(childCode));
        figures = *read;
    }
    const qint64 childLevel = figures.level;
    const qint64 childStock = figures.stock;

    const QString factorText = addonlib::CodeFromText(row.Factor);
    const double factorValue = addonlib::Val(factorText);
    const std::optional<qint32> factor = addonlib::RoundToInt32(factorValue);
    if (childLevel >= 0 || !(factorValue > 0) || (factor && *factor <= 0))
        return {};
    if (!factor) {
        return Overflow(u"The split factor %1 of %2 is larger than the largest quantity that can be posted "
                        u"(2147483647), so %3 cannot be topped up from it. Nothing was posted for it and the products "
                        u"after it were not examined."_s.arg(factorText, parentCode, childCode));
    }

    const qint64 unitsNeeded = ParentUnitsNeeded(-childLevel, *factor);
    qint64 parentStock = 0;
    if (const std::optional<StockLevels> parent = levels.Read(parentCode)) {
        const std::optional<qint32> rounded = addonlib::RoundToInt32(parent->inStock);
        if (!rounded)
            return Overflow(LevelTooLarge(parentCode));
        parentStock = *rounded;
    }
    const qint64 parentQty = parentStock < 1 ? 0 : std::min(unitsNeeded, parentStock);
    if (parentQty == 0)
        return {};

    const qint64 childQty = *factor * parentQty;
    if (childQty > kLargestQuantity) {
        return Overflow(u"Splitting %1 of %2 would create %3 of %4, more than the largest quantity that can be posted "
                        u"(2147483647). Nothing was posted for it and the products after it were not examined."_s.arg(
                            addonlib::NumberText(parentQty), parentCode, addonlib::NumberText(childQty), childCode));
    }
    return {RowDecision::Verdict::Split,
            {parentCode, static_cast<qint32>(parentQty), childCode, static_cast<qint32>(childQty), childStock,
             childStock + childQty},
            {}};
}

} // namespace

namespace {

// The rows after the vector's row 0 as a product table, so that both kinds of table are scanned the same way.
catalogue::ProductRowTable TableOf(const std::vector<catalogue::ProductRow>& rows)
{
    catalogue::ProductRowTable table(rows.empty() ? 0 : static_cast<qint32>(rows.size() - 1));
    for (std::size_t r = 1; r < rows.size(); ++r)
        table.append(rows[r]);
    return table;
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
    m_lastFaulted = false;

    m_reporter.SetBusy(true);
    m_reporter.showStatus(u"Scanning Products"_s);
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
                        m_lastFaulted = true;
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

                for (qint32 row = 1; row <= lastRow; ++row) {
                    if (posted)
                        progress.show(row);
                    else
                        progress.set(row);
                    posted = false;
                    FirstLook look;
                    if (!dryRun) {
                        rows.prefetchAhead(row);
                        look = LookFirst(rows, row, liveLevels->fields(), useFreeStock, useReorderLevel);
                        // Taken from the first row a look passes over, so a run in which every row posts never
                        // takes and lets go a transaction around a single look-up.
                        if (look.skips) {
                            reading.resume();
                            continue;
                        }
                    }
                    const catalogue::ProductRow productRow = rows.row(row);
                    std::optional<LevelsAfterFirstLook> afterLook;
                    if (!dryRun)
                        afterLook.emplace(*liveLevels, look);
                    LevelSource& levels =
                        dryRun ? static_cast<LevelSource&>(*simulatedLevels) : static_cast<LevelSource&>(*afterLook);
                    RowDecision decision = DecideRow(productRow, levels, useFreeStock, useReorderLevel);
                    if (decision.verdict == RowDecision::Verdict::Split && !dryRun) {
                        // The scan's levels may be older than another program's postings: the row is decided again
                        // inside the posting lock, on levels read afresh, just before its postings. The record goes
                        // with its read snapshot, which later look-ups on this connection would go on reading.
                        reading.pause();
                        liveLevels.reset();
                        record = workSpace.CreateStockRecord();
                        liveLevels = std::make_unique<LiveLevels>(*record);
                        if (!posting.lock(kPostingLockWait)) {
                            result.outcome = SplitOutcome::Locked;
                            reportFailure(texts::WithReason(texts::AutoSplitStopped(), PostingLockedText(posting)));
                            break;
                        }
                        decision = DecideRow(productRow, *liveLevels, useFreeStock, useReorderLevel);
                    }
                    if (decision.verdict == RowDecision::Verdict::Skip) {
                        posting.unlock();
                        continue;
                    }
                    if (decision.verdict == RowDecision::Verdict::Overflow) {
                        result.outcome = SplitOutcome::Overflow;
                        reportFailure(decision.problem);
                        break;
                    }

                    const PlanRow& split = decision.split;
                    if (dryRun) {
                        ++result.count;
                        simulatedLevels->Apply(split);
                        result.plan.push_back(split);
                        continue;
                    }

                    const QString factorText = addonlib::CodeFromText(productRow.Factor);
                    if (const std::optional<QString> stale =
                            checkParentNow(split.parent, split.child, [&](const catalogue::SplitInfo& now) {
                                return now.factorText == factorText;
                            })) {
                        result.outcome = SplitOutcome::StaleProduct;
                        reportFailure(texts::WithReason(texts::AutoSplitStopped(), *stale));
                        break;
                    }
                    const std::optional<qint32> number = numbers.Next();
                    if (!number) {
                        result.outcome = SplitOutcome::NumberNotStored;
                        reportFailure(texts::WithReason(texts::AutoSplitStopped(), numbers.problem()));
                        break;
                    }
                    m_splitNumber = *number;
                    const QString childQtyText = addonlib::NumberText(split.childQty);
                    const QString parentQtyText = addonlib::NumberText(split.parentQty);
                    const SplitOutcome outcome = PostSplitPair(
                        split.parent, split.parentQty,
                        QString(texts::SplitToCreate() + childQtyText + u' ' + split.child), split.child,
                        split.childQty, QString(texts::CreatedBySplitting() + parentQtyText + u' ' + split.parent));
                    posting.unlock();
                    posted = true;
                    if (outcome != SplitOutcome::Done) {
                        result.outcome = outcome;
                        break;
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
                }
                posting.unlock();
                numbers.GiveBack();
                // The record belongs to the connection; it goes before the connection does.
                liveLevels.reset();
                record.reset();
            }
            connection.close();
        } catch (...) {
            result.outcome = SplitOutcome::Error;
            m_lastFaulted = true;
            reportFailure(texts::WithReason(texts::AutoSplitStopped(), CurrentFaultText()));
        }
    }
    releaseJournal();

    // Gathered in posting order, handed back newest first as the log shows them.
    std::reverse(result.log.begin(), result.log.end());

    m_reporter.setProgressValue(0);
    m_reporter.showStatus(dryRun ? AutoSplitDryRunCountText(result.count) : AutoSplitCountText(result.count));
    m_reporter.SetBusy(false);
    m_reporter.setWaiting(false);
    m_reporter.readyForNextProduct();
    return result;
}

} // namespace split
