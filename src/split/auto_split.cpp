// Auto Split: one pass over the product table that tops up every short child from its parent, and the dry run that
// says beforehand what that pass would post. Both walk the rows with the same arithmetic; they differ only in where
// the stock levels come from and in what happens to a row that qualifies.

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
    enum class Verdict {
        Skip,
        Split,
        Overflow,
        NoWholeQuantity // the parent has stock, but no whole number of its units within it gives whole child units
    };
    Verdict verdict = Verdict::Skip;
    PlanRow split;
    QString problem; // why an Overflow row stops the run
    // For a child that is short, with a factor above 0: the parent's stock that a full top-up needs, and what it has
    // (a chain tops the parent up by the difference).
    bool childShort = false;
    bool parentFound = false;
    qint64 parentNeeded = 0;
    qint64 parentStock = 0;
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

// A factor as the fraction it is, in lowest terms: units of the child for every `per` units of the parent. A whole
// factor has per 1. Only a whole number of these blocks gives a whole number of both products, so the child
// quantity posted is always exactly factor x parent quantity.
struct ExactFactor
{
    qint64 units = 0;
    qint64 per = 1;
};

// The decimal text of a factor that is not whole, as the fraction it writes (1.5 is 3 per 2, 0.25 is 1 per 4);
// empty when the text is not plain decimal digits that give the value read (an exponent, too many digits).
std::optional<ExactFactor> FractionOf(const QString& text, double value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && t[i] == u'+')
        ++i;
    qint64 numerator = 0;
    qint64 denominator = 1;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        if (++digits > 18)
            return std::nullopt;
        numerator = numerator * 10 + (c.unicode() - u'0');
        if (point)
            denominator *= 10;
    }
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E'))
        return std::nullopt;
    if (numerator <= 0)
        return std::nullopt;
    const qint64 common = std::gcd(numerator, denominator);
    const ExactFactor factor{numerator / common, denominator / common};
    const double written = static_cast<double>(factor.units) / static_cast<double>(factor.per);
    if (std::abs(written - value) > std::abs(value) * 1e-12)
        return std::nullopt;
    return factor;
}

// What the child's figures are measured against: the options' rule for the row's own child, or, for a step of a
// chain, the quantity in stock the parent further down must reach.
struct Aim
{
    bool useFreeStock = false;
    bool useReorderLevel = false;
    std::optional<qint64> target;
};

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

std::optional<ChildFigures> FiguresOf(const StockLevels& child, const Aim& aim)
{
    if (!aim.target)
        return FiguresOf(child, aim.useFreeStock, aim.useReorderLevel);
    const std::optional<qint32> inStock = addonlib::RoundToInt32(child.inStock);
    if (!inStock)
        return std::nullopt;
    return ChildFigures{*inStock, *inStock - *aim.target};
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
    const std::optional<catalogue::RowCodeViews> codes = rows.codes(row);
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
RowDecision DecideCodes(const QString& factorText, double factorValue, const catalogue::RowCodes& codes,
                        LevelSource& levels, const Aim& aim)
{
    // A row that splits into itself cannot be split.
    if (addonlib::IsSameStockCode(codes.parent, codes.child))
        return {};
    const QString& childCode = codes.child;
    const QString& parentCode = codes.parent;

    ChildFigures figures;
    if (const std::optional<StockLevels> child = levels.Read(childCode)) {
        const std::optional<ChildFigures> read = FiguresOf(*child, aim);
        if (!read)
            return Overflow(LevelTooLarge(childCode));
        figures = *read;
    } else if (aim.target) {
        return {}; // a parent further down that the data does not hold cannot take what a chain would bring it
    }
    const qint64 childLevel = figures.level;
    const qint64 childStock = figures.stock;

    if (childLevel >= 0 || !(factorValue > 0))
        return {};
    // A whole factor is worked as it always was; one that is not whole as the fraction it writes.
    std::optional<ExactFactor> factor;
    if (std::nearbyint(factorValue) == factorValue) {
        const std::optional<qint32> whole = addonlib::RoundToInt32(factorValue);
        if (!whole) {
            return Overflow(u"The split factor %1 of %2 is larger than the largest quantity that can be posted "
                            u"(2147483647), so %3 cannot be topped up from it. Nothing was posted for it and the "
                            u"products after it were not examined."_s.arg(factorText, parentCode, childCode));
        }
        factor = ExactFactor{*whole, 1};
    } else {
        factor = FractionOf(factorText, factorValue);
    }

    RowDecision decision;
    decision.childShort = true;
    if (const std::optional<StockLevels> parent = levels.Read(parentCode)) {
        const std::optional<qint32> rounded = addonlib::RoundToInt32(parent->inStock);
        if (!rounded)
            return Overflow(LevelTooLarge(parentCode));
        decision.parentStock = *rounded;
        decision.parentFound = true;
    }
    const qint64 parentStock = decision.parentStock;
    if (!factor) {
        // A factor no fraction can be made of gives no quantity that is sure to be whole.
        if (parentStock >= 1)
            decision.verdict = RowDecision::Verdict::NoWholeQuantity;
        decision.parentNeeded = parentStock; // nothing a chain brings would help
        return decision;
    }

    // Whole blocks of `per` parents, each making `units` children: as many as cover the shortfall, as many as the
    // parent's stock holds at most.
    const qint64 blocksNeeded = ParentUnitsNeeded(-childLevel, factor->units);
    decision.parentNeeded = blocksNeeded > std::numeric_limits<qint64>::max() / factor->per
                                ? std::numeric_limits<qint64>::max()
                                : blocksNeeded * factor->per;
    const qint64 blocksHeld = parentStock < 1 ? 0 : parentStock / factor->per;
    const qint64 blocks = std::min(blocksNeeded, blocksHeld);
    if (parentStock < 1)
        return decision;
    if (blocks == 0) {
        decision.verdict = RowDecision::Verdict::NoWholeQuantity;
        return decision;
    }
    const qint64 parentQty = blocks * factor->per;
    if (blocks > kLargestQuantity / factor->units) {
        return Overflow(
            u"Splitting %1 of %2 would create %3 of %4, more than the largest quantity that can be posted "
            u"(2147483647). Nothing was posted for it and the products after it were not examined."_s.arg(
                addonlib::NumberText(parentQty), parentCode,
                blocks <= std::numeric_limits<qint64>::max() / factor->units
                    ? addonlib::NumberText(blocks * factor->units)
                    : addonlib::NumberText(static_cast<double>(blocks) * static_cast<double>(factor->units)),
                childCode));
    }
    const qint64 childQty = blocks * factor->units;
    decision.verdict = RowDecision::Verdict::Split;
    decision.split = PlanRow(parentCode, static_cast<qint32>(parentQty), childCode, static_cast<qint32>(childQty),
                             childStock, childStock + childQty);
    decision.split.childAim = childStock - childLevel;
    return decision;
}

RowDecision DecideRow(const catalogue::ProductRowTable& rows, qint32 row, LevelSource& levels, const Aim& aim)
{
    // The codes the row was built from; a row that does not hold them cannot be split.
    const std::optional<catalogue::RowCodes> codes = rows.codesText(row);
    if (!codes)
        return {};
    return DecideCodes(rows.text(row, catalogue::Column::Factor), rows.factor(row), *codes, levels, aim);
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

// How far up a chain Auto Split goes: a chain longer than this is more likely split texts that went wrong than
// packaging, and each level costs a pair.
constexpr qint32 kChainDepth = 8;

// A stock code's hash as the look-up matches codes: letter case of a to z does not count.
std::uint32_t CodeHash(std::string_view code)
{
    std::uint32_t hash = 2166136261u;
    for (char c : code) {
        hash ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
        hash *= 16777619u;
    }
    return hash;
}

// For a product, the first row of the table (in table order) that splits into it: the row that tops it up. Made
// on the first question, so a run that never walks a chain never reads the table twice. An open table of row numbers
// and hashes, the codes themselves read from the table where two hashes meet: a table of a hundred thousand rows is
// indexed in a few milliseconds, in one block of memory.
class FeederIndex
{
public:
    FeederIndex(const catalogue::ProductRowTable& rows, qint32 lastRow)
        : m_rows(rows)
        , m_lastRow(lastRow)
    {}

    // 0 when no row has the product as its child.
    qint32 feederOf(const QString& code)
    {
        if (m_slots.empty())
            make();
        // Codes are nearly always short and plain ASCII: those are looked up without a copy on the heap.
        std::array<char, 64> ascii{};
        std::string_view key;
        QByteArray utf8;
        if (code.size() <= static_cast<qsizetype>(ascii.size()) &&
            std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            std::transform(code.cbegin(), code.cend(), ascii.begin(),
                           [](QChar c) { return static_cast<char>(c.unicode()); });
            key = std::string_view(ascii.data(), static_cast<std::size_t>(code.size()));
        } else {
            utf8 = code.toUtf8();
            key = std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
        return find(key, CodeHash(key));
    }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        qint32 row = 0; // 0: empty
    };

    std::string_view childOf(qint32 row) const
    {
        const std::optional<catalogue::RowCodeViews> codes = m_rows.codes(row);
        return codes ? codes->child : std::string_view();
    }

    qint32 find(std::string_view key, std::uint32_t hash) const
    {
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.row == 0)
                return 0;
            if (slot.hash == hash && IsSameStockCodeUtf8(childOf(slot.row), key))
                return slot.row;
        }
    }

    void make()
    {
        std::size_t size = 16;
        while (size < 2 * static_cast<std::size_t>(std::max<qint32>(m_lastRow, 1)))
            size *= 2;
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        for (qint32 r = 1; r <= m_lastRow; ++r) {
            // A row into itself never splits, so it makes nothing.
            const std::optional<catalogue::RowCodeViews> codes = m_rows.codes(r);
            if (!codes || IsSameStockCodeUtf8(codes->parent, codes->child))
                continue;
            const std::uint32_t hash = CodeHash(codes->child);
            // Rows are taken in table order, so a child met again keeps its first row.
            for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
                Slot& slot = m_slots[i];
                if (slot.row == 0) {
                    slot = {hash, r};
                    break;
                }
                if (slot.hash == hash && IsSameStockCodeUtf8(childOf(slot.row), codes->child))
                    break;
            }
        }
    }

    const catalogue::ProductRowTable& m_rows;
    qint32 m_lastRow;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

// The levels a row and the chain above it are read on, each record looked up once: nothing is posted in between.
class RememberedLevels : public LevelSource
{
public:
    explicit RememberedLevels(LevelSource& levels)
        : m_levels(levels)
    {
        m_known.reserve(4);
    }

    std::optional<StockLevels> Read(const QString& code) override
    {
        for (const auto& [known, levels] : m_known) {
            if (known == code)
                return levels;
        }
        std::optional<StockLevels> levels = m_levels.Read(code);
        m_known.emplace_back(code, levels);
        return levels;
    }

private:
    LevelSource& m_levels;
    std::vector<std::pair<QString, std::optional<StockLevels>>> m_known;
};

// What the chains of a run met that the user should know: each loop and the depth bound, each said once.
struct ChainNotes
{
    QStringList text;
    std::unordered_set<std::string> loops;
    bool depthSaid = false;
};

// One step of a chain: the row that tops up a parent further down, the quantity in stock that parent must reach,
// and how far up the step is.
struct ChainStep
{
    qint32 row = 0;
    qint64 target = 0;
    qint32 level = 0;
    RowDecision decision; // on the levels the chain was read on
};

void NotePassedOver(std::vector<QString>& passedOver, const catalogue::ProductRowTable& rows, qint32 row)
{
    const std::optional<catalogue::RowCodes> codes = rows.codesText(row);
    if (!codes)
        return;
    const auto same = [&](const QString& known) { return addonlib::IsSameStockCode(known, codes->parent); };
    if (std::none_of(passedOver.begin(), passedOver.end(), same))
        passedOver.push_back(codes->parent);
}

// Reads the chain above a row whose parent has too little stock, bottom up, into chain (nearest step first); each
// step's target is the stock its child needs for the step below to be whole. Empty, or what stops the run.
std::optional<QString> WalkChain(const catalogue::RowCodes& codes, const RowDecision& decision,
                                 const catalogue::ProductRowTable& rows, FeederIndex& feeders, LevelSource& levels,
                                 const Aim& rowAim, ChainNotes& notes, std::vector<ChainStep>& chain)
{
    // The products on the chain, from the row's child up.
    std::array<QString, kChainDepth + 2> path{codes.child, codes.parent};
    std::size_t onPath = 2;
    qint64 need = decision.parentNeeded;
    for (qint32 level = 1;; ++level) {
        const QString& product = path[onPath - 1];
        const qint32 feeder = feeders.feederOf(product);
        if (feeder == 0)
            break;
        const std::optional<catalogue::RowCodeViews> views = rows.codes(feeder);
        if (!views)
            break;
        const QString feederParent =
            QString::fromUtf8(views->parent.data(), static_cast<qsizetype>(views->parent.size()));
        if (level > kChainDepth) {
            if (!notes.depthSaid) {
                notes.depthSaid = true;
                notes.text << u"Split through chains goes up at most %1 levels, and the chain above %2 is longer: "
                              u"%3 was not split from %4 or anything above it."_s.arg(
                                  QString::number(kChainDepth), codes.child, product, feederParent);
            }
            break;
        }
        const auto first = path.begin();
        const auto last = path.begin() + static_cast<std::ptrdiff_t>(onPath);
        const auto repeated = std::find_if(
            first, last, [&](const QString& known) { return addonlib::IsSameStockCode(known, feederParent); });
        if (repeated != last) {
            // From the product met again down the chain to it again, as the split texts run.
            QStringList loop{feederParent};
            for (auto p = last; p != repeated;)
                loop << *--p;
            QStringList members = loop.mid(1);
            for (QString& member : members)
                member = member.toUpper();
            members.sort();
            if (notes.loops.insert(members.join(u' ').toStdString()).second) {
                notes.text << u"The split texts of %1 go round in a loop (%2), so Split through chains went no "
                              u"further up that chain than %3. Change one of those split texts so that the chain "
                              u"has a top."_s.arg(QStringList(loop.mid(1)).join(u", "_s), loop.join(u" \u2192 "_s),
                                                  product);
            }
            break;
        }
        const catalogue::RowCodes feederCodes{
            feederParent, QString::fromUtf8(views->child.data(), static_cast<qsizetype>(views->child.size()))};
        const Aim stepAim{rowAim.useFreeStock, rowAim.useReorderLevel, need};
        RowDecision step = DecideCodes(rows.text(feeder, catalogue::Column::Factor), rows.factor(feeder), feederCodes,
                                       levels, stepAim);
        if (step.verdict == RowDecision::Verdict::Overflow)
            return step.problem;
        if (!step.childShort)
            break;
        const bool enough = !step.parentFound || step.parentStock >= step.parentNeeded;
        const qint64 parentNeeded = step.parentNeeded;
        chain.push_back({feeder, need, level, std::move(step)});
        if (enough)
            break;
        need = parentNeeded;
        path[onPath++] = feederParent;
    }
    return std::nullopt;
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
