#pragma once

// How Auto Split judges one row of the product table: the stock levels it reads, and the arithmetic that decides
// whether the row's child is short and how many units of its parent to split. The run and the dry run share it.

#include "split/split_engine.h"

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "catalogue/product_catalogue.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace split::autosplit {

inline constexpr qint64 kLargestQuantity = std::numeric_limits<qint32>::max();
inline constexpr qint64 kSmallestQuantity = std::numeric_limits<qint32>::min();

inline bool FitsQuantity(qint64 value)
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
        , m_code(record.Fields(QStringLiteral("STOCK_CODE")))
        , m_inStock(record.Fields(QStringLiteral("QTY_IN_STOCK")))
        , m_allocated(record.Fields(QStringLiteral("QTY_ALLOCATED")))
        , m_reorderLevel(record.Fields(QStringLiteral("QTY_REORDER_LEVEL")))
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
    // expectedCodes: about how many codes the run meets (one a row: its child); the room for them is taken at once,
    // where growing it would hold the old and the new for a moment.
    SimulatedLevels(accounts::StockRecord& record, std::size_t expectedCodes)
        : m_fields(record)
    {
        m_indexOf.reserve(expectedCodes);
        m_levels.reserve(expectedCodes);
    }

    std::optional<StockLevels> Read(const QString& code) override
    {
        const qint32 index = indexOf(code);
        if (index < 0)
            return std::nullopt;
        return m_levels[static_cast<std::size_t>(index)];
    }

    // What the Adjustment Out and the Adjustment In of the split do to the two records.
    void Apply(const PlanRow& split)
    {
        if (const qint32 parent = indexOf(split.parent); parent >= 0)
            m_levels[static_cast<std::size_t>(parent)].inStock -= split.parentQty;
        if (const qint32 child = indexOf(split.child); child >= 0)
            m_levels[static_cast<std::size_t>(child)].inStock += split.childQty;
    }

private:
    // Where the figures of the record the code finds are kept, or -1 when it finds none. The look-up ignores letter
    // case, so "each" and "EACH" are one record and must share one set of figures: each code met is kept with the
    // place of its record's, and the code as the record holds it too, so every spelling of it comes to one place.
    // A dry run over a million rows meets a million codes or more; each is held once, in UTF-8 (a short one inside
    // its string), where two ordered maps of texts took some 300 bytes a code.
    qint32 indexOf(const QString& code)
    {
        std::string key = code.toStdString();
        if (const auto known = m_indexOf.find(key); known != m_indexOf.end())
            return known->second;
        qint32 index = -1;
        if (m_fields.find(code)) {
            const auto [stored, added] =
                m_indexOf.try_emplace(m_fields.storedCode().toStdString(), static_cast<qint32>(m_levels.size()));
            if (added)
                m_levels.push_back(m_fields.levels());
            index = stored->second;
        }
        m_indexOf.try_emplace(std::move(key), index);
        return index;
    }

    LevelFields m_fields;
    std::unordered_map<std::string, qint32> m_indexOf;
    std::vector<StockLevels> m_levels;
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

inline bool IsSameStockCodeUtf8(std::string_view a, std::string_view b)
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

// The run's first look at a row, on the table's UTF-8 and the child's record, without building the row: whether
// DecideRow would skip it (no codes, a row into itself, a child that is not short). A scan of a hundred thousand rows
// of which a few are short spends its time here; the rest are decided in full on what the look read.
FirstLook LookFirst(const catalogue::ProductRowTable& rows, qint32 row, LevelFields& fields, bool useFreeStock,
                    bool useReorderLevel);

// One row of the table, in the order the run takes it: the child's level first, the parent only when the child is
// short, so a scan of products that are all in stock costs one look-up each. factorText is the row's factor as the
// split information wrote it, factorValue its value.
RowDecision DecideCodes(const QString& factorText, double factorValue, const catalogue::RowCodes& codes,
                        LevelSource& levels, const Aim& aim);
// The same for row r of the table, on the codes and the factor the table keeps.
RowDecision DecideRow(const catalogue::ProductRowTable& rows, qint32 row, LevelSource& levels, const Aim& aim);

} // namespace split::autosplit
